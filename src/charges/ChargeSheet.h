#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <optional>

// One month's charge sheet (月度收费): a line per resident on it, with the rent for the days of
// the month's period and the monthly charges, as the office deducts them from wages. Amounts are
// in cents.
struct ChargeLine {
    enum class Kind { Charge, Adjustment };
    Kind kind = Kind::Charge;
    qint64 residentId = 0; // client_into.id
    QString unit;
    QString department;
    QString staffNumber;
    QString name;
    QString bed;
    QString account;
    int days = 0;                       // days of rent, 0..30
    qint64 rent = 0;                    // the rent for those days
    std::array<qint64, 4> charges{};    // the four custom charges
    std::array<qint64, 2> sharedFees{}; // 开水器公摊电费, 外用冷水公摊水费
    qint64 total = 0;                   // everything above; an adjustment's amount
    // Why a line has fewer than 30 days ("2026-11-26 入住", "2026-12-05 免租期满"), or an
    // adjustment's reason.
    QString reason;
    // An amount of the resident's or the bed's that is no number: the sheet cannot be posted.
    QString problem;
    QDateTime posted; // when a posted line or adjustment was written
    QString operatorCode;
    // How the resident pays: 工资代扣 (deducted from wages, empty too) or 现金, whose posted
    // lines stay owed until paid.
    QString paymentMethod;
};

struct ChargeSheet {
    int month = 0; // RentPeriods::monthNumber
    int settlementDay = 0;
    QDate periodFirstDay;
    QDate periodLastDay;
    bool posted = false;
    QDateTime postedAt;
    QString postedBy;
    QList<ChargeLine> lines;       // by unit, department, staff number and name
    QList<ChargeLine> adjustments; // a posted month's corrections, in the order made

    qint64 total() const;
    // The lines whose amounts are no number, which keep the sheet from being posted.
    QStringList problems() const;
};

// The sums of a group of lines.
struct ChargeSums {
    int lines = 0;
    qint64 rent = 0;
    std::array<qint64, 4> charges{};
    std::array<qint64, 2> sharedFees{};
    qint64 total = 0;

    void add(const ChargeLine& line);
};

// The sheet as it is shown, printed and exported: the lines and adjustments by unit, then
// department, each department followed by its subtotal and each unit by its own, the grand
// total last.
struct ChargeSheetRow {
    enum class Kind { Line, DepartmentSubtotal, UnitSubtotal, GrandTotal };
    Kind kind = Kind::Line;
    const ChargeLine* line = nullptr; // for Kind::Line (a charge or an adjustment)
    QString unit;
    QString department;
    ChargeSums sums; // for the subtotals and the total
};
QList<ChargeSheetRow> groupedRows(const ChargeSheet& sheet);

namespace ChargeMonths {

// "2026-12" for a month number, and back; empty for a text that is no month.
QString text(int month);
std::optional<int> parse(const QString& text);
// "2026年12月".
QString caption(int month);

} // namespace ChargeMonths
