/*
 * Fixture and window for the data-aware control tests. ControlsFixture writes department rows
 * (flag 3) and bed rows (flag 4) into baseinfo and reopens the module's queries so they hold those
 * rows. ControlsWindow binds a grid and a form of edits to the same bedsSource, so a move or an
 * edit in one control shows in the others. Tests reach the controls through the public pointers or
 * find them by object name.
 */
#pragma once

// A small window for the controls tests: every data-aware control on the bed register's data
// source over a fixture of beds and departments, with the grid, tagged buttons and a box.

#include "common/ConnectedModule.h"
#include "common/UserInput.h"
#include "controls/AppFont.h"
#include "controls/BitButton.h"
#include "controls/DBCheckBox.h"
#include "controls/DBComboBox.h"
#include "controls/DBDateEdit.h"
#include "controls/DBEdit.h"
#include "controls/DBLookupCombo.h"
#include "controls/DBMemo.h"
#include "controls/DataGrid.h"
#include "controls/TaggedGroupBox.h"
#include "data/DataChecks.h"
#include "data/DataModule.h"
#include "support/SharedValues.h"

#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>
#include <memory>

// A connected data module over a new database with four beds (two occupied) and three
// departments, beds and departments opened.
struct ControlsFixture : ConnectedModule {
    ControlsFixture()
    {
        // Three department rows, ids 10 to 12. Row 12 has main_tree 11, and the other two have
        // main_tree 0.
        dm->connection.execute(QStringLiteral(
            "INSERT INTO baseinfo(id, flag, code, name, expand1, main_tree) VALUES"
            " (10, 3, '10', '后勤部', '1', 0), (11, 3, '11', '生产部', '1', 0), (12, 3, '12', '一车间', '2', 11)"));
        // The bm_id values 10, 11 and 12 match the department ids, so the lookup controls find
        // names for beds 20 to 22. Bed 23 has no department, date or remark, and bed 22 has no
        // expand1. Beds 20 and 22 have expand10 = 1.
        dm->connection.execute(QStringLiteral(
            "INSERT INTO baseinfo(id, flag, code, expand1, expand9, expand10, expand12, expand13, field1, expand30,"
            " bm_id) VALUES"
            " (20, 4, 'A101', '上铺', '2024-03-05 08:30:00', 1, 200, 350.5, 10, '朝南', 10),"
            " (21, 4, 'A102', '下铺', '2024-04-01 00:00:00', 0, 150, 300, 0, NULL, 11),"
            " (22, 4, 'B201', NULL, NULL, 1, 100, 280, 5, NULL, 12),"
            " (23, 4, 'B202', '上铺', NULL, 0, 0, 0, 0, NULL, NULL)"));
        // The datasets were opened before these inserts, so only a reopen makes them hold the new
        // rows.
        reopenQuery(dm->beds);
        reopenQuery(dm->departments);
    }

    // One column of the database, rows ordered by id.
    QStringList column(const QString& name, int flag = 4) const
    {
        // One value per row, ordered by id: column("code") gives "A101", "A102", "B201", "B202",
        // and column("name", 3) gives the department names.
        return folder.rows(QStringLiteral("select %1 from baseinfo where flag=%2 order by id").arg(name).arg(flag));
    }
};

class ControlsWindow : public QWidget {
public:
    explicit ControlsWindow(DataModule& dm)
    {
        setObjectName(QStringLiteral("ControlsWindow"));
        setWindowTitle(QStringLiteral("控件测试窗口"));
        setFont(programFont());
        resize(1000, 560);

        grid = new DataGrid(this);
        grid->setObjectName(QStringLiteral("bedsGrid"));
        grid->setTag(14);
        grid->addColumn(QStringLiteral("bedNumberColumn"), QStringLiteral("铺位编号"), QStringLiteral("code"))
            .setFooterCount(QStringLiteral("记录数："));
        grid->addColumn(QStringLiteral("depositColumn"), QStringLiteral("押金"), QStringLiteral("expand12"))
            .setFooterCount();
        grid->addColumn(QStringLiteral("rentColumn"), QStringLiteral("标准月租"), QStringLiteral("expand13"),
                        GridColumn::Kind::Currency);
        grid->addColumn(QStringLiteral("charge1Column"), QStringLiteral("自定义"), QStringLiteral("field1"));
        // field5 stays a column of the grid but is not shown.
        grid->addColumn(QStringLiteral("hiddenChargeColumn"), QStringLiteral("开水器公摊电费"),
                        QStringLiteral("field5"))
            .setVisible(false);
        grid->addColumn(QStringLiteral("registeredColumn"), QStringLiteral("登记日期"), QStringLiteral("expand9"),
                        GridColumn::Kind::DateOnly);
        // For each bed, bm_id is matched against the id of departmentsSource, and that row's name
        // is shown; bed 23's null bm_id matches no row.
        grid->addLookupColumn(QStringLiteral("departmentColumn"), QStringLiteral("部门"), QStringLiteral("bm_id"),
                              &dm.departmentsSource, QStringLiteral("id"), QStringLiteral("name"));
        grid->addColumn(QStringLiteral("occupiedColumn"), QStringLiteral("已入住"), QStringLiteral("expand10"),
                        GridColumn::Kind::CheckBox);
        // In the fixture, beds 20 and 22 are the rows with expand10 set.
        grid->highlightRowsWhere(QStringLiteral("expand10"));
        // The data source is set after every column is added.
        grid->setDataSource(&dm.bedsSource);

        box = new TaggedGroupBox(QStringLiteral("铺位信息录入"), this);
        box->setObjectName(QStringLiteral("entryBox"));
        auto* form = new QFormLayout(box);
        code = new DBEdit(&dm.bedsSource, QStringLiteral("code"), box);
        code->setObjectName(QStringLiteral("bedNumberEdit"));
        code->setTextColor(Qt::red);
        deposit = new DBEdit(&dm.bedsSource, QStringLiteral("expand12"), box);
        deposit->setObjectName(QStringLiteral("depositEdit"));
        deposit->setAlignment(Qt::AlignRight);
        // The combo offers only 上铺 and 下铺, so bed 22's null expand1 matches neither entry.
        berth = new DBComboBox(&dm.bedsSource, QStringLiteral("expand1"),
                               {QStringLiteral("上铺"), QStringLiteral("下铺")}, box);
        berth->setObjectName(QStringLiteral("berthCombo"));
        date = new DBDateEdit(&dm.bedsSource, QStringLiteral("expand9"), box);
        date->setObjectName(QStringLiteral("registeredDateEdit"));
        dept = new DBLookupCombo(box);
        dept->setObjectName(QStringLiteral("departmentCombo"));
        // bind() ties the combo to the bed's bm_id, and setListSource() gives it the department
        // ids and names to choose from.
        dept->bind(&dm.bedsSource, QStringLiteral("bm_id"));
        dept->setListSource(&dm.departmentsSource, QStringLiteral("id"), QStringLiteral("name"));
        occupied = new DBCheckBox(QStringLiteral("已入住"), &dm.bedsSource, QStringLiteral("expand10"), box);
        occupied->setObjectName(QStringLiteral("occupiedCheck"));
        memo = new DBMemo(&dm.bedsSource, QStringLiteral("expand30"), box);
        memo->setObjectName(QStringLiteral("remarksMemo"));
        memo->setFixedHeight(70);
        form->addRow(QStringLiteral("铺位编号："), code);
        form->addRow(QStringLiteral("押金："), deposit);
        form->addRow(QStringLiteral("铺位："), berth);
        form->addRow(QStringLiteral("登记日期："), date);
        form->addRow(QStringLiteral("部门："), dept);
        form->addRow(QString(), occupied);
        form->addRow(QStringLiteral("详细说明："), memo);

        auto* buttons = new QHBoxLayout;
        addButton = new BitButton(QStringLiteral("新增"), this);
        addButton->setObjectName(QStringLiteral("addButton"));
        addButton->setTag(14);
        saveButton = new BitButton(QStringLiteral("保存"), this);
        saveButton->setObjectName(QStringLiteral("saveButton"));
        saveButton->setTag(14);
        // Save and Cancel start disabled, so Add is the only button that is enabled at first.
        saveButton->setEnabled(false);
        cancelButton = new BitButton(QStringLiteral("取消"), this);
        cancelButton->setObjectName(QStringLiteral("cancelButton"));
        cancelButton->setTag(14);
        cancelButton->setEnabled(false);
        buttons->addStretch();
        buttons->addWidget(addButton);
        buttons->addWidget(saveButton);
        buttons->addWidget(cancelButton);

        auto* top = new QHBoxLayout;
        // The grid and the entry box share the top row in a 3:2 stretch.
        top->addWidget(grid, 3);
        top->addWidget(box, 2);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(top);
        layout->addLayout(buttons);
    }

    DataGrid* grid;
    TaggedGroupBox* box;
    DBEdit* code;
    DBEdit* deposit;
    DBComboBox* berth;
    DBDateEdit* date;
    DBLookupCombo* dept;
    DBCheckBox* occupied;
    DBMemo* memo;
    BitButton* addButton;
    BitButton* saveButton;
    BitButton* cancelButton;
};
