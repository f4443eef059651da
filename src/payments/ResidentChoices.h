#pragma once

#include <QList>
#include <QString>

class Connection;

// The residents the payment window offers, checked in or checked out: those who owe first, as
// the list of arrears orders them, with what they owe, then the others, those still checked in
// first, by name.
struct ResidentChoice {
    qint64 id = 0;
    QString name;        // xm
    QString staffNumber; // cph
    QString bed;         // fwcode
    QString unit;        // dw
    bool current = false;
    qint64 owed = 0; // cents
};

namespace ResidentChoices {

// Every resident, read with a few statements whatever their number.
QList<ResidentChoice> read(Connection& connection);

// Whether the typed text (blanks around it ignored, letters in any case) is part of the
// resident's name, staff number or bed; an empty text matches everyone.
bool matches(const ResidentChoice& choice, const QString& typed);

} // namespace ResidentChoices
