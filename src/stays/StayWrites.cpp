#include "stays/StayWrites.h"

#include "data/connection/Connection.h"
#include "data/dataset/Dataset.h"
#include "data/dataset/Transaction.h"
#include "data/engine/DatabaseError.h"
#include "data/sql/TextCompare.h"
#include "stays/ResidentStatements.h"

#include <QDateTime>

namespace StayWrites {

void saveResident(Connection& connection, Dataset& residents)
{
    const QString bed = residents.fieldByName(QStringLiteral("fwcode")).asString().trimmed();

    // The check-in and its bed's mark stand together or not at all; the bed is marked first so
    // that a refused mark leaves the check-in unposted and still being entered. A refused commit
    // leaves it as typed, still being entered, to be saved again.
    Transaction writes(connection);
    ResidentStatements::lockBed(connection, bed);
    if (residents.state() == DatasetState::Insert)
        ResidentStatements::setBedMark(connection, bed, true);
    else
        // An edit marks its bed again as its current residents say: the resident may have been
        // checked out by another clerk since the list was read, the last one on the bed.
        ResidentStatements::markBedByResidents(connection, bed);
    residents.post();
    writes.commitPosted(residents);
}

bool recordCheckOut(Connection& connection, Dataset& checkOut, qint64 residentId, const QString& bedNumber,
                    const std::function<void(const QString& slipNumber)>& alongside)
{
    // The end of the stay, the freeing of the bed and the check-out record stand together or
    // not at all.
    Transaction writes(connection);
    // As a move does: the resident first, then the bed. A resident moved since the window was
    // opened is not checked out of the bed they left.
    ResidentStatements::lockResident(connection, residentId);
    const QString bed = bedNumber.trimmed();
    const QVariant current =
        connection.firstValue(QStringLiteral("SELECT fwcode FROM client_into WHERE id = ?1"), {residentId});
    if (current.isValid() && foldedAsDatabase(current.toString().trimmed()) != foldedAsDatabase(bed))
        throw DatabaseError(QStringLiteral("该住户已调宿到 %1，这次退房没有保存：请关闭退房窗口，重新办理退房。")
                                .arg(current.toString().trimmed()));
    ResidentStatements::lockBed(connection, bed);
    if (!ResidentStatements::endStay(connection, residentId)) {
        writes.rollback();
        return false;
    }
    if (!ResidentStatements::bedHeldByOther(connection, bed, residentId))
        ResidentStatements::setBedMark(connection, bed, false);
    // The slip's number is given here, inside the transaction, and kept with the check-out so
    // that a reprint shows the same one.
    if (const QDateTime recorded = checkOut.fieldByName(QStringLiteral("tfrq")).asDateTime(); recorded.isValid())
        checkOut.fieldByName(QStringLiteral("jsdh"))
            .setAsString(ResidentStatements::nextSlipNumber(connection, recorded.date()));
    if (alongside)
        alongside(checkOut.fieldByName(QStringLiteral("jsdh")).asString());
    checkOut.post();
    // A refused commit records nothing: the same check-out waits again to be confirmed, instead
    // of the shared query showing a row that is not in the database.
    writes.commitPosted(checkOut);
    return true;
}

} // namespace StayWrites
