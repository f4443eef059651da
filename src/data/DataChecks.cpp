/*
 * Helpers for the windows' input checks and dataset handling. Each check shows one message and
 * returns false, numbers are accepted by one pattern, and date parts are padded to fixed widths.
 */
#include "data/DataChecks.h"

#include "data/dataset/Dataset.h"
#include "support/MessageService.h"

#include <QRegularExpression>

bool checkNotEmpty(const QString& value, const QString& label)
{
    if (!value.trimmed().isEmpty())
        return true;
    showInfo(label + QStringLiteral("不能为空！"));
    return false;
}

bool checkAllNotEmpty(const QStringList& values, const QStringList& labels)
{
    // Stops at the first empty value, so only one message appears. A value without a label is
    // reported under an empty label.
    for (int i = 0; i < values.size(); ++i)
        if (!checkNotEmpty(values[i], i < labels.size() ? labels[i] : QString()))
            return false;
    return true;
}

bool parseNumeric(const QString& text, double* value)
{
    // ' +1.5e3 ', '.5' and '5.' pass, while '1,000' and a blank-only text fail. Empty text counts
    // as 0.
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    const QString t = text.isEmpty() ? QStringLiteral("0") : text;
    if (!number.match(t).hasMatch())
        return false;
    bool ok = false;
    const double parsed = t.trimmed().toDouble(&ok);
    if (value)
        *value = parsed;
    return ok;
}

bool checkNumeric(const QString& text)
{
    if (parseNumeric(text, nullptr))
        return true;
    showInfo(QStringLiteral("输入不正确，请输入数值型！"));
    return false;
}

double numericValue(const QString& text)
{
    double value = 0;
    return parseNumeric(text, &value) ? value : 0;
}

void reopenQuery(Dataset& query)
{
    query.close();
    query.open();
}

void postQuery(Dataset& query)
{
    query.post();
}

void postAndReopen(Dataset& query)
{
    query.post();
    query.close();
    query.open();
}

QString padDateParts(int partKind, const QString& text, bool wholeDate)
{
    // A two-digit year gets 20 before it, and a one-digit month or day gets a leading zero, so '9'
    // becomes '09'. A whole date needs exactly three '-' parts and comes back without separators;
    // any other text is returned unchanged.
    auto year = [](const QString& y) { return y.size() == 2 ? QStringLiteral("20") + y : y; };
    auto monthOrDay = [](const QString& p) { return p.size() == 1 ? QStringLiteral("0") + p : p; };
    if (wholeDate) {
        const QStringList parts = text.split('-');
        if (parts.size() != 3)
            return text;
        return year(parts[0]) + monthOrDay(parts[1]) + monthOrDay(parts[2]);
    }
    if (partKind == 0)
        return year(text);
    if (partKind == 1)
        return monthOrDay(text);
    return text;
}
