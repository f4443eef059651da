#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <optional>

class Connection;

// A resident's bed, monthly rent and four custom charges (yuan, as decimal texts).
struct BedTerms {
    QString bed;
    QString rent;
    std::array<QString, 4> charges;
};

// One move of a resident between beds (调宿): the stay goes on under its check-in row, on
// another bed with its own rent and charges.
struct BedMove {
    qint64 residentId = 0;
    QDate date; // the move day: its rent is the old bed's
    BedTerms before;
    BedTerms after;
    QString operatorCode;
    QDateTime recorded;
};

// A part of a period's rent held on one bed.
struct RentPiece {
    BedTerms terms;
    int days = 0;
    QDate movedIn;  // invalid for the bed held at the period's start
    QDate movedOut; // invalid for the bed held at its end
};

namespace BedMoves {

// What the clerk asks for: the resident, the bed and the day, the rent and charges on the new bed.
struct Request {
    qint64 residentId = 0;
    QString toBed;
    QDate date;
    QString rent;
    std::array<QString, 4> charges;
    QString operatorCode;
    // The clerk agreed to share a bed someone holds; otherwise an occupied bed is refused.
    bool intoOccupied = false;
};

// Moves a current resident to another bed in one transaction: the check-in row takes the new
// bed, rent and charges (the deposit and the stay stay as they are), the old bed is marked free
// unless someone else lives there, the new one occupied, and the move is recorded. Refused with
// a DatabaseError saying why, and nothing written, when the resident is no longer current, the
// bed does not exist or is the resident's own, the day is before the check-in, before an
// earlier move, inside a posted month or after today, or an amount is no number.
BedMove move(Connection& connection, const Request& request);

// The bed's standard rent and charges, as the bed register holds them; std::nullopt when there
// is no bed of that number.
std::optional<BedTerms> standardTerms(Connection& connection, const QString& bed);

// The resident's moves, in order.
QList<BedMove> ofResident(Connection& connection, qint64 residentId);
// Every resident's moves dated after the day, in order, by resident.
QHash<qint64, QList<BedMove>> datedAfter(Connection& connection, QDate day);

// The terms in force at the end of the day: those before the first of the moves (in order)
// dated after it, else the current ones.
BedTerms termsOn(const QList<BedMove>& moves, QDate day, const BedTerms& current);

// The rent of the period ending on `end` (a settlement date or a check-out) in pieces, one for
// each bed held in it: the days split at the moves of the period (RentPeriods::rentDaysSplit)
// and each with the bed's terms. One piece when the resident did not move in the period.
// `onSheet`: `end` is the settlement date of the month whose sheet charges them.
QList<RentPiece> rentPieces(const QList<BedMove>& moves, QDate chargeableStart, QDate end, int settlementDay,
                            const BedTerms& current, bool onSheet = false);

} // namespace BedMoves
