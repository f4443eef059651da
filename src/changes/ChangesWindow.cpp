/*
 * Builds the administrators' browse window over the changes table: a bar of conditions (the
 * inherited date edits plus operator, category, record text and a hidden one-row check) above a
 * grid whose category, action, record and summary columns are painted from a ChangeRows object
 * that the columns share. On first show, prepareForShow sets the date range, reloads the operator
 * list and ChangeRows' names, then searches. Each search turns the controls into a ChangeFilter
 * and has QueryRunner open ChangeStatements::changes into the dataset. showHistory runs a modal
 * instance limited to one RecordedRow through setRow, which has to be called before that first
 * show. The current record's detail opens in ChangeDetailDialog.
 */
#include "changes/ChangesWindow.h"

#include "changes/ChangeDetailDialog.h"
#include "changes/ChangeRows.h"
#include "controls/DataGrid.h"
#include "controls/Guarded.h"
#include "controls/WindowHelpers.h"
#include "data/DataModule.h"
#include "data/QueryRunner.h"
#include "data/connection/StatementRows.h"
#include "data/dataset/DataSource.h"
#include "data/dataset/Dataset.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/ValueConversion.h"
#include "export/GridExport.h"
#include "support/FunctionCodes.h"
#include "support/MessageService.h"
#include "support/SharedHelpers.h"
#include "support/SharedValues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

namespace {

// The days listed when the window opens: the last 30, today included.
constexpr int kRecentDays = 30;

// The operator combo's first item. Index 0 means no operator condition, so filter() and
// readOperators test the index rather than the text.
const QString kAllOperators = QStringLiteral("全部");

} // namespace

ChangesWindow::ChangesWindow(QWidget* parent) : BrowseWindow(parent)
{
    setObjectName(QStringLiteral("ChangesWindow"));
    setWindowTitle(QStringLiteral("操作记录"));
    resize(1080, 600);
    searchButton->setText(QStringLiteral("查询"));
    detailButton = addToolButton(QStringLiteral("detailButton"), QStringLiteral("详细内容"),
                                 style()->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(detailButton, &QToolButton::clicked, this, guarded([this] { showDetail(); }));
    buildConditions();
    buildGrid();
    // Deferred to the first show so that setRow, which showHistory calls after construction, has
    // already filled m_row before the date range and the first search are worked out.
    runOnFirstShow(this, [this] { prepareForShow(); });
}

ChangesWindow::~ChangesWindow() = default;

void ChangesWindow::buildConditions()
{
    operatorCombo = new QComboBox(conditionsBox);
    operatorCombo->setObjectName(QStringLiteral("operatorCombo"));
    operatorCombo->setMinimumWidth(110);
    operatorCombo->addItem(kAllOperators);
    operatorLabel = addConditionLabel(QStringLiteral("operatorLabel"), QStringLiteral("操作员："), operatorCombo);
    addCondition(operatorCombo);

    categoryCombo = new QComboBox(conditionsBox);
    categoryCombo->setObjectName(QStringLiteral("categoryCombo"));
    for (ChangeTexts::Category category : ChangeTexts::categories())
        categoryCombo->addItem(ChangeTexts::caption(category), int(category));
    categoryLabel = addConditionLabel(QStringLiteral("categoryLabel"), QStringLiteral("类别："), categoryCombo);
    addCondition(categoryCombo);

    recordEdit = new QLineEdit(conditionsBox);
    recordEdit->setObjectName(QStringLiteral("recordEdit"));
    recordEdit->setFixedWidth(130);
    recordEdit->setPlaceholderText(QStringLiteral("编号或内容"));
    recordLabel = addConditionLabel(QStringLiteral("recordLabel"), QStringLiteral("记录："), recordEdit);
    addCondition(recordEdit);
    connect(recordEdit, &QLineEdit::returnPressed, this, guarded([this] { search(); }));

    rowOnlyCheck = new QCheckBox(conditionsBox);
    rowOnlyCheck->setObjectName(QStringLiteral("rowOnlyCheck"));
    // Stays hidden until setRow shows it. filter() reads only its checked state, so an unchecked
    // box adds no row condition. Toggling it runs the search again.
    rowOnlyCheck->hide();
    addCondition(rowOnlyCheck);
    connect(rowOnlyCheck, &QCheckBox::toggled, this, guarded([this] { search(); }));
}

void ChangesWindow::buildGrid()
{
    changesGrid = new DataGrid(this);
    changesGrid->setObjectName(QStringLiteral("changesGrid"));
    setClientWidget(changesGrid);
    auto column = [this](const QString& name, const QString& caption, const QString& field, int width) -> GridColumn& {
        return changesGrid->addColumn(name, caption, field).setWidth(width);
    };
    // The whole moment, seconds included.
    const int momentWidth = changesGrid->view()->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00"));
    column(QStringLiteral("changedColumn"), QStringLiteral("时间"), QStringLiteral("changed"), momentWidth + 16)
        .setFooterCount(QStringLiteral("记录数："));
    column(QStringLiteral("operatorColumn"), QStringLiteral("操作员"), QStringLiteral("operatorcode"), 80)
        .setFooterCount();
    column(QStringLiteral("computerColumn"), QStringLiteral("电脑"), QStringLiteral("computer"), 140);
    // The record's own rows, made into the windows' words as they are painted or exported.
    if (sharedDataModule) {
        // Made after the grid, so that the grid goes first when the window goes.
        m_rows =
            new Dataset(sharedDataModule->connection, QStringLiteral("changes"), toInt(FunctionCode::Changes), this);
        m_source = new DataSource(m_rows, this);
        m_texts = std::make_shared<ChangeRows>(sharedDataModule->connection, *m_rows);
    }
    auto textColumn = [&](const QString& name, const QString& caption, const QString& field, int width,
                          QString ChangeRow::*text) {
        GridColumn& shown = column(name, caption, field, width);
        if (m_texts)
            shown.setRowValue([texts = m_texts, text](int row) { return QVariant(texts->row(row).*text); });
    };
    textColumn(QStringLiteral("categoryColumn"), QStringLiteral("类别"), QStringLiteral("tablename"), 70,
               &ChangeRow::category);
    textColumn(QStringLiteral("actionColumn"), QStringLiteral("操作"), QStringLiteral("kind"), 44, &ChangeRow::action);
    textColumn(QStringLiteral("recordColumn"), QStringLiteral("记录"), QStringLiteral("recordid"), 110,
               &ChangeRow::record);
    textColumn(QStringLiteral("summaryColumn"), QStringLiteral("内容"), QStringLiteral("detail"), 480,
               &ChangeRow::summary);
    changesGrid->setRowIndicatorVisible(true);
    changesGrid->setFooterVisible(true);
    // Always newest first: a reorder of a long record would read every row of it.
    changesGrid->view()->horizontalHeader()->setSectionsClickable(false);
    changesGrid->view()->horizontalHeader()->setSortIndicatorShown(false);
    // A double-click or Enter on a row shows it in full.
    connect(changesGrid->view(), &QAbstractItemView::activated, this, guarded([this] { showDetail(); }));
    if (m_source)
        changesGrid->setDataSource(m_source);
}

bool ChangesWindow::mayOpen()
{
    return Shared().operatorIsAdministrator;
}

void ChangesWindow::showHistory(QWidget* over, const RecordedRow& row, const QString& caption)
{
    if (!mayOpen()) {
        showInfo(QStringLiteral("只有管理员才能使用此功能！"));
        return;
    }
    ChangesWindow window(over);
    window.setRow(row, caption);
    centreOver(&window, over);
    window.exec();
}

void ChangesWindow::setRow(const RecordedRow& row, const QString& caption)
{
    m_row = row;
    rowOnlyCheck->setText(QStringLiteral("只看：") + caption);
    {
        // Blocked so that checking the box does not fire toggled and run search() before the dates
        // and operators are set.
        const QSignalBlocker quiet(rowOnlyCheck);
        rowOnlyCheck->setChecked(true);
    }
    rowOnlyCheck->show();
}

void ChangesWindow::prepareForShow()
{
    const QDate today = QDate::currentDate();
    QDate first = today.addDays(1 - kRecentDays);
    // One row's history from its first write, however long ago.
    if (!m_row.table.isEmpty()) {
        // A negative recordId means the row is identified by its key (rowKey) instead, so the
        // first-write query is given whichever identifies it.
        const bool byKey = m_row.recordId < 0;
        const QVariant earliest = dataModule().connection.firstValue(
            ChangeStatements::firstChange(byKey), {m_row.table, byKey ? m_row.rowKey : m_row.recordId});
        // The value may come back either as a date-time or as text. Text is parsed, and a null or
        // unparsable value gives an invalid moment.
        const QDateTime moment = earliest.typeId() == QMetaType::QDateTime
                                     ? earliest.toDateTime()
                                     : ValueConversion::parseDateTime(ValueConversion::toText(earliest));
        // The range only ever widens. With kRecentDays 30 the start is today minus 29 days. A
        // first write made 90 days ago moves the start back to that day; a later write, or no
        // write at all, keeps the default.
        if (moment.isValid() && moment.date() < first)
            first = moment.date();
    }
    startDateEdit->setDate(first);
    endDateEdit->setDate(today);
    readOperators();
    if (m_texts)
        m_texts->readNames();
    search();
}

void ChangesWindow::readOperators()
{
    // The choice is remembered by text because clear() discards it. findText returns -1 for an
    // operator no longer listed, and std::max turns that into index 0 (全部).
    const QString chosen = operatorCombo->currentIndex() > 0 ? operatorCombo->currentText() : QString();
    operatorCombo->clear();
    operatorCombo->addItem(kAllOperators);
    StatementRows operators(dataModule().connection, ChangeStatements::operators());
    while (operators.next())
        operatorCombo->addItem(operators.text(0));
    if (!chosen.isEmpty())
        operatorCombo->setCurrentIndex(std::max(0, operatorCombo->findText(chosen)));
}

ChangeFilter ChangesWindow::filter() const
{
    ChangeFilter filter;
    filter.first = startDateEdit->date();
    filter.last = endDateEdit->date();
    if (operatorCombo->currentIndex() > 0)
        filter.operatorCode = operatorCombo->currentText();
    filter.category = ChangeTexts::Category(categoryCombo->currentData().toInt());
    filter.text = recordEdit->text().trimmed();
    if (rowOnlyCheck->isChecked())
        filter.row = m_row;
    return filter;
}

void ChangesWindow::search()
{
    // Checked before anything else, so a reversed range neither moves focus nor touches the
    // dataset.
    if (startDateEdit->date() > endDateEdit->date()) {
        showInfo(QStringLiteral("开始日期不能晚于结束日期！"));
        return;
    }
    if (!m_rows)
        throw DatabaseError(QStringLiteral("数据模块尚未创建"));
    changesGrid->setFocus(Qt::OtherFocusReason);
    // The connection's rowKey is passed so the statement can match rows identified by key as well
    // as by identifier.
    SharedHelpers::get<QueryRunner>().openQuery(ChangeStatements::changes(filter(), m_rows->connection().rowKey()),
                                                *m_rows);
}

void ChangesWindow::exportList()
{
    SharedHelpers::get<GridExport>().exportGrid(*changesGrid);
}

void ChangesWindow::showDetail()
{
    // Does nothing without a dataset, when the dataset is closed or empty, or when no record is
    // current. m_texts is always made together with m_rows, so it is set whenever this check
    // passes.
    if (!m_rows || !m_rows->active() || m_rows->isEmpty() || m_rows->recNo() < 0)
        return;
    ChangeDetailDialog detail(m_texts->row(m_rows->recNo()), this);
    centreOver(&detail, this);
    detail.exec();
}
