#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Connection;
class WorkControl;

// The bed numbers of a list typed into the batch dialog, in their order and with repeats.
// Numbers are separated by commas (the full-width "，" too) or line breaks; blanks and control
// characters around a number are dropped and empty parts add nothing.
QStringList parseBedNumbers(const QString& list);

// What every bed of one batch receives besides its number.
struct BedCharges {
    double deposit = 0;              // expand12
    double rent = 0;                 // expand13
    double custom[4] = {0, 0, 0, 0}; // field1 .. field4
    QString description;             // expand30
};

// What a batch did with each number of its list.
struct BatchOutcome {
    struct Failure {
        QString number;
        QString reason;
    };
    QStringList created;
    QStringList existing; // already a bed: not created again
    QStringList repeated; // occurred earlier in the same list
    QList<Failure> failed;
    bool cancelled = false; // stopped before the end: nothing was created
};

// Creates one bed (baseinfo row of flag 4) per number, in list order and in one transaction.
// Each bed takes the next identifier of "baseinfo" from maxvalue: DataModule::allocateIds hands
// them out for the whole batch before it starts, so that other clerks' new records never wait
// for the batch; those of beds that could not be written are given back when nobody took later
// ones. A number that is already a bed, or that occurred earlier in the list, is skipped (bed
// numbers compare as the database compares codes, without regard to letter case); the check is
// repeated under the bed codes' lock. A bed that cannot be written is left out alone; the others
// are kept. Beds are looked up and written up to a thousand to a statement, so that a batch of
// thousands asks a server a few dozen times. With a control, the share written is reported in
// percent, and a stop asked for undoes the batch (cancelled).
BatchOutcome createBeds(Connection& connection, const QStringList& numbers, const BedCharges& charges,
                        WorkControl* control = nullptr);

// "铺位批量增加完毕！" followed by how many beds were created and which numbers were left out.
QString batchSummary(const BatchOutcome& outcome);
