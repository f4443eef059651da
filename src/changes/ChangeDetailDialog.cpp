/*
 * Builds a read-only dialog from one ChangeRow whose texts ChangeRows has already made. Six
 * captioned labels run across the top. Below them is either the changed columns in a three-column
 * table or, for an event, its description in a read-only text box, and then a close button. Every
 * text comes from the row passed in, so the dialog shows the row as it was when the dialog was
 * built.
 */
#include "changes/ChangeDetailDialog.h"

#include "changes/ChangeRows.h"
#include "controls/WindowHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

ChangeDetailDialog::ChangeDetailDialog(const ChangeRow& row, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChangeDetailDialog"));
    setWindowTitle(QStringLiteral("操作记录明细"));
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);

    auto* heading = new QGridLayout;
    heading->setHorizontalSpacing(6);
    int place = 0;
    const auto value = [&](const QString& name, const QString& caption, const QString& text) {
        auto* shown = new QLabel(text, this);
        shown->setObjectName(name);
        // Selectable with the mouse so values can be copied, while the labels stay read-only.
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        const int line = place / 3;
        const int column = (place % 3) * 2;
        heading->addWidget(captionLabel(caption, this, shown), line, column);
        heading->addWidget(shown, line, column + 1);
        heading->setColumnStretch(column + 1, 1);
        ++place;
        return shown;
    };
    changedLabel = value(QStringLiteral("changedLabel"), QStringLiteral("时间："),
                         row.changed.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    operatorLabel = value(QStringLiteral("operatorLabel"), QStringLiteral("操作员："), row.operatorCode);
    computerLabel = value(QStringLiteral("computerLabel"), QStringLiteral("电脑："), row.computer);
    categoryLabel = value(QStringLiteral("categoryLabel"), QStringLiteral("类别："), row.category);
    actionLabel = value(QStringLiteral("actionLabel"), QStringLiteral("操作："), row.action);
    recordLabel = value(QStringLiteral("recordLabel"), QStringLiteral("记录："), row.record);
    layout->addLayout(heading);

    itemsTable = new QTableWidget(this);
    itemsTable->setObjectName(QStringLiteral("itemsTable"));
    descriptionMemo = new QPlainTextEdit(this);
    descriptionMemo->setObjectName(QStringLiteral("descriptionMemo"));
    descriptionMemo->setReadOnly(true);
    // Events (SETTINGS, IMPORT, RESTORE) carry a free description instead of column pairs, so only
    // one of the two widgets is shown; both are still created, so neither member is left null.
    if (ChangeTexts::isEvent(row.kind)) {
        itemsTable->hide();
        descriptionMemo->setPlainText(row.detail);
    } else {
        descriptionMemo->hide();
        itemsTable->setColumnCount(3);
        itemsTable->setHorizontalHeaderLabels({QStringLiteral("项目"), QStringLiteral("原值"), QStringLiteral("新值")});
        itemsTable->verticalHeader()->hide();
        itemsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
        itemsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
        itemsTable->setWordWrap(true);
        itemsTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        itemsTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        itemsTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
        // Items arrive in the schema's column order as changedColumns builds them; each becomes
        // one line of caption, old value and new value, with empty text where a value was null or
        // absent.
        for (const ChangeTexts::Item& item : row.items) {
            // The kind of row is 类别 above.
            if (item.column == u"flag")
                continue;
            const int line = itemsTable->rowCount();
            itemsTable->insertRow(line);
            itemsTable->setItem(line, 0, new QTableWidgetItem(item.caption));
            itemsTable->setItem(line, 1, new QTableWidgetItem(item.before));
            itemsTable->setItem(line, 2, new QTableWidgetItem(item.after));
        }
        itemsTable->resizeRowsToContents();
    }
    // Both widgets get the same stretch; the hidden one takes no space, so the visible one fills
    // the dialog below the heading.
    layout->addWidget(itemsTable, 1);
    layout->addWidget(descriptionMemo, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    // Default button, so Enter closes the dialog through accept.
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
}
