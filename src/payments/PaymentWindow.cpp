/*
 * A dialog for recording cash payments: a filterable resident list on the left and the chosen
 * resident's account on the right. Picking a row, or calling openOn, runs showAccount, which reads
 * the account and its payments synchronously on the main connection and fills both grids. pay
 * records the payment on a separate connection, working out which months it settles from the
 * account as it stood before. It keeps the result in m_last for printing the receipt, then rereads
 * the account and the list. m_working blocks new work while a payment is being recorded, and
 * m_wanted carries a resident asked for before the list has arrived.
 */
#include "payments/PaymentWindow.h"

#include "charges/ChargeSheet.h"
#include "controls/AppFont.h"
#include "controls/BitButton.h"
#include "controls/Guarded.h"
#include "controls/OwnConnectionWork.h"
#include "controls/WindowHelpers.h"
#include "data/DataModule.h"
#include "data/connection/Connection.h"
#include "data/engine/WorkingOperator.h"
#include "papers/PaperPreview.h"
#include "payments/PaymentTexts.h"
#include "payments/ReceiptPaper.h"
#include "payments/ResidentChoiceModel.h"
#include "support/MessageService.h"
#include "support/Settlement.h"
#include "support/SharedValues.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using Settlement::centsText;

QTableWidget* smallTable(QWidget* parent, const char* name, const QStringList& captions, const QList<int>& widths)
{
    // The table starts with no rows and one column per caption. Widths apply to as many columns as
    // are given, and the last column stretches.
    auto* table = new QTableWidget(0, int(captions.size()), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(captions);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    // Row height follows the font, with 8 pixels of padding.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    table->horizontalHeader()->setHighlightSections(false);
    for (int column = 0; column < widths.size(); ++column)
        table->setColumnWidth(column, widths[column]);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// Puts a row of cells into the table; amounts stand right-aligned.
void addRow(QTableWidget* table, const QStringList& cells, const QList<int>& figures, const QColor& colour = {})
{
    const int row = table->rowCount();
    table->insertRow(row);
    for (int column = 0; column < cells.size(); ++column) {
        auto* item = new QTableWidgetItem(cells[column]);
        // figures holds column indices, e.g. {2, 3, 4} for the three amount columns of the months
        // grid.
        if (figures.contains(column))
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The default colour is invalid, so the rows of a normal entry keep the table's own text
        // colour.
        if (colour.isValid())
            item->setForeground(colour);
        table->setItem(row, column, item);
    }
}

// Grey for months already fully paid.
const QColor kSettled(128, 128, 128);

} // namespace

PaymentWindow::PaymentWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PaymentWindow"));
    setWindowTitle(QStringLiteral("收款"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setFont(programFont());
    resize(1180, 700);

    // Created before buildFinder, because the residents grid takes this model in there.
    m_choices = new ResidentChoiceModel(this);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("paymentSplitter"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(buildFinder());
    splitter->addWidget(buildAccount());
    // Only the account panel takes extra width when the dialog grows.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({480, 680});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(splitter);

    // The list is read on first show. If openOn has already shown an account, focus stays on the
    // amount field.
    runOnFirstShow(this, [this] {
        readResidents();
        if (!m_account)
            findEdit->setFocus();
    });
}

QWidget* PaymentWindow::buildFinder()
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    findEdit = new QLineEdit(panel);
    findEdit->setObjectName(QStringLiteral("findEdit"));
    findEdit->setPlaceholderText(QStringLiteral("姓名、工号或铺位"));
    findEdit->setClearButtonEnabled(true);
    auto* row = new QHBoxLayout;
    row->addWidget(captionLabel(QStringLiteral("查找(&F)："), panel, findEdit));
    row->addWidget(findEdit, 1);
    column->addLayout(row);

    statusLabel = new QLabel(panel);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setWordWrap(true);
    column->addWidget(statusLabel);

    residentsGrid = new QTableView(panel);
    residentsGrid->setObjectName(QStringLiteral("residentsGrid"));
    residentsGrid->setModel(m_choices);
    residentsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    residentsGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    residentsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    residentsGrid->setWordWrap(false);
    residentsGrid->verticalHeader()->hide();
    residentsGrid->verticalHeader()->setDefaultSectionSize(residentsGrid->fontMetrics().height() + 8);
    residentsGrid->horizontalHeader()->setHighlightSections(false);
    const QList<int> widths = {80, 64, 64, 90, 58, 70};
    for (int i = 0; i < widths.size(); ++i)
        residentsGrid->setColumnWidth(i, widths[i]);
    residentsGrid->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(residentsGrid, 1);

    connect(findEdit, &QLineEdit::textChanged, this, guarded([this] {
                // After filtering, a single match becomes current. That fires currentRowChanged
                // and shows its account. Otherwise the shown resident's row is made current again
                // if the filter still shows it.
                m_choices->setFilter(findEdit->text());
                // A single match is the resident meant.
                if (m_choices->rowCount() == 1)
                    residentsGrid->setCurrentIndex(m_choices->index(0, 0));
                else if (m_account)
                    if (const int shown = m_choices->rowOf(m_account->residentId); shown >= 0)
                        residentsGrid->setCurrentIndex(m_choices->index(shown, 0));
            }));
    // Enter in the finder goes on to the list.
    connect(findEdit, &QLineEdit::returnPressed, this, [this] {
        residentsGrid->setFocus();
        // If nothing is current yet, Enter moves to the first listed resident.
        if (!residentsGrid->currentIndex().isValid() && m_choices->rowCount() > 0)
            residentsGrid->setCurrentIndex(m_choices->index(0, 0));
    });
    // Any change of current row may switch the account, and residentPicked skips the same
    // resident.
    connect(residentsGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            guarded([this] { residentPicked(); }));
    // Enter or a double click on a resident goes on to the amount.
    connect(residentsGrid, &QAbstractItemView::activated, this, [this] {
        // Moves on only when an account is shown, so Enter on an empty list does nothing.
        if (m_account)
            amountEdit->setFocus();
    });
    return panel;
}

QWidget* PaymentWindow::buildAccount()
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);

    residentLabel = new QLabel(panel);
    residentLabel->setObjectName(QStringLiteral("residentLabel"));
    QFont bold = font();
    bold.setBold(true);
    residentLabel->setFont(bold);
    residentLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(residentLabel);

    column->addWidget(new QLabel(QStringLiteral("现金收费月份（从最早的月份抵扣）："), panel));
    monthsGrid = smallTable(panel, "monthsGrid",
                            {QStringLiteral("月份"), QStringLiteral("入账日期"), QStringLiteral("应收"),
                             QStringLiteral("已收"), QStringLiteral("欠费")},
                            {110, 110, 100, 100, 100});
    column->addWidget(monthsGrid, 3);

    summaryLabel = new QLabel(panel);
    summaryLabel->setObjectName(QStringLiteral("summaryLabel"));
    summaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(summaryLabel);

    column->addWidget(new QLabel(QStringLiteral("收款记录："), panel));
    paymentsGrid = smallTable(panel, "paymentsGrid",
                              {QStringLiteral("收款日期"), QStringLiteral("收据号"), QStringLiteral("金额"),
                               QStringLiteral("操作员"), QStringLiteral("备注")},
                              {100, 130, 90, 80, 160});
    column->addWidget(paymentsGrid, 2);

    amountEdit = new QLineEdit(panel);
    amountEdit->setObjectName(QStringLiteral("amountEdit"));
    amountEdit->setPlaceholderText(QStringLiteral("如 300.00"));
    amountEdit->setMaximumWidth(160);
    dateEdit = new QDateEdit(QDate::currentDate(), panel);
    dateEdit->setObjectName(QStringLiteral("dateEdit"));
    dateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dateEdit->setCalendarPopup(true);
    dateEdit->setMaximumWidth(160);
    memoEdit = new QLineEdit(panel);
    memoEdit->setObjectName(QStringLiteral("memoEdit"));
    // The memo is capped at 255 characters.
    memoEdit->setMaxLength(255);
    auto* form = new QFormLayout;
    form->addRow(captionLabel(QStringLiteral("收款金额(&J)："), panel, amountEdit), amountEdit);
    form->addRow(captionLabel(QStringLiteral("收款日期(&D)："), panel, dateEdit), dateEdit);
    form->addRow(captionLabel(QStringLiteral("备注(&B)："), panel, memoEdit), memoEdit);
    column->addLayout(form);

    payButton = new BitButton(QStringLiteral("确认收款"), panel);
    payButton->setObjectName(QStringLiteral("payButton"));
    printButton = new BitButton(QStringLiteral("打印收据"), panel);
    printButton->setObjectName(QStringLiteral("printButton"));
    closeButton = new BitButton(QStringLiteral("关闭"), panel);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    auto* buttons = new QHBoxLayout;
    resultLabel = new QLabel(panel);
    resultLabel->setObjectName(QStringLiteral("resultLabel"));
    resultLabel->setWordWrap(true);
    resultLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    buttons->addWidget(resultLabel, 1);
    for (BitButton* button : {payButton, printButton, closeButton}) {
        // Enter in a field never presses a button by itself.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);

    // Enter steps from amount to date and from memo to the pay button. The date edit has no such
    // hook.
    connect(amountEdit, &QLineEdit::returnPressed, this, [this] { dateEdit->setFocus(); });
    connect(memoEdit, &QLineEdit::returnPressed, this, [this] { payButton->setFocus(); });
    connect(payButton, &QPushButton::clicked, this, guarded([this] { pay(); }));
    connect(printButton, &QPushButton::clicked, this, guarded([this] { printReceipt(); }));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // Starts with no account, which keeps pay disabled until a resident is chosen.
    showNoAccount();
    return panel;
}

std::optional<qint64> PaymentWindow::shownResident() const
{
    return m_account ? std::optional<qint64>(m_account->residentId) : std::nullopt;
}

void PaymentWindow::readResidents()
{
    // Skipped while a payment is being recorded. pay calls this again itself once recording ends.
    if (m_working)
        return;
    // While false, openOn leaves selecting the row to the callback through m_wanted.
    m_residentsRead = false;
    // The reading message appears only while the list is still empty, so rereads after a payment
    // keep the old list in view.
    if (m_choices->rowCount() == 0)
        statusLabel->setText(QStringLiteral("正在读取住户……"));
    const auto choices = std::make_shared<QList<ResidentChoice>>();
    startOnOwnConnection(
        this, [choices](Connection& own) { *choices = ResidentChoices::read(own); },
        [this, choices](const QString& refusal) {
            runGuarded([&] {
                m_residentsRead = true;
                if (!refusal.isEmpty()) {
                    statusLabel->setText(QStringLiteral("读取住户失败：%1").arg(refusal));
                    return;
                }
                int owing = 0;
                for (const ResidentChoice& choice : std::as_const(*choices))
                    owing += choice.owed > 0 ? 1 : 0;
                statusLabel->setText(
                    QStringLiteral("共 %1 位住户，其中 %2 位欠费（排在前面）。").arg(choices->size()).arg(owing));
                // A resident asked for through openOn wins over the one currently shown. It is
                // cleared so it applies to this read only.
                const std::optional<qint64> picked = m_wanted ? m_wanted : shownResident();
                m_wanted.reset();
                {
                    // Blocking the selection model keeps the model swap and the re-selection from
                    // calling residentPicked and rereading the account. The braces end the block
                    // before scrollTo.
                    const QSignalBlocker quiet(residentsGrid->selectionModel());
                    m_choices->setChoices(std::move(*choices));
                    if (picked)
                        if (const int row = m_choices->rowOf(*picked); row >= 0)
                            residentsGrid->setCurrentIndex(m_choices->index(row, 0));
                }
                if (residentsGrid->currentIndex().isValid())
                    residentsGrid->scrollTo(residentsGrid->currentIndex());
            });
        });
}

void PaymentWindow::openOn(qint64 residentId)
{
    m_wanted = residentId;
    showAccount(residentId);
    // Before the list is read there are no rows to select, and the read's callback selects the row
    // instead.
    if (m_residentsRead)
        if (const int row = m_choices->rowOf(residentId); row >= 0)
            residentsGrid->setCurrentIndex(m_choices->index(row, 0));
    amountEdit->setFocus();
}

void PaymentWindow::residentPicked()
{
    const ResidentChoice* choice = m_choices->choiceAt(residentsGrid->currentIndex().row());
    // A null choice, when no row is current, or the resident already shown leaves the account as
    // it is.
    if (choice && (!m_account || m_account->residentId != choice->id))
        showAccount(choice->id);
}

void PaymentWindow::showAccount(qint64 residentId)
{
    Connection& connection = dataModule().connection;
    // Both reads run on the main connection and block the dialog until they return.
    Arrears::Account account = Arrears::accountOf(connection, residentId);
    const QList<Payments::Payment> payments = Payments::ofResident(connection, residentId);
    residentLabel->setText(PaymentTexts::residentText(account));
    monthsGrid->setRowCount(0);
    for (const Arrears::OwedMonth& month : std::as_const(account.months))
        addRow(monthsGrid,
               {ChargeMonths::caption(month.month), month.posted.date().toString(QStringLiteral("yyyy-MM-dd")),
                centsText(month.charged), centsText(month.paid), centsText(month.owed)},
               {2, 3, 4}, month.owed > 0 ? QColor() : kSettled);
    summaryLabel->setText(
        account.months.isEmpty()
            ? QStringLiteral("还没有入账的现金收费月份；%1").arg(PaymentTexts::accountSummary(account))
            : PaymentTexts::accountSummary(account));
    paymentsGrid->setRowCount(0);
    for (const Payments::Payment& payment : payments)
        addRow(paymentsGrid,
               {payment.date.toString(QStringLiteral("yyyy-MM-dd")), payment.receipt, centsText(payment.amount),
                payment.operatorCode, payment.memo},
               {2});
    // Keeps the last payment row in view.
    paymentsGrid->scrollToBottom();
    // m_account is set only after the grids are filled, and enableButtons then enables pay.
    m_account = std::move(account);
    enableButtons();
}

void PaymentWindow::showNoAccount()
{
    m_account.reset();
    residentLabel->setText(QStringLiteral("请在左边的名单中选择住户"));
    monthsGrid->setRowCount(0);
    paymentsGrid->setRowCount(0);
    summaryLabel->clear();
    enableButtons();
}

void PaymentWindow::enableButtons()
{
    payButton->setEnabled(m_account.has_value() && !m_working);
    // Print depends only on there being a recorded payment, not on which resident is shown.
    printButton->setEnabled(m_last.has_value() && !m_working);
}

void PaymentWindow::pay()
{
    if (m_working || !m_account)
        return;
    const QString amountText = amountEdit->text().trimmed();
    // An empty field is treated as no amount without parsing. Text Settlement::cents cannot read
    // also gives no amount.
    const std::optional<qint64> amount = amountText.isEmpty() ? std::nullopt : Settlement::cents(amountText);
    if (!amount) {
        showInfo(amountText.isEmpty() ? QStringLiteral("请输入收款金额！")
                                      : QStringLiteral("收款金额“%1”不是有效的金额！").arg(amountText));
        amountEdit->setFocus();
        return;
    }
    const qint64 residentId = m_account->residentId;
    const QString name = m_account->name;
    // An amount of 0 is refused by the recording itself, unasked.
    if (*amount > 0 && !askYesNo(QStringLiteral("收取 %1 现金 %2？").arg(name, PaymentTexts::yuan(*amount))))
        return;
    // A negative amount is confirmed as a reversal, with the positive figure shown: -5000 cents
    // reads "¥50.00".
    if (*amount < 0 && !askYesNo(QStringLiteral("冲减 %1 的现金收款 %2？").arg(name, PaymentTexts::yuan(-*amount))))
        return;
    const QDate date = dateEdit->date();
    const QString memo = memoEdit->text();
    const QString operatorCode = WorkingOperator::code();
    // The worker fills these locals through reference capture, and they are read once
    // runOnOwnConnection has returned.
    Recorded recorded;
    Arrears::Account before;
    QString refusal;
    m_working = true;
    enableButtons();
    // On false the method returns at once, touching neither flags nor widgets.
    const bool stays = runOnOwnConnection(
        this,
        [&](Connection& own) {
            // The account is read before recording so settles can apply the amount to the old
            // debts. It is read again afterwards for the receipt.
            before = Arrears::accountOf(own, residentId);
            recorded.payment = Payments::record(own, residentId, *amount, date, memo, operatorCode);
            recorded.after = Arrears::accountOf(own, residentId);
        },
        &refusal);
    if (!stays)
        return;
    m_working = false;
    enableButtons();
    // A refusal counts as failure only when no receipt number came back. With a receipt, the
    // payment is treated as recorded and the method goes on.
    if (!refusal.isEmpty() && recorded.payment.receipt.isEmpty()) {
        showWarning(refusal);
        return;
    }
    // The split over months is worked out here from the pre-payment account, without another read.
    recorded.settled = Arrears::settles(before, *amount);
    const Payments::Payment payment = recorded.payment;
    QStringList lines = PaymentTexts::settledLines(recorded.settled, *amount);
    resultLabel->setText(QStringLiteral("收据号 %1：%2 %3。%4")
                             .arg(payment.receipt, name, PaymentTexts::yuan(payment.amount),
                                  lines.isEmpty() ? QString() : lines.join(QStringLiteral("；"))));
    // Kept for printReceipt. The showAccount call below runs enableButtons, which enables print.
    m_last = std::move(recorded);
    amountEdit->clear();
    memoEdit->clear();
    // Rereading both the account and the list updates the owed figures. readResidents keeps this
    // resident selected through shownResident.
    showAccount(residentId);
    readResidents();
    QString question = QStringLiteral("已收款，收据号 %1。").arg(payment.receipt);
    if (!lines.isEmpty())
        question += QStringLiteral("\n") + lines.join(u'\n');
    if (askYesNo(question + QStringLiteral("\n\n打印收据吗？")))
        printReceipt();
}

void PaymentWindow::printReceipt()
{
    if (!m_last)
        return;
    Papers::PaperJob job;
    job.title = QStringLiteral("收据 %1").arg(m_last->payment.receipt);
    job.fileName = QStringLiteral("收据-%1.pdf").arg(m_last->payment.receipt);
    // The receipt uses the stored payment, the account as it stood after the payment, the settled
    // parts, the operator and office names, and today's date.
    job.papers << receiptPaper({m_last->payment, m_last->after, m_last->settled, Shared().operatorName,
                                QDate::currentDate(), Shared().officeName});
    Papers::paperPreview().show(this, job);
}
