#include "charges/ChargeSheets.h"

#include "data/connection/Connection.h"
#include "data/connection/RowInserts.h"
#include "data/connection/StatementRows.h"
#include "data/dataset/Transaction.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/ValueConversion.h"
#include "data/schema/Schema.h"
#include "data/sql/TextCompare.h"
#include "stays/BedMoves.h"
#include "stays/PostedRent.h"
#include "support/RentPeriods.h"
#include "support/Settlement.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace ChargeSheets {

namespace {

const QString kStayColumns = QStringLiteral("c.id, c.dw, c.bm_id, c.cph, c.xm, c.fwcode, c.yhzh, c.rzrq, c.mzrq,"
                                            " c.zj, c.zdy1, c.zdy2, c.zdy3, c.zdy4, c.fkfs");
enum StayColumn {
    Id,
    Unit,
    DepartmentId,
    StaffNumber,
    Name,
    Bed,
    Account,
    CheckIn,
    FreeRentEnd,
    Rent,
    Charge1,
    PaymentMethod = Charge1 + 4
};

const QString kLineColumns =
    QStringLiteral("kind, clientid, dw, bm, cph, xm, fwcode, yhzh, days, zj, fields1, fields2,"
                   " fields3, fields4, field5, field6, hj, reason, posted, operatorcode, fkfs");
// What a line is written with: its month, then the columns read back.
QStringList writtenColumns()
{
    return (QStringLiteral("period, ") + kLineColumns).split(QStringLiteral(", "));
}
const QString kCharge = QStringLiteral("入账");
const QString kAdjustment = QStringLiteral("调整");

QString dateTimeText(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString dayText(const QDate& day)
{
    // Written out directly: a sheet writes one for each short line.
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

// A stored date-time's day: the common "yyyy-MM-dd..." read directly, any other form as the
// program reads dates.
QDate dayOf(const QString& text)
{
    if (text.size() >= 10 && text[4] == u'-' && text[7] == u'-') {
        bool y = false, m = false, d = false;
        const QStringView view(text);
        const QDate day(view.left(4).toInt(&y), view.mid(5, 2).toInt(&m), view.mid(8, 2).toInt(&d));
        if (y && m && d && day.isValid())
            return day;
    }
    return ValueConversion::parseDateTime(text).date();
}

// An amount column of the row in cents; a text that is no number is named in `problem`.
qint64 amountOf(const StatementRows& rows, int column, const QString& caption, QString& problem)
{
    switch (rows.kind(column)) {
    case StatementRows::Kind::Null: return 0;
    case StatementRows::Kind::Integer: return rows.integer(column) * 100;
    case StatementRows::Kind::Real: {
        const double value = rows.real(column);
        if (std::isfinite(value) && std::fabs(value) < 1e13)
            return Settlement::centsOfStored(value);
        if (problem.isEmpty())
            problem = QStringLiteral("%1“%2”超出可以计算的范围").arg(caption, QString::number(value, 'g', 15));
        return 0;
    }
    case StatementRows::Kind::Text: break;
    }
    const QString text = rows.text(column);
    if (const std::optional<qint64> cents = Settlement::cents(text))
        return *cents;
    if (problem.isEmpty())
        problem = QStringLiteral("%1“%2”不是数字").arg(caption, text);
    return 0;
}

// The rent for the days: exact from the stored rent's decimal text when it holds fractions of a
// cent, which cents alone would round twice.
qint64 rentOf(const StatementRows& rows, int days, QString& problem)
{
    if (rows.kind(Rent) == StatementRows::Kind::Real && std::isfinite(rows.real(Rent)) &&
        std::fabs(rows.real(Rent)) < 1e13) {
        const double value = rows.real(Rent);
        const qint64 cents = Settlement::centsOfStored(value);
        if (std::fabs(value * 100.0 - double(cents)) > 1e-6)
            return Settlement::cents(
                       Settlement::rentForDays(days, QString::number(value, 'g', 15)).value_or(QStringLiteral("0")))
                .value_or(0);
        return Settlement::rentCentsForDays(days, cents);
    }
    return Settlement::rentCentsForDays(days, amountOf(rows, Rent, QStringLiteral("标准月租"), problem));
}

// A bed number as the database compares it (ASCII letters without regard to case), hashed and
// compared without making a folded copy of each of a sheet's many numbers.
struct BedNumber {
    QString text;
};

size_t qHash(const BedNumber& number, size_t seed = 0)
{
    size_t hash = seed ^ 0x9e3779b97f4a7c15ULL;
    for (const QChar c : number.text) {
        char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            u = char16_t(u + (u'a' - u'A'));
        hash = (hash ^ u) * 0x100000001b3ULL;
    }
    return hash;
}

bool operator==(const BedNumber& a, const BedNumber& b)
{
    return a.text.compare(b.text, Qt::CaseSensitive) == 0 || foldedAsDatabase(a.text) == foldedAsDatabase(b.text);
}

struct BedFees {
    qint64 fees[2] = {0, 0};
    QString problem;
};

// Every bed's two shared fees by its folded number; the departments' names by id.
QHash<BedNumber, BedFees> bedFees(Connection& connection)
{
    QHash<BedNumber, BedFees> beds;
    StatementRows rows(connection, QStringLiteral("SELECT code, field5, field6 FROM baseinfo WHERE flag = 4"));
    while (rows.next()) {
        BedFees bed;
        bed.fees[0] = amountOf(rows, 1, QStringLiteral("开水器公摊电费"), bed.problem);
        bed.fees[1] = amountOf(rows, 2, QStringLiteral("外用冷水公摊水费"), bed.problem);
        beds.insert(BedNumber{rows.text(0).trimmed()}, bed);
    }
    return beds;
}

QHash<qint64, QString> departmentNames(Connection& connection)
{
    QHash<qint64, QString> names;
    StatementRows rows(connection, QStringLiteral("SELECT id, name FROM baseinfo WHERE flag = 3"));
    while (rows.next())
        names.insert(rows.integer(0), rows.text(1));
    return names;
}

// The line's bed's two shared fees; a fee that is no number is the line's problem.
void addSharedFees(ChargeLine& line, const QHash<BedNumber, BedFees>& beds)
{
    const auto bed = beds.constFind(BedNumber{line.bed.trimmed()});
    if (bed == beds.constEnd())
        return;
    line.sharedFees = {bed->fees[0], bed->fees[1]};
    if (line.problem.isEmpty())
        line.problem = bed->problem;
}

void addUpTotal(ChargeLine& line)
{
    line.total = line.rent;
    for (const qint64 charge : line.charges)
        line.total += charge;
    for (const qint64 fee : line.sharedFees)
        line.total += fee;
}

// The stays on the sheet: the current ones that began by the settlement date, and those ended
// by a check-out after it. A check-out row names its stay's name, bed and check-in day (as the
// check-out browse finds it); where one day holds two stays of a name in a bed, each stay's own
// check-out is the first one after its check-in, so a stay ended before the settlement date is
// not put on the sheet by the later one's.
QStringList staySelects(const Connection& connection)
{
    const bool server = connection.onServer();
    const auto sameStay = [server](const QString& t) {
        const QString day =
            server ? QStringLiteral("date_trunc('day', %1.rzrq)").arg(t) : QStringLiteral("date(%1.rzrq)").arg(t);
        const QString next = server ? QStringLiteral("date_trunc('day', %1.rzrq) + interval '1 day'").arg(t)
                                    : QStringLiteral("date(%1.rzrq, '+1 day')").arg(t);
        return QStringLiteral("%1.xm = c.xm AND %1.fwcode = c.fwcode AND c.rzrq >= %2 AND c.rzrq < %3"
                              " AND %1.tfrq >= c.rzrq")
            .arg(t, day, next);
    };
    return {
        QStringLiteral("SELECT %1 FROM client_into c WHERE c.istrue <> 0 AND c.rzrq < ?1").arg(kStayColumns),
        QStringLiteral("SELECT DISTINCT %1 FROM tf1 t JOIN client_into c ON %2 WHERE t.tfrq >= ?1 AND c.istrue = 0"
                       " AND c.rzrq < ?1 AND NOT EXISTS (SELECT 1 FROM tf1 u WHERE %3 AND u.tfrq < ?1)")
            .arg(kStayColumns, sameStay(QStringLiteral("t")), sameStay(QStringLiteral("u"))),
    };
}

ChargeLine lineOf(const StatementRows& rows, QDate checkIn, const ChargeSheet& sheet,
                  const RentPeriods::MonthPeriod& period, const QHash<BedNumber, BedFees>& beds,
                  const QHash<qint64, QString>& departments, const QStringList& chargeCaptions)
{
    ChargeLine line;
    line.residentId = rows.integer(Id);
    line.unit = rows.text(Unit);
    line.department = departments.value(rows.integer(DepartmentId));
    line.staffNumber = rows.text(StaffNumber);
    line.name = rows.text(Name);
    line.bed = rows.text(Bed);
    line.account = rows.text(Account);
    line.paymentMethod = rows.text(PaymentMethod).trimmed();

    const QDate freeRentEnd = dayOf(rows.text(FreeRentEnd));
    const QDate start = RentPeriods::chargeableStart(checkIn, freeRentEnd);
    line.days = period.rentDays(start);
    line.rent = rentOf(rows, line.days, line.problem);
    if (period.livedIn(checkIn)) {
        for (int i = 0; i < 4; ++i)
            line.charges[i] = amountOf(rows, Charge1 + i, chargeCaptions.value(i), line.problem);
        addSharedFees(line, beds);
    }
    addUpTotal(line);

    if (line.days < RentPeriods::kDaysInPeriod) {
        const bool freeRent = start > checkIn;
        if (line.days == 0)
            line.reason = freeRent                         ? QStringLiteral("免租至 %1").arg(dayText(start))
                          : checkIn == sheet.periodLastDay ? QStringLiteral("%1 入住（结算日）").arg(dayText(checkIn))
                                                           : QStringLiteral("%1 入住").arg(dayText(checkIn));
        else
            line.reason = freeRent ? QStringLiteral("%1 免租期满").arg(dayText(start))
                                   : QStringLiteral("%1 入住").arg(dayText(checkIn));
    }
    return line;
}

qint64 rentCentsOf(const QString& monthlyRent, int days, QString& problem)
{
    const std::optional<QString> rent = Settlement::rentForDays(days, monthlyRent);
    const std::optional<qint64> cents = rent ? Settlement::cents(*rent) : std::nullopt;
    if (!cents && problem.isEmpty())
        problem = QStringLiteral("标准月租“%1”不是数字").arg(monthlyRent);
    return cents.value_or(0);
}

qint64 chargeCentsOf(const QString& amount, const QString& caption, QString& problem)
{
    const std::optional<qint64> cents = Settlement::cents(amount);
    if (!cents && problem.isEmpty())
        problem = QStringLiteral("%1“%2”不是数字").arg(caption, amount);
    return cents.value_or(0);
}

// The lines of a resident who moved between beds since the period began: a line for each bed
// held in the period with its days at its rent, the period's first bed's charges and shared fees
// on the first (the charges follow a new bed from the next period on). One who moved only after
// the period has one line, on the bed and at the terms held in it.
QList<ChargeLine> movedLines(const ChargeLine& base, const StatementRows& rows, QDate checkIn,
                             const QList<BedMove>& moves, const ChargeSheet& sheet,
                             const RentPeriods::MonthPeriod& period, const QHash<BedNumber, BedFees>& beds,
                             const QStringList& chargeCaptions)
{
    BedTerms current{rows.text(Bed), rows.text(Rent), {}};
    for (int i = 0; i < 4; ++i)
        current.charges[size_t(i)] = rows.text(Charge1 + i);
    const QDate start = RentPeriods::chargeableStart(checkIn, dayOf(rows.text(FreeRentEnd)));
    const QList<RentPiece> pieces =
        BedMoves::rentPieces(moves, start, sheet.periodLastDay, sheet.settlementDay, current, true);
    QList<ChargeLine> lines;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const RentPiece& piece = pieces[i];
        ChargeLine line = base;
        line.problem.clear();
        line.bed = piece.terms.bed;
        line.days = piece.days;
        line.rent = rentCentsOf(piece.terms.rent, piece.days, line.problem);
        line.charges = {};
        line.sharedFees = {};
        if (i == 0 && period.livedIn(checkIn)) {
            for (int c = 0; c < 4; ++c)
                line.charges[size_t(c)] =
                    chargeCentsOf(piece.terms.charges[size_t(c)], chargeCaptions.value(c), line.problem);
            addSharedFees(line, beds);
        }
        addUpTotal(line);
        QString moved;
        if (piece.movedIn.isValid() && piece.movedOut.isValid())
            moved = QStringLiteral("调宿：%1 调入，%2 调出").arg(dayText(piece.movedIn), dayText(piece.movedOut));
        else if (piece.movedOut.isValid())
            moved = QStringLiteral("调宿：%1 调往 %2").arg(dayText(piece.movedOut), pieces[i + 1].terms.bed);
        else if (piece.movedIn.isValid())
            moved = QStringLiteral("调宿：%1 自 %2 调入").arg(dayText(piece.movedIn), pieces[i - 1].terms.bed);
        if (i > 0)
            line.reason = moved;
        else if (!moved.isEmpty())
            line.reason = base.reason.isEmpty() ? moved : base.reason + QStringLiteral("；") + moved;
        else if (base.reason.isEmpty() && line.days < RentPeriods::kDaysInPeriod)
            line.reason = QStringLiteral("%1 入住").arg(dayText(checkIn));
        lines << std::move(line);
    }
    return lines;
}

// The lines by unit, department, staff number, name and identifier. The few units and
// departments are ranked once, and positions are sorted rather than the lines themselves.
void sortLines(QList<ChargeLine>& lines)
{
    QMap<std::pair<QString, QString>, int> groups;
    for (const ChargeLine& line : std::as_const(lines))
        groups.insert({line.unit, line.department}, 0);
    int rank = 0;
    for (int& value : groups)
        value = rank++;
    struct Key {
        int group;
        QStringView staffNumber;
        QStringView name;
        qint64 residentId;
        qsizetype at;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ChargeLine& line = lines[i];
        keys.push_back({groups.value({line.unit, line.department}), line.staffNumber, line.name, line.residentId, i});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (int c = a.staffNumber.compare(b.staffNumber); c != 0)
            return c < 0;
        if (int c = a.name.compare(b.name); c != 0)
            return c < 0;
        if (a.residentId != b.residentId)
            return a.residentId < b.residentId;
        return a.at < b.at; // a moved resident's beds in the order held
    });
    QList<ChargeLine> sorted;
    sorted.reserve(lines.size());
    for (const Key& key : keys)
        sorted.append(std::move(lines[key.at]));
    lines = std::move(sorted);
}

double yuan(qint64 cents)
{
    return double(cents) / 100.0;
}

QVariantList lineValues(const ChargeLine& line, const QString& period)
{
    const bool adjustment = line.kind == ChargeLine::Kind::Adjustment;
    const auto amount = [adjustment](qint64 cents) { return adjustment ? QVariant() : QVariant(yuan(cents)); };
    return {period,
            adjustment ? kAdjustment : kCharge,
            line.residentId,
            line.unit,
            line.department,
            line.staffNumber,
            line.name,
            line.bed,
            line.account,
            adjustment ? QVariant() : QVariant(line.days),
            amount(line.rent),
            amount(line.charges[0]),
            amount(line.charges[1]),
            amount(line.charges[2]),
            amount(line.charges[3]),
            amount(line.sharedFees[0]),
            amount(line.sharedFees[1]),
            yuan(line.total),
            line.reason,
            dateTimeText(line.posted),
            line.operatorCode,
            line.paymentMethod};
}

ChargeLine storedLine(const StatementRows& rows)
{
    QString ignored;
    ChargeLine line;
    line.kind = rows.text(0) == kAdjustment ? ChargeLine::Kind::Adjustment : ChargeLine::Kind::Charge;
    line.residentId = rows.integer(1);
    line.unit = rows.text(2);
    line.department = rows.text(3);
    line.staffNumber = rows.text(4);
    line.name = rows.text(5);
    line.bed = rows.text(6);
    line.account = rows.text(7);
    line.days = int(rows.integer(8));
    line.rent = amountOf(rows, 9, {}, ignored);
    for (int i = 0; i < 4; ++i)
        line.charges[i] = amountOf(rows, 10 + i, {}, ignored);
    line.sharedFees = {amountOf(rows, 14, {}, ignored), amountOf(rows, 15, {}, ignored)};
    line.total = amountOf(rows, 16, {}, ignored);
    line.reason = rows.text(17);
    line.posted = ValueConversion::parseDateTime(rows.text(18));
    line.operatorCode = rows.text(19);
    line.paymentMethod = rows.text(20);
    return line;
}

// The same residents with the same days and amounts.
bool sameLines(const ChargeSheet& fresh, const ChargeSheet& shown)
{
    if (fresh.lines.size() != shown.lines.size())
        return false;
    for (qsizetype i = 0; i < fresh.lines.size(); ++i) {
        const ChargeLine& a = fresh.lines[i];
        const ChargeLine& b = shown.lines[i];
        if (a.residentId != b.residentId || a.days != b.days || a.rent != b.rent || a.charges != b.charges ||
            a.sharedFees != b.sharedFees || a.total != b.total || a.paymentMethod != b.paymentMethod)
            return false;
    }
    return true;
}

bool isPosted(Connection& connection, const QString& period)
{
    try {
        return connection.hasRow(QStringLiteral("SELECT 1 FROM chargemonths WHERE period = ?1"), {period});
    } catch (const DatabaseError&) {
        return false;
    }
}

// A server whose owner has not yet connected with this version lacks the newer tables: said as
// what to do rather than as the server's words.
[[noreturn]] void rethrowMissingTables(Connection& connection, const DatabaseError& error)
{
    if (!error.connectionLost()) {
        const QStringList present = connection.engine().tableNames();
        for (const QString& table : {Schema::chargeMonthsTable(), Schema::movesTable(), Schema::paymentsTable()})
            if (!present.contains(table))
                throw DatabaseError(QStringLiteral("数据库里还没有月度收费的表：请管理员用新版本的 qitang-admin"
                                                   "（数据库的所有者）连接一次数据库，再使用月度收费。"));
    }
    throw error;
}

void setPeriod(ChargeSheet& sheet, int month, int settlementDay)
{
    sheet.month = month;
    sheet.settlementDay = settlementDay;
    sheet.periodFirstDay = RentPeriods::settlementDate(month - 1, settlementDay).addDays(1);
    sheet.periodLastDay = RentPeriods::settlementDate(month, settlementDay);
}

} // namespace

ChargeSheet compute(Connection& connection, int month, int settlementDay, const QStringList& chargeCaptions)
{
    ChargeSheet sheet;
    setPeriod(sheet, month, settlementDay);
    const QHash<BedNumber, BedFees> beds = bedFees(connection);
    const QHash<qint64, QString> departments = departmentNames(connection);
    QStringList captions;
    for (int i = 0; i < 4; ++i) {
        const QString caption = chargeCaptions.value(i).trimmed();
        captions << (caption.isEmpty() ? QStringLiteral("自定义费%1").arg(i + 1) : caption);
    }
    // Checked in and checked out "on or before the settlement date" by the day: before the day after.
    const QString dayAfter = dayText(sheet.periodLastDay.addDays(1));
    QSet<qint64> seen;
    const RentPeriods::MonthPeriod period(month, settlementDay);
    // The moves since the period began: those in it split a line, later ones tell the bed held.
    QHash<qint64, QList<BedMove>> moves;
    try {
        moves = BedMoves::datedAfter(connection, sheet.periodFirstDay.addDays(-1));
    } catch (const DatabaseError& error) {
        rethrowMissingTables(connection, error);
    }
    for (const QString& select : staySelects(connection)) {
        StatementRows rows(connection, select, {dayAfter});
        while (rows.next()) {
            const QDate checkIn = dayOf(rows.text(CheckIn));
            if (!checkIn.isValid() || !period.reachedBy(checkIn))
                continue;
            ChargeLine line = lineOf(rows, checkIn, sheet, period, beds, departments, captions);
            // A stay two check-outs name is one line.
            if (!seen.contains(line.residentId) || line.residentId == 0) {
                seen.insert(line.residentId);
                const auto moved = moves.constFind(line.residentId);
                if (moved == moves.constEnd() || line.residentId == 0)
                    sheet.lines.append(std::move(line));
                else
                    sheet.lines.append(movedLines(line, rows, checkIn, *moved, sheet, period, beds, captions));
            }
        }
    }
    sortLines(sheet.lines);
    return sheet;
}

std::optional<ChargeSheet> posted(Connection& connection, int month)
{
    const QString period = ChargeMonths::text(month);
    QVariantList head;
    try {
        head = connection.firstRow(
            QStringLiteral("SELECT settlementday, posted, operatorcode FROM chargemonths WHERE period = ?1"), {period});
    } catch (const DatabaseError& error) {
        rethrowMissingTables(connection, error);
    }
    if (head.isEmpty())
        return std::nullopt;
    ChargeSheet sheet;
    setPeriod(sheet, month, head[0].toInt());
    sheet.posted = true;
    sheet.postedAt = ValueConversion::parseDateTime(ValueConversion::toText(head[1]));
    sheet.postedBy = ValueConversion::toText(head[2]);
    StatementRows rows(connection,
                       QStringLiteral("SELECT %1 FROM chargelines WHERE period = ?1 ORDER BY %2")
                           .arg(kLineColumns, connection.rowKey()),
                       {period});
    while (rows.next()) {
        ChargeLine line = storedLine(rows);
        if (line.kind == ChargeLine::Kind::Adjustment)
            sheet.adjustments.append(std::move(line));
        else
            sheet.lines.append(std::move(line));
    }
    return sheet;
}

ChargeSheet load(Connection& connection, int month, int settlementDay, const QStringList& chargeCaptions)
{
    if (std::optional<ChargeSheet> sheet = posted(connection, month))
        return *sheet;
    return compute(connection, month, settlementDay, chargeCaptions);
}

void post(Connection& connection, ChargeSheet& sheet, const QString& operatorCode)
{
    const QString period = ChargeMonths::text(sheet.month);
    const QString postedAlready =
        QStringLiteral("%1的收费已经入账，不能重复入账！").arg(ChargeMonths::caption(sheet.month));
    if (sheet.posted)
        throw DatabaseError(postedAlready);
    // A period not yet ended is not final: a resident may still arrive or leave inside it.
    if (QDate::currentDate() < sheet.periodLastDay)
        throw DatabaseError(QStringLiteral("%1的收费期到 %2 才结束，结束以后才能入账。")
                                .arg(ChargeMonths::caption(sheet.month), dayText(sheet.periodLastDay)));
    if (const QStringList problems = sheet.problems(); !problems.isEmpty())
        throw DatabaseError(QStringLiteral("以下住户的金额无法计算，请先改正再入账：\n") +
                            problems.mid(0, 20).join(u'\n'));
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime postedAt =
        ValueConversion::naive(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    try {
        Transaction writes(connection);
        AllOrNothing together(connection);
        // Two clerks posting the month at once: the second waits here, then finds it posted.
        connection.lockKey(QStringLiteral("charge month ") + period);
        // Moves between beds check the posted months under this key.
        connection.lockKey(QStringLiteral("charge months"));
        if (connection.hasRow(QStringLiteral("SELECT 1 FROM chargemonths WHERE period = ?1"), {period}))
            throw DatabaseError(postedAlready);
        // What is posted is what the clerk saw: a register changed since (a rent, a back-dated
        // check-out) asks for the sheet to be looked at again.
        if (!sameLines(compute(connection, sheet.month, sheet.settlementDay), sheet))
            throw DatabaseError(QStringLiteral("计算以后住户登记有了变化，%1的收费表已经不同：请刷新，核对后再入账。")
                                    .arg(ChargeMonths::caption(sheet.month)));
        connection.run(QStringLiteral("INSERT INTO chargemonths(period, settlementday, posted, operatorcode,"
                                      " linecount, total) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
                       {period, sheet.settlementDay, dateTimeText(postedAt), operatorCode, sheet.lines.size(),
                        yuan(sheet.total())});
        const QStringList columns = writtenColumns();
        const qsizetype perStatement = rowsPerInsert(columns.size());
        for (qsizetype at = 0; at < sheet.lines.size(); at += perStatement) {
            const qsizetype count = std::min(perStatement, sheet.lines.size() - at);
            QVariantList values;
            values.reserve(count * columns.size());
            for (qsizetype i = at; i < at + count; ++i) {
                ChargeLine line = sheet.lines[i];
                line.posted = postedAt;
                line.operatorCode = operatorCode;
                values.append(lineValues(line, period));
            }
            connection.run(rowsInsert(QStringLiteral("chargelines"), columns, count), values);
        }
        writes.commit();
    } catch (const DatabaseError& error) {
        // Another copy of the program that posted first makes a file's write wait and then
        // fail, or the month's unique index refuse: said as what it is.
        if (!error.connectionLost() && error.message() != postedAlready && !connection.inTransaction() &&
            isPosted(connection, period))
            throw DatabaseError(postedAlready);
        throw;
    }
    for (ChargeLine& line : sheet.lines) {
        line.posted = postedAt;
        line.operatorCode = operatorCode;
    }
    sheet.posted = true;
    sheet.postedAt = postedAt;
    sheet.postedBy = operatorCode;
}

std::optional<QDate> chargedUntil(Connection& connection, qint64 residentId)
{
    return PostedRent::chargedUntil(connection, residentId);
}

ChargeLine addAdjustment(Connection& connection, int month, const ChargeLine& line, qint64 amount,
                         const QString& reason, const QString& operatorCode)
{
    if (reason.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("请填写调整的原因！"));
    const QString period = ChargeMonths::text(month);
    ChargeLine adjustment;
    adjustment.kind = ChargeLine::Kind::Adjustment;
    adjustment.residentId = line.residentId;
    adjustment.unit = line.unit;
    adjustment.department = line.department;
    adjustment.staffNumber = line.staffNumber;
    adjustment.name = line.name;
    adjustment.bed = line.bed;
    adjustment.account = line.account;
    adjustment.paymentMethod = line.paymentMethod;
    adjustment.total = amount;
    adjustment.reason = reason.trimmed();
    const QDateTime now = QDateTime::currentDateTime();
    adjustment.posted =
        ValueConversion::naive(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    adjustment.operatorCode = operatorCode;
    Transaction writes(connection);
    if (!connection.hasRow(QStringLiteral("SELECT 1 FROM chargemonths WHERE period = ?1"), {period}))
        throw DatabaseError(QStringLiteral("%1的收费还没有入账，不能调整。").arg(ChargeMonths::caption(month)));
    connection.run(rowsInsert(QStringLiteral("chargelines"), writtenColumns(), 1), lineValues(adjustment, period));
    writes.commit();
    return adjustment;
}

} // namespace ChargeSheets
