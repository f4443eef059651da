#include "premises/BatchBeds.h"

#include "data/DataModule.h"
#include "data/connection/Connection.h"
#include "data/connection/StatementRows.h"
#include "data/dataset/Transaction.h"
#include "data/engine/DatabaseError.h"
#include "data/sql/TextCompare.h"

#include <QSet>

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

// How many beds one statement writes or looks up: a batch of thousands takes a few dozen
// exchanges with a server, within the databases' limits on a statement's values.
constexpr qsizetype kBedsPerStatement = 200;

// "?first, ?first+1, ..." for count values.
QString placeholders(int first, qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?%1").arg(first + i);
    return marks.join(u',');
}

// The numbers (folded as the database compares codes) that are beds already, asked a part at a
// time.
QSet<QString> existingBeds(Connection& connection, const QStringList& numbers)
{
    QSet<QString> taken;
    for (qsizetype at = 0; at < numbers.size(); at += kBedsPerStatement) {
        const QStringList part = numbers.mid(at, kBedsPerStatement);
        QVariantList values;
        for (const QString& number : part)
            values << number;
        StatementRows rows(connection,
                           QStringLiteral("SELECT code FROM baseinfo WHERE flag = 4 AND code IN (%1)")
                               .arg(placeholders(1, part.size())),
                           values);
        while (rows.next())
            taken.insert(foldedAsDatabase(rows.text(0)));
    }
    return taken;
}

// One statement writing the beds of the numbers, their identifiers from `firstId` on.
void insertBeds(Connection& connection, const QStringList& numbers, qint64 firstId, const QVariantList& charged)
{
    const qsizetype perBed = 2 + charged.size();
    QStringList rows;
    QVariantList values;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        rows << QStringLiteral("(%1,4)").arg(placeholders(int(i * perBed + 1), perBed));
        values << firstId + i << numbers[i] << charged;
    }
    connection.run(QStringLiteral("INSERT INTO baseinfo(id, code, expand12, expand13, field1, field2, field3, field4,"
                                  " expand30, flag) VALUES ") +
                       rows.join(u','),
                   values);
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

BatchOutcome createBeds(Connection& connection, const QStringList& numbers, const BedCharges& charges)
{
    BatchOutcome outcome;
    if (numbers.isEmpty())
        return outcome;
    if (!connection.connected())
        throw DatabaseError(QStringLiteral("没有连接数据库"));

    const QString giveBack = QStringLiteral("DELETE FROM maxvalue WHERE tablename = 'baseinfo' AND id >= ?1");
    // The charges are the same for every bed of the batch; the identifier and number go first.
    QVariantList charged = {charges.deposit, charges.rent};
    for (const double custom : charges.custom)
        charged << custom;
    charged << charges.description;

    QStringList candidates; // numbers to create, in list order
    qsizetype checked = 0;  // numbers of the list sorted out so far
    qsizetype written = 0;  // candidates tried so far
    try {
        Transaction batch(connection);
        // Another clerk's beds of the same numbers wait until this batch is kept or undone.
        connection.lockKey(DataModule::codesKey(FlagKind::Bed));
        QSet<QString> seen;
        QStringList distinct;
        for (const QString& number : numbers) {
            const QString key = foldedAsDatabase(number);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            distinct << number;
        }
        const QSet<QString> taken = existingBeds(connection, distinct);
        seen.clear();
        for (; checked < numbers.size(); ++checked) {
            const QString& number = numbers[checked];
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
        if (candidates.isEmpty())
            return outcome;

        const qint64 firstId = DataModule::allocateIds(connection, QStringLiteral("baseinfo"), int(candidates.size()));
        qint64 nextId = firstId;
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
        for (; written < candidates.size();) {
            const QStringList part = candidates.mid(written, kBedsPerStatement);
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
        }
        // Beds that could not be written leave their identifiers unspent.
        if (nextId < firstId + candidates.size())
            connection.run(giveBack, {nextId});
        batch.commit();
    } catch (const DatabaseError& error) {
        // The run could not be kept as a whole: it is undone, and every bed of it is reported
        // as not written.
        QStringList lost = outcome.created;
        lost << candidates.mid(written) << numbers.mid(checked);
        for (const QString& number : std::as_const(lost))
            outcome.failed << BatchOutcome::Failure{number, error.reason()};
        outcome.created.clear();
    }
    return outcome;
}

QString batchSummary(const BatchOutcome& outcome)
{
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
