#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>

class Connection;
class Dataset;
class SqliteStatement;
struct sqlite3;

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
    // Reads the first row of the bound statement; false when it has none or cannot be read.
    bool readStay(SqliteStatement& statement, Stay& stay);
    void prepare();
    void forgetAll() { m_stays.clear(); }

    Connection& m_connection;
    QPointer<Dataset> m_checkOuts;
    sqlite3* m_preparedOn = nullptr;
    std::unique_ptr<SqliteStatement> m_exact;
    std::unique_ptr<SqliteStatement> m_inBed;
    QHash<int, Stay> m_stays;
};
