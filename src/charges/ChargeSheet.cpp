/*
 * Totals and groups one month's charge sheet, and converts month numbers counted as year × 12 +
 * month − 1. groupedRows walks the lines, then the adjustments, into units and departments kept in
 * first-seen order. It then emits each line followed by department, unit and grand subtotals,
 * summed with ChargeSums::add.
 */
#include "charges/ChargeSheet.h"

#include <QHash>
#include <QRegularExpression>

qint64 ChargeSheet::total() const
{
    qint64 sum = 0;
    // Adjustments count too, so a negative adjustment lowers the total.
    for (const ChargeLine& line : lines)
        sum += line.total;
    for (const ChargeLine& line : adjustments)
        sum += line.total;
    return sum;
}

QStringList ChargeSheet::problems() const
{
    QStringList found;
    // Only charge lines are checked, not adjustments; each entry reads "name（bed）：problem".
    for (const ChargeLine& line : lines)
        if (!line.problem.isEmpty())
            found << QStringLiteral("%1（%2）：%3").arg(line.name, line.bed, line.problem);
    return found;
}

void ChargeSums::add(const ChargeLine& line)
{
    ++lines;
    rent += line.rent;
    for (size_t i = 0; i < charges.size(); ++i)
        charges[i] += line.charges[i];
    for (size_t i = 0; i < sharedFees.size(); ++i)
        sharedFees[i] += line.sharedFees[i];
    total += line.total;
}

QList<ChargeSheetRow> groupedRows(const ChargeSheet& sheet)
{
    // Adjustments go with their resident's unit and department, after its lines.
    struct Department {
        QString name;
        QList<const ChargeLine*> lines;
    };
    struct Unit {
        QString name;
        QList<Department> departments;
    };
    QList<Unit> units;
    // Maps a unit's name to its index in units, so units keep the order of their first line.
    // Departments within a unit are found by a linear search.
    QHash<QString, qsizetype> unitAt;
    const auto place = [&](const ChargeLine& line) {
        qsizetype u = unitAt.value(line.unit, -1);
        if (u < 0) {
            u = units.size();
            unitAt.insert(line.unit, u);
            units.append({line.unit, {}});
        }
        QList<Department>& departments = units[u].departments;
        auto found = std::find_if(departments.begin(), departments.end(),
                                  [&](const Department& d) { return d.name == line.department; });
        if (found == departments.end()) {
            departments.append({line.department, {}});
            found = departments.end() - 1;
        }
        // These are pointers into sheet.lines and sheet.adjustments, so the rows stay valid only
        // while the sheet is alive and its lists are unchanged.
        found->lines << &line;
    };
    for (const ChargeLine& line : sheet.lines)
        place(line);
    for (const ChargeLine& line : sheet.adjustments)
        place(line);

    QList<ChargeSheetRow> rows;
    rows.reserve(sheet.lines.size() + sheet.adjustments.size() + 2 * units.size() + 1);
    ChargeSums all;
    for (const Unit& unit : std::as_const(units)) {
        ChargeSums unitSums;
        for (const Department& department : unit.departments) {
            ChargeSums departmentSums;
            for (const ChargeLine* line : department.lines) {
                rows.append({ChargeSheetRow::Kind::Line, line, unit.name, department.name, {}});
                departmentSums.add(*line);
                unitSums.add(*line);
                all.add(*line);
            }
            rows.append(
                {ChargeSheetRow::Kind::DepartmentSubtotal, nullptr, unit.name, department.name, departmentSums});
        }
        rows.append({ChargeSheetRow::Kind::UnitSubtotal, nullptr, unit.name, QString(), unitSums});
    }
    rows.append({ChargeSheetRow::Kind::GrandTotal, nullptr, QString(), QString(), all});
    return rows;
}

namespace ChargeMonths {

QString text(int month)
{
    // For example, 2026 × 12 + 11 = 24323 reads "2026-12", with the month padded to two digits.
    return QStringLiteral("%1-%2")
        .arg(month / 12, 4, 10, QLatin1Char('0'))
        .arg(month % 12 + 1, 2, 10, QLatin1Char('0'));
}

std::optional<int> parse(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(R"(^(\d{4})-(\d{1,2})$)"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    // Years before 1900 and months outside 1 to 12 are refused. A one-digit month such as "2026-7"
    // is accepted.
    if (year < 1900 || month < 1 || month > 12)
        return std::nullopt;
    return year * 12 + month - 1;
}

QString caption(int month)
{
    // Not padded, so month 7 reads "2026年7月".
    return QStringLiteral("%1年%2月").arg(month / 12).arg(month % 12 + 1);
}

} // namespace ChargeMonths
