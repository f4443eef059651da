#include "residents/CheckOutWindow.h"

#include "charges/Arrears.h"
#include "charges/ChargeSheets.h"
#include "charges/Payments.h"
#include "controls/BitButton.h"
#include "controls/DBDateEdit.h"
#include "controls/DBEdit.h"
#include "controls/DBMemo.h"
#include "controls/EnterMovesFocus.h"
#include "controls/Guarded.h"
#include "controls/WindowHelpers.h"
#include "data/DataChecks.h"
#include "data/DataModule.h"
#include "data/QueryRunner.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/ValueConversion.h"
#include "data/engine/WorkingOperator.h"
#include "papers/Papers.h"
#include "stays/StayWrites.h"
#include "support/MessageService.h"
#include "support/RentPeriods.h"
#include "support/Settlement.h"
#include "support/SharedHelpers.h"
#include "support/SharedValues.h"

#include <QApplication>
#include <QDateTime>
#include <QTimer>

namespace {

Dataset& checkOuts()
{
    return dataModule().checkOuts;
}

Field field(const char* name)
{
    return checkOuts().fieldByName(QString::fromLatin1(name));
}

QString shownValue(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("（空）") : QStringLiteral("“%1”").arg(text);
}

QString badSettlementDay()
{
    return QStringLiteral("结算日%1不是 0 到 31 之间的整数，房租没有计算；请在“系统设置”中设定结算日。")
        .arg(shownValue(Shared().settlementDay));
}

QString notANumber(const QString& label, const QString& value, const QString& skipped)
{
    return QStringLiteral("%1%2不是数值，%3没有计算；请在人员管理中改正该住户的%1。")
        .arg(label, shownValue(value), skipped);
}

constexpr int kWidth = 645;
constexpr int kHeight = 347;

} // namespace

CheckOutWindow::CheckOutWindow(QWidget* parent) : QDialog(parent), m_codeAtOpen(Shared().currentFunctionCode)
{
    setObjectName(QStringLiteral("CheckOutWindow"));
    setWindowTitle(QStringLiteral("退房编辑"));
    setFixedSize(kWidth, kHeight);
    m_panel = buildCheckOutPanel(this, sharedDataModule ? &sharedDataModule->checkOutsSource : nullptr,
                                 QStringLiteral("铺位编号："));

    for (DBEdit* amount : m_panel.amountEdits())
        connect(amount, &DBEdit::exited, this, guarded([this, amount] { amountLeft(amount); }));
    connect(m_panel.totalEdit, &DBEdit::exited, this, guarded([this] { totalLeft(); }));
    connect(m_panel.checkOutDateEdit, &DBDateEdit::exited, this, guarded([this] { checkOutDateLeft(); }));
    connect(m_panel.saveButton, &QPushButton::clicked, this, guarded([this] { save(); }));
    // 打印结算单: the slip of the check-out as it stands, for the resident to check and sign
    // before 确认退房 records it (a recorded one is printed again from the check-out browse).
    auto* printSlipButton = new BitButton(QStringLiteral("打印结算单"), this);
    printSlipButton->setObjectName(QStringLiteral("printSlipButton"));
    printSlipButton->setAutoDefault(false);
    printSlipButton->setGeometry(m_panel.saveButton->geometry().translated(-m_panel.saveButton->width() - 8, 0));
    QWidget::setTabOrder(m_panel.stayNotesMemo, printSlipButton);
    QWidget::setTabOrder(printSlipButton, m_panel.saveButton);
    connect(printSlipButton, &QPushButton::clicked, this, guarded([this] {
                if (checkOuts().state() == DatasetState::Insert)
                    Papers::previewSettlementSlip(
                        this, checkOuts(),
                        {m_handOver.monthlyRent, ValueConversion::parseDateTime(m_handOver.freeRentEnd).date()});
            }));
    // Enter moves to the next control, as in every entry window; in the notes it starts a new line.
    installEnterMovesFocus(this);
    runOnFirstShow(this, [this] { prepareForShow(); });
}

CheckOutWindow::~CheckOutWindow()
{
    restoreSharedState();
}

void CheckOutWindow::restoreSharedState()
{
    // A check-out not confirmed is abandoned: its row is not left pending for whoever posts the
    // shared query next.
    if (m_rowPending && sharedDataModule && sharedDataModule->checkOuts.state() == DatasetState::Insert) {
        try {
            sharedDataModule->checkOuts.cancel();
        } catch (const DatabaseError&) {
        }
    }
    // The window was not opened through the dispatcher: the function current when it opened (the
    // register's) stays current, so the register still switches its controls by it.
    Shared().currentFunctionCode = m_codeAtOpen;
}

void CheckOutWindow::prepareForShow()
{
    m_panel.showChargeCaptions();
    Dataset& row = checkOuts();
    // Only a new row is needed: the row set is fixed empty instead of reading every check-out.
    SharedHelpers::get<QueryRunner>().openQuery(QStringLiteral("select * from tf1 where 1=0"), row);
    row.insert();
    m_rowPending = true;

    field("xm").setAsString(m_handOver.name);
    field("fwcode").setAsString(m_handOver.bedNumber);
    field("cph").setAsString(m_handOver.staffNumber);
    field("flxz").setAsString(m_handOver.classification);
    field("dw").setAsString(m_handOver.unit);

    // Values that cannot be used are reported together, each with where to put it right; the
    // steps that need them are skipped and the rest is done.
    QStringList problems;
    const QDateTime checkIn = ValueConversion::parseDateTime(m_handOver.checkInDate);
    if (checkIn.isValid())
        field("rzrq").setAsDateTime(checkIn);
    else
        problems << QStringLiteral("入住日期%1不是日期，没有填入；请在人员管理中改正该住户的入住日期。")
                        .arg(shownValue(m_handOver.checkInDate));
    const QDateTime now = ValueConversion::naive(QDateTime::currentDateTime());
    field("tfrq").setAsDateTime(now);
    m_checkOutTime = now.time();
    const bool rentDone = computeRent(problems);

    const std::array<QString, 4> charges = chargesOfPeriod(now.date());
    bool chargesDone = true;
    for (int i = 0; i < 4; ++i) {
        const QString& charge = charges[size_t(i)];
        if (Settlement::isAmount(charge)) {
            checkOuts().fieldByName(QStringLiteral("fields%1").arg(i + 1)).setAsString(charge);
            continue;
        }
        problems << notANumber(Shared().fieldCaption(i + 1), charge, QStringLiteral("该项费用"));
        chargesDone = false;
    }
    field("memo1").setAsString(m_handOver.stayNotes);
    field("yhzh").setAsString(m_handOver.accountNumber);
    field("bm").setAsString(m_handOver.department);

    const std::optional<QString> depositBack = Settlement::depositBack(m_handOver.deposit);
    if (depositBack)
        field("yj").setAsString(*depositBack);
    else
        problems << notANumber(QStringLiteral("押金"), m_handOver.deposit, QStringLiteral("退还押金"));

    const bool owedDone = readOwed(problems);
    if (rentDone && depositBack && chargesDone && owedDone)
        computeTotal();
    else
        problems << QStringLiteral("合计金额没有计算。");
    if (!problems.isEmpty())
        showInfo(problems.join(QLatin1Char('\n')));
}

bool CheckOutWindow::computeRent(QStringList& problems)
{
    const std::optional<int> settlementDay = Settlement::settlementDay(Shared().settlementDay);
    if (!settlementDay) {
        problems << badSettlementDay();
        return false;
    }
    const QDateTime checkOut = field("tfrq").asDateTime();
    const QDateTime checkIn = field("rzrq").asDateTime();
    if (!checkOut.isValid() || !checkIn.isValid())
        return false;
    // No rent for days before the arrival, inside the rent-free period, or charged already by
    // a posted monthly sheet.
    QDate start =
        RentPeriods::chargeableStart(checkIn.date(), ValueConversion::parseDateTime(m_handOver.freeRentEnd).date());
    bool isId = false;
    const qint64 residentId = m_handOver.residentId.trimmed().toLongLong(&isId);
    if (isId) {
        try {
            if (const std::optional<QDate> charged = ChargeSheets::chargedUntil(dataModule().connection, residentId))
                start = std::max(start, *charged);
        } catch (const DatabaseError& error) {
            problems << QStringLiteral("无法读取已入账的月度收费（%1），房租没有计算。").arg(error.message());
            return false;
        }
    }
    // A move between beds in the check-out's period splits its days: each bed's at its rent.
    QList<BedMove> moves;
    if (isId) {
        try {
            moves = BedMoves::ofResident(dataModule().connection, residentId);
        } catch (const DatabaseError& error) {
            problems << QStringLiteral("无法读取该住户的调宿记录（%1），房租没有计算。").arg(error.message());
            return false;
        }
    }
    QStringList rents;
    for (const RentPiece& piece : BedMoves::rentPieces(moves, start, checkOut.date(), *settlementDay, currentTerms())) {
        const std::optional<QString> rent = Settlement::rentForDays(piece.days, piece.terms.rent);
        if (!rent) {
            problems << notANumber(QStringLiteral("标准月租"), piece.terms.rent, QStringLiteral("房租"));
            return false;
        }
        rents << *rent;
    }
    const std::optional<QString> rent =
        rents.size() == 1 ? std::optional<QString>(rents.first()) : Settlement::total(rents);
    if (!rent) {
        problems << QStringLiteral("房租超出可以计算的范围，没有计算。");
        return false;
    }
    field("zj").setAsString(*rent);
    return true;
}

bool CheckOutWindow::readOwed(QStringList& problems)
{
    bool isId = false;
    const qint64 residentId = m_handOver.residentId.trimmed().toLongLong(&isId);
    if (!isId)
        return true;
    try {
        const Arrears::Account account = Arrears::accountOf(dataModule().connection, residentId);
        // What is owed, or paid ahead (negative: given back at the check-out).
        m_owed = account.owed - account.credit;
        QStringList months;
        for (const Arrears::OwedMonth& month : account.months)
            if (month.owed > 0)
                months << ChargeMonths::text(month.month);
        m_panel.owedEdit->setToolTip(
            months.isEmpty() ? QString() : QStringLiteral("欠费月份：") + months.join(QStringLiteral("、")));
    } catch (const DatabaseError& error) {
        // An older database without payments: the check-out goes on without them.
        problems << QStringLiteral("无法读取该住户的欠费（%1），以前欠费没有计入合计。").arg(error.message());
        return true;
    }
    m_owedRead = true;
    if (m_owed != 0)
        field("qf").setAsString(Settlement::centsText(m_owed));
    if (m_owed < 0)
        m_panel.owedEdit->setToolTip(QStringLiteral("预收的 %1 元在退房时退还").arg(Settlement::centsText(-m_owed)));
    return true;
}

BedTerms CheckOutWindow::currentTerms() const
{
    return {m_handOver.bedNumber,
            m_handOver.monthlyRent,
            {m_handOver.charge1, m_handOver.charge2, m_handOver.charge3, m_handOver.charge4}};
}

std::array<QString, 4> CheckOutWindow::chargesOfPeriod(QDate checkOut) const
{
    // The charges follow a new bed from the period after the move: a resident who moved in the
    // check-out's period pays the bed's they began the period on.
    const BedTerms current = currentTerms();
    const std::optional<int> settlementDay = Settlement::settlementDay(Shared().settlementDay);
    bool isId = false;
    const qint64 residentId = m_handOver.residentId.trimmed().toLongLong(&isId);
    if (!settlementDay || !isId || !checkOut.isValid())
        return current.charges;
    try {
        const QDate periodStart =
            RentPeriods::settlementDate(RentPeriods::periodOf(checkOut, *settlementDay) - 1, *settlementDay);
        return BedMoves::termsOn(BedMoves::ofResident(dataModule().connection, residentId), periodStart, current)
            .charges;
    } catch (const DatabaseError&) {
        return current.charges; // the rent's own read says what failed
    }
}

bool CheckOutWindow::computeTotal()
{
    QStringList amounts;
    for (const char* name : {"fields1", "fields4", "fields2", "fields3", "yj", "zj", "qf"})
        amounts << field(name).asString();
    const std::optional<QString> sum = Settlement::total(amounts);
    if (!sum) {
        showInfo(QStringLiteral("金额超出可以计算的范围，合计金额没有重新计算！"));
        return false;
    }
    field("hj").setAsString(*sum);
    return true;
}

bool CheckOutWindow::checkOutDateAcceptable(bool report)
{
    if (m_panel.checkOutDateEdit->text().trimmed().isEmpty()) {
        if (report)
            checkNotEmpty(QString(), QStringLiteral("退房日期"));
        return false;
    }
    const QDateTime checkOut = field("tfrq").asDateTime();
    const QDateTime checkIn = field("rzrq").asDateTime();
    if (checkOut.isValid() && checkIn.isValid() && checkOut.date() < checkIn.date()) {
        if (report)
            showInfo(QStringLiteral("退房日期不能早于入住日期！"));
        return false;
    }
    return true;
}

void CheckOutWindow::amountLeft(DBEdit* edit)
{
    if (!checkOuts().isEditing())
        return;
    if (checkNumeric(edit->text()))
        computeTotal();
}

void CheckOutWindow::totalLeft()
{
    // A total typed by hand is what is saved: it is only checked.
    checkNumeric(m_panel.totalEdit->text());
}

void CheckOutWindow::checkOutDateLeft()
{
    if (!checkOuts().isEditing())
        return;
    // Left for 确认退房, which refuses a wrong date itself: one click, one message.
    const bool saving = QApplication::focusWidget() == m_panel.saveButton;
    if (!checkOutDateAcceptable(!saving)) {
        if (saving)
            return;
        DBDateEdit* date = m_panel.checkOutDateEdit;
        QTimer::singleShot(0, date, [date] { date->setFocus(Qt::OtherFocusReason); });
        return;
    }
    // The rent follows the date, replacing one typed by hand; then the total.
    QStringList problems;
    if (computeRent(problems))
        computeTotal();
    if (!problems.isEmpty())
        showInfo(problems.join(QLatin1Char('\n')));
}

void CheckOutWindow::save()
{
    if (recordCheckOut())
        accept();
}

bool CheckOutWindow::recordCheckOut()
{
    Dataset& row = checkOuts();
    if (row.state() != DatasetState::Insert)
        return false;
    bool isNumber = false;
    const qint64 residentId = m_handOver.residentId.trimmed().toLongLong(&isNumber);
    if (!isNumber) {
        showInfo(QStringLiteral("没有要退房的住户，退房没有保存！"));
        return false;
    }
    if (!m_panel.checkOutDateEdit->writeValue() || !checkOutDateAcceptable(true))
        return false;
    const QDateTime checkOut = field("tfrq").asDateTime();
    if (checkOut.isValid() && checkOut.time() != m_checkOutTime)
        field("tfrq").setAsDateTime(ValueConversion::naive(checkOut.date(), m_checkOutTime));

    // The months owed that the settlement includes are paid with it, in its transaction: as read
    // when the window opened, or nothing is saved.
    // Money paid ahead is given back the same way. Not read when the window opened (an older
    // database): the total holds none, and nothing is settled.
    if (m_owedRead && m_owed != 0) {
        QStringList amounts;
        for (const char* name : {"fields1", "fields4", "fields2", "fields3", "yj", "zj", "qf"})
            amounts << field(name).asString();
        const std::optional<QString> sum = Settlement::total(amounts);
        if (!sum || Settlement::cents(*sum) != Settlement::cents(field("hj").asString())) {
            showInfo(QStringLiteral("合计金额与各项金额之和（含以前欠费 %1 元）不符，以前欠费要随合计一起结清：请核对"
                                    "合计金额，这次退房没有保存。")
                         .arg(Settlement::centsText(m_owed)));
            return false;
        }
    }
    const auto settleOwed = [this, residentId](const QString& slipNumber) {
        if (!m_owedRead)
            return;
        Connection& connection = dataModule().connection;
        // A payment being recorded for the resident at this moment is waited for and then seen.
        Payments::lockPayments(connection);
        const Arrears::Account account = Arrears::accountOf(connection, residentId);
        if (account.owed - account.credit != m_owed)
            throw DatabaseError(QStringLiteral("打开退房以后该住户的欠费有了变化（现在欠 %1 元，预收 %2 元），"
                                               "这次退房没有保存：请关闭退房窗口，重新办理退房。")
                                    .arg(Settlement::centsText(account.owed), Settlement::centsText(account.credit)));
        if (m_owed > 0)
            Payments::record(connection, residentId, m_owed, QDate::currentDate(),
                             QStringLiteral("退房结算单 %1 结清欠费").arg(slipNumber), WorkingOperator::code());
        else if (m_owed < 0)
            Payments::record(connection, residentId, m_owed, QDate::currentDate(),
                             QStringLiteral("退房结算单 %1 退还预收").arg(slipNumber), WorkingOperator::code());
    };
    if (!StayWrites::recordCheckOut(dataModule().connection, row, residentId, m_handOver.bedNumber, settleOwed)) {
        showInfo(QStringLiteral("该住户已不在住（可能已经办理了退房），这次退房没有保存！"));
        return false;
    }
    m_rowPending = false;
    return true;
}
