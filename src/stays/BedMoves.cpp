/*
 * Records bed moves and reads them back for the rent. move checks the request, takes its locks,
 * reads the current check-in row, rewrites its bed, rent and charges, sets both beds' marks and
 * inserts a moves row, committing only as its last step. ofResident and datedAfter read moves rows
 * through moveOf in kMoveColumns order, and termsOn and rentPieces use those lists to find the
 * terms held on a day and to split one period's rent between beds.
 */
#include "stays/BedMoves.h"

#include "data/connection/Connection.h"
#include "data/connection/RowInserts.h"
#include "data/connection/StatementRows.h"
#include "data/dataset/Transaction.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/ValueConversion.h"
#include "data/sql/TextCompare.h"
#include "stays/PostedRent.h"
#include "stays/ResidentStatements.h"
#include "support/RentPeriods.h"
#include "support/Settlement.h"

namespace BedMoves {

namespace {

// This order is shared by the insert in move (moveValues) and by the indices in moveOf, so
// changing one means changing both.
const QString kMoveColumns =
    QStringLiteral("clientid, movedate, fromcode, tocode, oldzj, newzj, oldzdy1, oldzdy2, oldzdy3, oldzdy4,"
                   " newzdy1, newzdy2, newzdy3, newzdy4, operatorcode, moved");

QString dayText(QDate day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString dateTimeText(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QDate dayOf(const QVariant& value)
{
    return ValueConversion::parseDateTime(ValueConversion::toText(value)).date();
}

// An amount as stored: null for an empty text.
QVariant storedAmount(const QString& text)
{
    const QString trimmed = text.trimmed();
    // For example "  12.5 " is stored as 12.5, and an empty or blank text as null.
    return trimmed.isEmpty() ? QVariant() : QVariant(trimmed.toDouble());
}

BedMove moveOf(const StatementRows& rows)
{
    BedMove move;
    move.residentId = rows.integer(0);
    // The indices follow kMoveColumns: 0 clientid, 1 movedate, 2 and 3 the beds, 4 and 5 the
    // rents, 6 to 9 the old charges, 10 to 13 the new ones, 14 operatorcode and 15 moved.
    move.date = ValueConversion::parseDateTime(rows.text(1)).date();
    move.before.bed = rows.text(2);
    move.after.bed = rows.text(3);
    move.before.rent = rows.text(4);
    move.after.rent = rows.text(5);
    for (int i = 0; i < 4; ++i) {
        move.before.charges[size_t(i)] = rows.text(6 + i);
        move.after.charges[size_t(i)] = rows.text(10 + i);
    }
    move.operatorCode = rows.text(14);
    move.recorded = ValueConversion::parseDateTime(rows.text(15));
    return move;
}

void checkAmounts(const Request& request)
{
    // The requested amounts are checked before any transaction or lock, so a typing mistake is
    // refused without touching the database.
    if (!Settlement::isAmount(request.rent))
        throw DatabaseError(QStringLiteral("新的标准月租“%1”不是数字，没有调宿。").arg(request.rent));
    for (int i = 0; i < 4; ++i)
        if (!Settlement::isAmount(request.charges[size_t(i)]))
            throw DatabaseError(QStringLiteral("新的第%1项自定义费用“%2”不是数字，没有调宿。")
                                    .arg(i + 1)
                                    .arg(request.charges[size_t(i)]));
}

} // namespace

BedMove move(Connection& connection, const Request& request)
{
    const QString toBed = request.toBed.trimmed();
    if (toBed.isEmpty())
        throw DatabaseError(QStringLiteral("请选择新的铺位！"));
    if (!request.date.isValid())
        throw DatabaseError(QStringLiteral("调宿日期不是日期，没有调宿。"));
    // Only a later day is refused, so a move dated today is accepted.
    if (request.date > QDate::currentDate())
        throw DatabaseError(QStringLiteral("调宿日期不能晚于今天！"));
    checkAmounts(request);

    // Everything from here up to commit is one transaction, and each refusal below is thrown
    // before commit is reached.
    Transaction writes(connection);
    // On a file, the write lock first: a second program waits for it rather than failing later.
    if (!connection.onServer())
        connection.engine().lockForWriting(QStringLiteral("moves"));
    // Two clerks moving the same resident at once: the second waits, then reads the first's bed.
    ResidentStatements::lockResident(connection, request.residentId);
    // A month being posted meanwhile: the move waits and then sees it.
    connection.lockKey(QStringLiteral("charge months"));
    const QVariantList row = connection.firstRow(
        QStringLiteral("SELECT istrue, fwcode, rzrq, zj, zdy1, zdy2, zdy3, zdy4 FROM client_into WHERE id = ?1"),
        {request.residentId});
    const QString notCurrent = QStringLiteral("该住户已不在住（可能已经办理了退房），没有调宿。");
    // The row is empty when there is no such check-in, and row[0] is istrue.
    if (row.isEmpty() || !row[0].toBool())
        throw DatabaseError(notCurrent);
    BedMove move;
    move.residentId = request.residentId;
    move.date = request.date;
    move.before.bed = ValueConversion::toText(row[1]).trimmed();
    move.before.rent = ValueConversion::toText(row[3]);
    for (int i = 0; i < 4; ++i)
        move.before.charges[size_t(i)] = ValueConversion::toText(row[4 + i]);
    // The new terms start as the requested rent and charges, trimmed; the bed number is replaced
    // further down by the register's own spelling.
    move.after = {toBed, request.rent.trimmed(), request.charges};
    for (QString& charge : move.after.charges)
        charge = charge.trimmed();
    move.operatorCode = request.operatorCode;
    // The old terms are kept with the move and charged for its period's days: a value the
    // register holds that is no number is put right first.
    if (!Settlement::isAmount(move.before.rent))
        throw DatabaseError(
            QStringLiteral("该住户现在的标准月租“%1”不是数字，请先在人员管理中改正，再调宿。").arg(move.before.rent));
    for (const QString& charge : move.before.charges)
        if (!Settlement::isAmount(charge))
            throw DatabaseError(
                QStringLiteral("该住户现在的自定义费用“%1”不是数字，请先在人员管理中改正，再调宿。").arg(charge));

    // The folded forms are compared, so two spellings the database treats as equal count as the
    // same bed.
    if (foldedAsDatabase(move.before.bed) == foldedAsDatabase(toBed))
        throw DatabaseError(QStringLiteral("新铺位就是该住户现在的铺位 %1，没有调宿。").arg(move.before.bed));
    const QDate checkIn = dayOf(row[2]);
    // When the stored check-in date does not parse, this check is skipped.
    if (checkIn.isValid() && request.date < checkIn)
        throw DatabaseError(QStringLiteral("调宿日期不能早于入住日期 %1！").arg(dayText(checkIn)));
    const QDate lastMove = dayOf(connection.firstValue(
        QStringLiteral("SELECT max(movedate) FROM moves WHERE clientid = ?1"), {request.residentId}));
    // Only a day earlier than the last move is refused, so a second move on the same day is
    // allowed.
    if (lastMove.isValid() && request.date < lastMove)
        throw DatabaseError(QStringLiteral("调宿日期不能早于该住户上一次调宿的日期 %1！").arg(dayText(lastMove)));
    // A posted month charged its rent at the old bed's: the move comes after it.
    if (const std::optional<QDate> charged = PostedRent::chargedUntil(connection, request.residentId);
        charged && request.date < *charged)
        throw DatabaseError(
            QStringLiteral("该住户到 %1 的房租已经按月入账，调宿日期不能早于这一天。").arg(dayText(*charged)));
    // Only the bed number is taken from the register; the rent and charges remain the ones the
    // clerk gave.
    const std::optional<BedTerms> target = standardTerms(connection, toBed);
    if (!target)
        throw DatabaseError(QStringLiteral("铺位编号“%1”不存在，没有调宿。").arg(toBed));
    // The number as the bed register writes it.
    move.after.bed = target->bed.trimmed();

    // Both beds' marks are set as the last of the check-ins, check-outs and moves on them saw.
    // In one order for every clerk, so that two moves between the same beds never wait on each other.
    QStringList beds{move.before.bed, move.after.bed};
    // For example, if one clerk moves a resident from 101 to 102 while another moves someone from
    // 102 to 101, both lock 101 first and then 102, so one waits for the other instead of each
    // holding a bed the other needs.
    std::sort(beds.begin(), beds.end(),
              [](const QString& a, const QString& b) { return foldedAsDatabase(a) < foldedAsDatabase(b); });
    for (const QString& bed : beds)
        ResidentStatements::lockBed(connection, bed);
    // Someone checked in there since the clerk looked: asked again rather than doubled up.
    if (!request.intoOccupied && ResidentStatements::bedHeldByOther(connection, move.after.bed, request.residentId))
        throw DatabaseError(QStringLiteral("铺位 %1 已有人住，没有调宿。").arg(move.after.bed));
    // The values bind as ?1 bed, ?2 rent, ?3 to ?6 charges and ?7 the resident.
    QVariantList values{move.after.bed, storedAmount(move.after.rent)};
    for (const QString& charge : move.after.charges)
        values << storedAmount(charge);
    values << request.residentId;
    // run gives the number of rows changed; zero means the check-in stopped being current, and the
    // move is refused with the same message as at the start.
    if (connection.run(QStringLiteral("UPDATE client_into SET fwcode = ?1, zj = ?2, zdy1 = ?3, zdy2 = ?4, zdy3 = ?5,"
                                      " zdy4 = ?6 WHERE id = ?7 AND istrue <> 0"),
                       values) == 0)
        throw DatabaseError(notCurrent);
    // The old bed's mark is worked out from who still lives there, while the new bed is simply
    // marked occupied.
    ResidentStatements::markBedByResidents(connection, move.before.bed);
    ResidentStatements::setBedMark(connection, move.after.bed, true);

    const QDateTime now = QDateTime::currentDateTime();
    // Milliseconds are dropped so the returned value matches the seconds-only text written to
    // moved.
    move.recorded =
        ValueConversion::naive(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    QVariantList moveValues{request.residentId,
                            dateTimeText(ValueConversion::naive(request.date)),
                            move.before.bed,
                            move.after.bed,
                            storedAmount(move.before.rent),
                            storedAmount(move.after.rent)};
    for (const QString& charge : move.before.charges)
        moveValues << storedAmount(charge);
    for (const QString& charge : move.after.charges)
        moveValues << storedAmount(charge);
    moveValues << move.operatorCode << dateTimeText(move.recorded);
    // A one-row insert whose column names are split from kMoveColumns, so moveValues must hold 16
    // values in that order.
    connection.run(rowsInsert(QStringLiteral("moves"), kMoveColumns.split(QStringLiteral(", ")), 1), moveValues);
    writes.commit();
    return move;
}

std::optional<BedTerms> standardTerms(Connection& connection, const QString& bed)
{
    // Only the first matching row is read; the bed number is trimmed before it is bound.
    StatementRows rows(connection,
                       QStringLiteral("SELECT code, expand13, field1, field2, field3, field4 FROM baseinfo"
                                      " WHERE flag = 4 AND code = ?1"),
                       {bed.trimmed()});
    if (!rows.next())
        return std::nullopt;
    // The bed number, expand13 as the rent and field1 to field4 as the four charges.
    BedTerms terms{rows.text(0), rows.text(1), {}};
    for (int i = 0; i < 4; ++i)
        terms.charges[size_t(i)] = rows.text(2 + i);
    return terms;
}

QList<BedMove> ofResident(Connection& connection, qint64 residentId)
{
    QList<BedMove> moves;
    StatementRows rows(connection,
                       QStringLiteral("SELECT %1 FROM moves WHERE clientid = ?1 ORDER BY movedate, %2")
                           .arg(kMoveColumns, connection.rowKey()),
                       {residentId});
    while (rows.next())
        moves.append(moveOf(rows));
    return moves;
}

QHash<qint64, QList<BedMove>> datedAfter(Connection& connection, QDate day)
{
    QHash<qint64, QList<BedMove>> moves;
    StatementRows rows(connection,
                       QStringLiteral("SELECT %1 FROM moves WHERE movedate >= ?1 ORDER BY clientid, movedate, %2")
                           .arg(kMoveColumns, connection.rowKey()),
                       {dayText(day.addDays(1))});
    while (rows.next()) {
        BedMove move = moveOf(rows);
        // Rows are sorted by clientid and movedate, so each resident's list comes out in date
        // order.
        moves[move.residentId].append(std::move(move));
    }
    return moves;
}

BedTerms termsOn(const QList<BedMove>& moves, QDate day, const BedTerms& current)
{
    // For example, with moves on the 5th and the 20th, day 10 gives the 20th move's before terms
    // and day 25 gives current. A move dated on the day itself is not after it, so it is skipped.
    for (const BedMove& move : moves)
        if (move.date > day)
            return move.before;
    return current;
}

QList<RentPiece> rentPieces(const QList<BedMove>& moves, QDate chargeableStart, QDate end, int settlementDay,
                            const BedTerms& current, bool onSheet)
{
    const int period = RentPeriods::periodOf(end, settlementDay);
    QList<const BedMove*> inPeriod;
    QList<QDate> dates;
    for (const BedMove& move : moves)
        if (move.date <= end && RentPeriods::periodOf(move.date, settlementDay) == period) {
            inPeriod << &move;
            dates << move.date;
        }
    const QList<int> days = RentPeriods::rentDaysSplit(chargeableStart, end, dates, settlementDay, onSheet);
    QList<RentPiece> pieces;
    for (qsizetype i = 0; i < days.size(); ++i) {
        RentPiece piece;
        piece.days = days[i];
        // Piece i before the last takes the before terms of the i-th move. The piece after the
        // last move takes the terms held at end through termsOn rather than current, since moves
        // after end change current. With one move on the 12th and two day counts, piece 0 has the
        // old terms and movedOut the 12th, and piece 1 the later terms and movedIn the 12th.
        piece.terms = i < inPeriod.size() ? inPeriod[i]->before : termsOn(moves, end, current);
        if (i > 0)
            piece.movedIn = inPeriod[i - 1]->date;
        if (i < inPeriod.size())
            piece.movedOut = inPeriod[i]->date;
        pieces << piece;
    }
    return pieces;
}

} // namespace BedMoves
