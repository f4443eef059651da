#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// A dormitory office as a user would find it after two years of work: three buildings of beds
// ("A101-1") with their deposits, rents and charges, the company's department tree, residents
// of ten units with plausible names and identity numbers that pass the check, every stay of the
// last two years and more with the settlement of each check-out, events, contacts and a second
// operator. Every value comes from a fixed seed and every date counts back from `today`, so the
// same day always gives the same office; the documentation's pictures are taken over it.
namespace DemoOffice {

// What a walk through the windows needs to know about the office it was given.
struct Facts {
    int beds = 0;
    int currentResidents = 0;
    int formerResidents = 0;
    // A bed nobody lives in with what it costs (deposit, monthly rent and the four charges),
    // and a newcomer to check into it (a male worker of the main unit).
    QString vacantBed;
    QStringList vacantBedAmounts;
    QString newcomerName;
    QString newcomerUnit;
    QString newcomerStaffNumber;
    QString newcomerIdentityNumber;
    QString newcomerPhone;
    // A current resident with every particular and both notes filled: the registration card.
    QString cardResidentBed;
    // A current resident who leaves today: the check-out and its settlement slip.
    QString leavingResidentBed;
    // 张伟 lives here now, and another 张伟 left during the month before this one.
    QString namesake;
    QDate namesakeCheckOut;
};

// Fills the folder's new database (ss.mdb, as createDatabaseFile leaves it) and writes the
// settings the office uses beside it: login_sd.ini (settlement on the 25th), fields.ini with the
// four charges' captions (both GBK) and the installation's regioncode.dat, whose names the
// identity numbers' regions come from. Throws
// std::runtime_error when a file cannot be written or read, DatabaseError when a row cannot.
Facts fill(const QString& folder, const QDate& today);

} // namespace DemoOffice
