/*
 * Lists every owing resident in a sortable grid, filtered by unit and department. The constructor
 * chains the model behind a sorting proxy and the grid. On first show it fills the filter combos
 * and calls reload. reload reads the accounts on a separate connection. Its completion callback
 * puts them into the model, keeps the focused resident focused, and refreshes the status and total
 * lines. m_loading and m_loadAgain fold overlapping reload requests into one follow-up read.
 * payFocused opens PaymentWindow modally and reloads afterwards. exportList writes the rows in
 * their on-screen order plus a total line.
 */
#include "payments/ArrearsWindow.h"

#include "charges/Arrears.h"
#include "controls/AppFont.h"
#include "controls/BitButton.h"
#include "controls/Guarded.h"
#include "controls/OwnConnectionWork.h"
#include "controls/WindowHelpers.h"
#include "data/DataModule.h"
#include "data/connection/Connection.h"
#include "data/connection/StatementRows.h"
#include "export/RowsExport.h"
#include "payments/ArrearsModel.h"
#include "payments/PaymentWindow.h"
#include "support/Settlement.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

ArrearsWindow::ArrearsWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ArrearsWindow"));
    setWindowTitle(QStringLiteral("欠费"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setFont(programFont());
    resize(1100, 660);

    m_model = new ArrearsModel(this);
    // The grid always sees the proxy, so every grid row must be mapped to the source before it
    // indexes m_model->accounts().
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_model);
    // The proxy sorts by SortRole, so owed amounts, months and days compare as numbers, e.g. 9000
    // cents before 12000 rather than "120.00" before "90.00".
    m_sorted->setSortRole(ArrearsModel::SortRole);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(buildToolbar());

    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setWordWrap(true);
    layout->addWidget(statusLabel);

    arrearsGrid = new QTableView(this);
    arrearsGrid->setObjectName(QStringLiteral("arrearsGrid"));
    arrearsGrid->setModel(m_sorted);
    arrearsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    arrearsGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    arrearsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    arrearsGrid->setWordWrap(false);
    arrearsGrid->verticalHeader()->setDefaultSectionSize(arrearsGrid->fontMetrics().height() + 8);
    arrearsGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    arrearsGrid->horizontalHeader()->setHighlightSections(false);
    // One width per Column, in enum order: Unit 150 through DaysOverdue 90.
    const QList<int> widths = {150, 130, 100, 100, 90, 70, 110, 120, 90};
    for (int column = 0; column < widths.size(); ++column)
        arrearsGrid->setColumnWidth(column, widths[column]);
    // Listed as the data layer orders them until a header is clicked.
    arrearsGrid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the header's current indicator section, so the -1
    // indicator set just above keeps the source order.
    arrearsGrid->setSortingEnabled(true);
    // The filter lets eventFilter catch Enter before the table handles it.
    arrearsGrid->installEventFilter(this);
    layout->addWidget(arrearsGrid, 1);

    totalLabel = new QLabel(this);
    totalLabel->setObjectName(QStringLiteral("totalLabel"));
    QFont bold = font();
    bold.setBold(true);
    totalLabel->setFont(bold);
    layout->addWidget(totalLabel);

    connect(arrearsGrid, &QAbstractItemView::doubleClicked, this, guarded([this] { payFocused(); }));
    // Filters and the list are read on first show rather than in the constructor.
    runOnFirstShow(this, [this] {
        fillFilters();
        reload();
        arrearsGrid->setFocus();
    });
}

QWidget* ArrearsWindow::buildToolbar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    unitCombo = new QComboBox(bar);
    unitCombo->setObjectName(QStringLiteral("unitCombo"));
    unitCombo->setMinimumWidth(140);
    departmentCombo = new QComboBox(bar);
    departmentCombo->setObjectName(QStringLiteral("departmentCombo"));
    departmentCombo->setMinimumWidth(140);
    refreshButton = new BitButton(QStringLiteral("刷新"), bar);
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    payButton = new BitButton(QStringLiteral("收款"), bar);
    payButton->setObjectName(QStringLiteral("payButton"));
    exportButton = new BitButton(QStringLiteral("导出数据"), bar);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    closeButton = new BitButton(QStringLiteral("关闭"), bar);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    row->addWidget(captionLabel(QStringLiteral("单位(&U)："), bar, unitCombo));
    row->addWidget(unitCombo);
    row->addWidget(captionLabel(QStringLiteral("部门(&P)："), bar, departmentCombo));
    row->addWidget(departmentCombo);
    row->addWidget(refreshButton);
    row->addStretch();
    for (BitButton* button : {payButton, exportButton, closeButton}) {
        // Enter in the grid pays the focused resident, never presses a button by itself.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    // refreshButton sits outside the loop above, so it needs its own opt-out from auto-default.
    refreshButton->setAutoDefault(false);

    // Any filter change rereads the list. fillFilters blocks these signals while filling, so
    // filling alone does not trigger reads.
    connect(unitCombo, &QComboBox::currentIndexChanged, this, guarded([this] { reload(); }));
    connect(departmentCombo, &QComboBox::currentIndexChanged, this, guarded([this] { reload(); }));
    connect(refreshButton, &QPushButton::clicked, this, guarded([this] { reload(); }));
    connect(payButton, &QPushButton::clicked, this, guarded([this] { payFocused(); }));
    connect(exportButton, &QPushButton::clicked, this, guarded([this] { exportList(); }));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    return bar;
}

void ArrearsWindow::fillFilters()
{
    Connection& connection = dataModule().connection;
    // Each blocker lasts to the end of the method, covering both clear() and every addItem.
    const QSignalBlocker quietUnits(unitCombo);
    const QSignalBlocker quietDepartments(departmentCombo);
    unitCombo->clear();
    // The "all" entry carries no data, so currentData() is invalid for it. reload then passes an
    // empty unit string or no department id.
    unitCombo->addItem(QStringLiteral("全部单位"));
    StatementRows units(connection, QStringLiteral("SELECT DISTINCT dw FROM client_into WHERE dw IS NOT NULL"
                                                   " AND dw <> '' ORDER BY dw"));
    while (units.next())
        unitCombo->addItem(units.text(0), units.text(0));
    departmentCombo->clear();
    departmentCombo->addItem(QStringLiteral("全部部门"));
    StatementRows departments(connection,
                              QStringLiteral("SELECT id, name FROM baseinfo WHERE flag = 3 ORDER BY code, id"));
    while (departments.next())
        departmentCombo->addItem(departments.text(1), departments.integer(0));
}

void ArrearsWindow::reload()
{
    // A request during a read only sets a flag. The callback then discards the finished result and
    // reads once more, so two filter changes during one read cost one extra read.
    if (m_loading) {
        m_loadAgain = true;
        return;
    }
    m_loading = true;
    // Clearing m_read disables pay and export until the new list is in.
    m_read = false;
    enableButtons();
    statusLabel->setText(QStringLiteral("正在读取欠费名单……"));
    const QString unit = unitCombo->currentData().toString();
    const QVariant department = departmentCombo->currentData();
    const std::optional<qint64> departmentId =
        department.isValid() ? std::optional<qint64>(department.toLongLong()) : std::nullopt;
    // Shared ownership lets the worker lambda fill the list and the completion lambda consume it,
    // each holding a copy of the pointer.
    const auto accounts = std::make_shared<QList<Arrears::Account>>();
    startOnOwnConnection(
        this, [accounts, unit, departmentId](Connection& own) { *accounts = Arrears::owing(own, unit, departmentId); },
        [this, accounts](const QString& refusal) {
            runGuarded([&] {
                m_loading = false;
                // The result read under the old filters is dropped unused, and a fresh read starts
                // with the current combo values.
                if (m_loadAgain) {
                    m_loadAgain = false;
                    reload();
                    return;
                }
                // Captured before setAccounts, because the model reset clears the grid's current
                // index.
                const std::optional<qint64> focused = focusedResident();
                m_model->setAccounts(std::move(*accounts));
                m_read = true;
                if (!refusal.isEmpty())
                    statusLabel->setText(QStringLiteral("读取欠费名单失败：%1").arg(refusal));
                else
                    statusLabel->setText(m_model->rowCount() == 0
                                             ? QStringLiteral("没有欠费的住户。")
                                             : QStringLiteral("现金付款的住户中，已入账月份尚未付清的如下；"
                                                              "逾期天数从最早欠费月份入账之日算起。"));
                totalLabel->setText(QStringLiteral("合计：%1 人欠费，共 %2 元")
                                        .arg(m_model->rowCount())
                                        .arg(Settlement::centsText(m_model->totalOwed())));
                // Finds the proxy row whose source account has the remembered resident id. Without
                // a match, or with no earlier focus, row 0 is used.
                int row = 0;
                for (int i = 0; focused && i < m_sorted->rowCount(); ++i)
                    if (m_model->accounts()[m_sorted->mapToSource(m_sorted->index(i, 0)).row()].residentId == *focused)
                        row = i;
                // An empty list leaves the grid without a current row, so pay stays disabled.
                if (m_sorted->rowCount() > 0)
                    arrearsGrid->setCurrentIndex(m_sorted->index(row, 0));
                // Runs after m_loading and m_read are settled, so the buttons reflect the finished
                // read.
                enableButtons();
            });
        });
}

std::optional<qint64> ArrearsWindow::focusedResident() const
{
    // An invalid current index maps to an invalid source index, which gives no resident.
    const QModelIndex current = m_sorted->mapToSource(arrearsGrid->currentIndex());
    if (!current.isValid() || current.row() >= m_model->accounts().size())
        return std::nullopt;
    return m_model->accounts()[current.row()].residentId;
}

void ArrearsWindow::enableButtons()
{
    // Pay needs at least one row, but export is allowed on an empty list, which then writes only
    // the total line.
    const bool listed = m_read && !m_loading && m_model->rowCount() > 0;
    refreshButton->setEnabled(!m_loading);
    payButton->setEnabled(listed);
    exportButton->setEnabled(m_read && !m_loading);
}

bool ArrearsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == arrearsGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true keeps Return or Enter from also reaching the table's own key handling.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runGuarded([this] { payFocused(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ArrearsWindow::payFocused()
{
    // While loading, the model is about to be reset, so the focused row may no longer hold a valid
    // resident.
    if (m_loading)
        return;
    const std::optional<qint64> resident = focusedResident();
    if (!resident)
        return;
    // The payment dialog lives on the stack and exec() blocks until it closes, so reload below
    // runs only after the payment work is done.
    PaymentWindow payment(this);
    payment.openOn(*resident);
    centreOver(&payment, this);
    payment.exec();
    // What is owed now, the list in the order it was in.
    reload();
}

void ArrearsWindow::exportList()
{
    if (!m_read || m_loading)
        return;
    using Kind = GridColumn::Kind;
    const QStringList captions = ArrearsModel::captions();
    // Each column gives an object name, the grid caption, an export field key and, for the two
    // figures, a kind and a flag.
    const QList<ExportColumn> columns = {
        {QStringLiteral("unitColumn"), captions[ArrearsModel::Unit], QStringLiteral("dw")},
        {QStringLiteral("departmentColumn"), captions[ArrearsModel::Department], QStringLiteral("bm")},
        {QStringLiteral("staffNumberColumn"), captions[ArrearsModel::StaffNumber], QStringLiteral("cph")},
        {QStringLiteral("nameColumn"), captions[ArrearsModel::Name], QStringLiteral("xm")},
        {QStringLiteral("bedColumn"), captions[ArrearsModel::Bed], QStringLiteral("fwcode")},
        {QStringLiteral("stayColumn"), captions[ArrearsModel::Stay], QStringLiteral("zt")},
        {QStringLiteral("owedColumn"), captions[ArrearsModel::Owed], QStringLiteral("qf"), Kind::Money, true},
        {QStringLiteral("oldestMonthColumn"), captions[ArrearsModel::OldestMonth], QStringLiteral("yf")},
        {QStringLiteral("daysOverdueColumn"), captions[ArrearsModel::DaysOverdue], QStringLiteral("ts"), Kind::Plain,
         true},
    };
    // The rows in the order shown, then the total line.
    QList<QVariantList> rows;
    for (int row = 0; row < m_sorted->rowCount(); ++row) {
        // Mapping each proxy row to its source row keeps the workbook in the grid's current sort
        // order.
        const Arrears::Account& account = m_model->accounts()[m_sorted->mapToSource(m_sorted->index(row, 0)).row()];
        const QStringList cells = ArrearsModel::cells(account);
        // Owed goes out as a number of yuan, 66150 cents becoming 661.5, and days overdue as an
        // integer. The remaining cells are the display text.
        rows.append({cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], double(account.owed) / 100.0, cells[7],
                     account.daysOverdue});
    }
    // The total row puts the resident count under the name column, e.g. "12 人", and the summed
    // owed figure under the owed column.
    rows.append({QStringLiteral("合计"),
                 {},
                 {},
                 QStringLiteral("%1 人").arg(m_model->rowCount()),
                 {},
                 {},
                 double(m_model->totalOwed()) / 100.0,
                 {},
                 {}});
    // The export runs on the main connection held by dataModule.
    exportRows(dataModule().connection, QStringLiteral("arrears_export"), columns, rows, this);
}
