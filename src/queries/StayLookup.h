#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class Connection;
class Dataset;

// The check-in a check-out row belongs to, found among all check-ins (never in whatever a shared
// query holds): the one with the row's name, bed number and check-in day, or, when there is
// none (no check-in day, or another one), the latest stay under that name in that bed; never
// one by the name alone. Rows are looked up as they are asked for (the rows on screen, or every
// row of an export), each once until the check-out rows change.
class StayLookup : public QObject {
    Q_OBJECT
public:
    // What the check-out browse shows of the stay.
    enum class Detail { Education, Sex, HouseholdPlace };

    StayLookup(Connection& connection, Dataset& checkOuts);
    ~StayLookup() override;

    // The detail of the stay of the check-out row at that index; null when no check-in matches.
    QVariant value(int row, Detail detail);

private:
    struct Stay {
        QVariant education;
        QVariant sex;
        QVariant householdPlace;
    };

    Stay find(int row);
    // Reads the first row of the select; false when it has none or cannot be read.
    bool readStay(const QString& sql, const QVariantList& values, Stay& stay);
    void forgetAll() { m_stays.clear(); }

    Connection& m_connection;
    QPointer<Dataset> m_checkOuts;
    QHash<int, Stay> m_stays;
};
