#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class Connection;

// The figures of the occupancy overview as of one day, computed by SQL aggregates over the
// database. A resident is current while the check-in row's yes/no column istrue holds a yes
// (any non-zero value, as isStoredTrue reads it); a bed is occupied while its mark expand10
// holds a yes. Dates are the stored texts "yyyy-MM-dd hh:mm:ss", compared as texts.
//
// As of today (or a later day) the bed figures are the beds' marks, and the marks that
// disagree with the current residents are counted. As of an earlier day the marks say nothing
// (they only hold the present), so a bed counts as occupied when a resident lived in it that
// day; nothing is then counted as inconsistent.
//
// Who lived here on a day: current residents who had checked in by its end, and residents
// who had checked in by then and checked out after it (their check-out rows keep the dates,
// the unit and the department's name). The monthly rent and the deposit of residents who
// left are not kept, so rent roll and deposits count the current residents checked in by
// that day.

struct NamedCount {
    QString name;
    qint64 count = 0;
    friend bool operator==(const NamedCount&, const NamedCount&) = default;
};

struct MonthMovement {
    QDate month; // the first day of the month
    qint64 checkIns = 0;
    qint64 checkOuts = 0;
    friend bool operator==(const MonthMovement&, const MonthMovement&) = default;
};

struct MonthAmount {
    QDate month; // the first day of the month
    double amount = 0;
};

struct OverviewFigures {
    QDate asOf;
    bool fromMarks = true; // bed figures from the marks (today), else from who lived there

    qint64 totalBeds = 0;
    qint64 occupiedBeds = 0;
    qint64 vacantBeds = 0;
    qint64 markedWithoutResident = 0;  // marked occupied, no current resident on it
    qint64 residentsOnUnmarkedBed = 0; // current residents whose bed is not marked occupied

    qint64 residents = 0;
    QList<NamedCount> byUnit;       // every unit, largest first
    QList<NamedCount> byDepartment; // every top-level department, largest first

    QList<MonthMovement> movement;         // the 24 months up to the day's month, oldest first
    std::optional<double> averageStayDays; // of those who left in the 12 months up to the day
    qint64 leaversInYear = 0;

    double monthlyRent = 0;          // standard monthly rent of the current residents
    std::array<double, 4> charges{}; // the four custom charges
    double rentRoll() const { return monthlyRent + charges[0] + charges[1] + charges[2] + charges[3]; }
    qint64 depositsHeld = 0; // current residents whose deposit status is "交"
    double depositAmount = 0;
    QList<MonthAmount> settlements; // sum of the settlements per month, 12 months, oldest first
};

namespace OverviewNames {
inline const QString noUnit = QStringLiteral("（未填单位）");
inline const QString noDepartment = QStringLiteral("（未填部门）");
inline const QString others = QStringLiteral("其他");
} // namespace OverviewNames

// Every figure as of the end of `asOf`; `today` decides whether the beds' marks apply.
// Throws DatabaseError when a statement fails.
OverviewFigures computeOverview(Connection& connection, const QDate& asOf, const QDate& today);

// The first `shown` entries, the rest summed up as one entry "其他" (left out when empty).
QList<NamedCount> topWithOthers(const QList<NamedCount>& counts, int shown);

// The lists behind the clickable figures, as SQLite statements with their column captions.
struct OverviewList {
    QString title;
    QStringList captions;
    QString sql;
};
namespace OverviewLists {
// Beds without a resident: not marked (today), or nobody lived in them that day.
OverviewList vacantBeds(const QDate& asOf, bool fromMarks);
// Beds marked occupied on which no current resident lives.
OverviewList markedWithoutResident();
// Current residents whose bed is not marked occupied or does not exist.
OverviewList residentsOnUnmarkedBed();
} // namespace OverviewLists
