#include "premises/BatchBeds.h"

#include "data/DataModule.h"
#include "data/connection/Connection.h"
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

    const QString isBed = QStringLiteral("SELECT 1 FROM baseinfo WHERE flag = 4 AND code = ?1 LIMIT 1");
    const QString insert = QStringLiteral("INSERT INTO baseinfo(id, code, expand12, expand13, field1, field2, field3,"
                                          " field4, expand30, flag) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 4)");
    const QString giveBack = QStringLiteral("DELETE FROM maxvalue WHERE tablename = 'baseinfo' AND id >= ?1");
    // The charges are the same for every bed of the batch; the identifier and number go first.
    QVariantList values = {QVariant(), QVariant(), charges.deposit, charges.rent};
    for (const double custom : charges.custom)
        values << custom;
    values << charges.description;

    QStringList candidates; // numbers to create, in list order
    qsizetype checked = 0;  // numbers of the list sorted out so far
    qsizetype written = 0;  // candidates tried so far
    try {
        Transaction batch(connection);
        // Another clerk's beds of the same numbers wait until this batch is kept or undone.
        connection.lockKey(DataModule::codesKey(FlagKind::Bed));
        QSet<QString> seen;
        for (; checked < numbers.size(); ++checked) {
            const QString& number = numbers[checked];
            const QString key = foldedAsDatabase(number);
            if (seen.contains(key)) {
                outcome.repeated << number;
                continue;
            }
            seen.insert(key);
            if (connection.hasRow(isBed, {number}))
                outcome.existing << number;
            else
                candidates << number;
        }
        if (candidates.isEmpty())
            return outcome;

        const qint64 firstId = DataModule::allocateIds(connection, QStringLiteral("baseinfo"), int(candidates.size()));
        qint64 nextId = firstId;
        for (; written < candidates.size(); ++written) {
            const QString& number = candidates[written];
            try {
                Transaction bed(connection);
                values[0] = nextId;
                values[1] = number;
                connection.run(insert, values);
                bed.commit();
            } catch (const DatabaseError& error) {
                if (!connection.inTransaction())
                    throw; // the database gave up the whole transaction
                outcome.failed << BatchOutcome::Failure{number, error.reason()};
                continue;
            }
            outcome.created << number;
            ++nextId;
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
