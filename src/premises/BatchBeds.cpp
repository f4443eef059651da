#include "premises/BatchBeds.h"

#include "data/DataModule.h"
#include "data/connection/Connection.h"
#include "data/connection/RowInserts.h"
#include "data/dataset/Transaction.h"
#include "data/engine/DatabaseError.h"
#include "data/sql/TextCompare.h"
#include "support/LongWork.h"

#include <QSet>
#include <optional>

namespace {

bool isSeparator(QChar c)
{
    return c == u',' || c == u'，' || c == u'\n' || c == u'\r' || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

// Blanks, line breaks and other control characters count as space around a number.
bool isBlank(QChar c)
{
    return c.unicode() <= 0x20 || c.isSpace();
}

QString trimmedNumber(QStringView part)
{
    qsizetype begin = 0;
    qsizetype end = part.size();
    while (begin < end && isBlank(part[begin]))
        ++begin;
    while (end > begin && isBlank(part[end - 1]))
        --end;
    return part.mid(begin, end - begin).toString();
}

const QStringList kBedColumns = {QStringLiteral("id"),       QStringLiteral("code"),   QStringLiteral("expand12"),
                                 QStringLiteral("expand13"), QStringLiteral("field1"), QStringLiteral("field2"),
                                 QStringLiteral("field3"),   QStringLiteral("field4"), QStringLiteral("expand30")};

// One statement writing the beds of the numbers, their identifiers from `firstId` on.
void insertBeds(Connection& connection, const QStringList& numbers, qint64 firstId, const QVariantList& charged)
{
    QVariantList values;
    for (qsizetype i = 0; i < numbers.size(); ++i)
        values << firstId + i << numbers[i] << charged;
    connection.run(rowsInsert(QStringLiteral("baseinfo"), kBedColumns, numbers.size(), QStringLiteral(", flag"),
                              QStringLiteral(",4")),
                   values);
}

// The numbers of the list sorted out against the beds there are: each new one once, in list
// order, the others named in the outcome.
QStringList newNumbers(const QStringList& numbers, const QSet<QString>& taken, BatchOutcome& outcome)
{
    QStringList candidates;
    QSet<QString> seen;
    for (const QString& number : numbers) {
        const QString key = foldedAsDatabase(number);
        if (seen.contains(key)) {
            outcome.repeated << number;
            continue;
        }
        seen.insert(key);
        if (taken.contains(key))
            outcome.existing << number;
        else
            candidates << number;
    }
    return candidates;
}

QStringList distinctNumbers(const QStringList& numbers)
{
    QSet<QString> seen;
    QStringList distinct;
    for (const QString& number : numbers)
        if (const QString key = foldedAsDatabase(number); !seen.contains(key)) {
            seen.insert(key);
            distinct << number;
        }
    return distinct;
}

} // namespace

QStringList parseBedNumbers(const QString& list)
{
    QStringList numbers;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= list.size(); ++i) {
        if (i < list.size() && !isSeparator(list[i]))
            continue;
        const QString number = trimmedNumber(QStringView(list).mid(start, i - start));
        if (!number.isEmpty())
            numbers << number;
        start = i + 1;
    }
    return numbers;
}

BatchOutcome createBeds(Connection& connection, const QStringList& numbers, const BedCharges& charges,
                        WorkControl* control)
{
    BatchOutcome outcome;
    if (numbers.isEmpty())
        return outcome;
    if (!connection.connected())
        throw DatabaseError(QStringLiteral("没有连接数据库"));

    // The charges are the same for every bed of the batch; the identifier and number go first.
    QVariantList charged = {charges.deposit, charges.rent};
    for (const double custom : charges.custom)
        charged << custom;
    charged << charges.description;
    const auto stopped = [control] { return control && control->stopRequested(); };

    const QStringList distinct = distinctNumbers(numbers);
    QStringList candidates; // numbers to create, in list order
    qsizetype written = 0;  // candidates tried so far
    qint64 firstId = 0;
    qint64 allocated = 0;
    qint64 nextId = 0;
    try {
        // The identifiers are handed out before the batch, in a transaction of their own: other
        // clerks' new records never wait for the batch to end. Beds another clerk adds
        // meanwhile only leave some of them unspent.
        std::optional<Transaction> batch;
        for (int attempt = 1;; ++attempt) {
            BatchOutcome beforehand;
            allocated =
                newNumbers(numbers, DataModule::takenCodes(connection, FlagKind::Bed, distinct), beforehand).size();
            firstId =
                allocated > 0 ? DataModule::allocateIds(connection, QStringLiteral("baseinfo"), int(allocated)) : 0;
            nextId = firstId;
            batch.emplace(connection);
            // Another clerk's beds of the same numbers wait until this batch is kept or undone.
            connection.lockKey(DataModule::codesKey(FlagKind::Bed));
            outcome = {};
            candidates = newNumbers(numbers, DataModule::takenCodes(connection, FlagKind::Bed, distinct), outcome);
            if (candidates.size() <= allocated)
                break;
            // A bed of the list went (deleted or renumbered by another clerk) after the identifiers
            // were counted: counted again, so that no bed is written without one of its own.
            batch->rollback();
            batch.reset();
            if (allocated > 0)
                DataModule::giveBackIds(connection, QStringLiteral("baseinfo"), firstId, firstId + allocated - 1);
            allocated = 0;
            candidates.clear();
            if (attempt == 3)
                throw DatabaseError(QStringLiteral("其他操作员正在改动这些铺位，请稍后再增加"));
        }
        // Many beds in one statement; a part the database refuses is written again bed by bed,
        // so that only the refused beds are missing. A refused statement is undone alone (the
        // engines' own statement rollback, no savepoint of ours).
        const auto tryBed = [&](const QString& number) {
            try {
                insertBeds(connection, {number}, nextId, charged);
            } catch (const DatabaseError& error) {
                if (!connection.inTransaction())
                    throw; // the database gave up the whole transaction
                outcome.failed << BatchOutcome::Failure{number, error.reason()};
                return;
            }
            outcome.created << number;
            ++nextId;
        };
        const qsizetype perStatement = rowsPerInsert(kBedColumns.size());
        while (written < candidates.size() && !stopped()) {
            const QStringList part = candidates.mid(written, perStatement);
            try {
                insertBeds(connection, part, nextId, charged);
                outcome.created << part;
                nextId += part.size();
            } catch (const DatabaseError&) {
                if (!connection.inTransaction())
                    throw;
                for (const QString& number : part)
                    tryBed(number);
            }
            written += part.size();
            if (control)
                control->report(int(written * 100 / candidates.size()));
        }
        if (stopped()) {
            batch->rollback();
            outcome = {};
            outcome.cancelled = true;
            nextId = firstId;
        } else {
            batch->commit();
        }
    } catch (const DatabaseError& error) {
        // The run could not be kept as a whole: it is undone, and every bed of it is reported
        // as not written.
        const bool sortedOut = !candidates.isEmpty() || !outcome.existing.isEmpty() || !outcome.repeated.isEmpty();
        QStringList lost = sortedOut ? outcome.created + candidates.mid(written) : distinct;
        outcome.created.clear();
        outcome.failed.clear();
        for (const QString& number : std::as_const(lost))
            outcome.failed << BatchOutcome::Failure{number, error.reason()};
        nextId = firstId;
    }
    // Identifiers of beds that were not written go back, unless another clerk took later ones.
    if (allocated > 0 && nextId < firstId + allocated) {
        try {
            DataModule::giveBackIds(connection, QStringLiteral("baseinfo"), nextId, firstId + allocated - 1);
        } catch (const DatabaseError&) {
            // They stay unspent: identifiers need not follow one another.
        }
    }
    return outcome;
}

QString batchSummary(const BatchOutcome& outcome)
{
    if (outcome.cancelled)
        return QStringLiteral("批量增加已取消，没有增加铺位。");
    QString text = QStringLiteral("铺位批量增加完毕！\n共增加铺位 %1 个。").arg(outcome.created.size());
    const QString separator = QStringLiteral("、");
    if (!outcome.existing.isEmpty())
        text += QStringLiteral("\n已经存在，未再增加：") + outcome.existing.join(separator);
    if (!outcome.repeated.isEmpty())
        text += QStringLiteral("\n在列表中重复，已略过：") + outcome.repeated.join(separator);
    for (const BatchOutcome::Failure& failure : outcome.failed)
        text += QStringLiteral("\n未能增加 %1：%2").arg(failure.number, failure.reason.trimmed());
    return text;
}
