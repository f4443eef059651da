#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The texts of one printed paper, gathered from a row before anything is painted: what the
// renderer lays out and what tests read without painting.
namespace Papers {

struct PaperField {
    QString label;
    QString value;
};

// One line of the amounts table: the item, how its amount came about (may be empty) and the
// amount, "0.00".
struct AmountLine {
    QString item;
    QString working;
    QString amount;
};

// A table that runs over as many pages as it needs (a month's charge sheet): the captions repeat
// at the top of every page, each page ends with the operator and its number.
struct TableRow {
    QStringList cells;
    bool bold = false;   // a subtotal or the total
    bool shaded = false; // a line set apart from the others
};

struct PaperTable {
    QStringList captions;
    QList<qreal> widths;      // the columns' shares of the page's width
    QList<bool> rightAligned; // amounts and counts
    QList<TableRow> rows;
};

struct PaperTotal {
    QString label;   // "合计（应收）" or "合计（应退）"
    QString figures; // the amount without sign, "¥0.00"
    QString capital; // the same in Chinese capital figures, "人民币…"
};

struct Paper {
    QString heading; // the organisation's name, or the program's when none is set
    QString title;   // 退房结算单, 入住登记表
    QString number;  // the settlement slip's number; empty when it has none
    // What the number is called on the paper.
    QString numberLabel = QStringLiteral("结算单号");
    QList<PaperField> particulars;
    QList<AmountLine> amounts;
    QString workingHeader; // the caption of the amounts' middle column
    QString amountHeader = QStringLiteral("金额（元）");
    std::optional<PaperTotal> total;
    QString footnote;        // under the amounts table
    QList<PaperField> notes; // longer texts, each in a box of its own
    QString operatorName;
    QString printedOn; // "yyyy-MM-dd"
    QStringList signatures;
    QString subtitle;                // a table's line under the title (its period)
    std::optional<PaperTable> table; // printed on landscape pages in place of the slip's parts
};

// The head of a paper: the organisation's name, the program's while none is set.
QString headingOf(const QString& officeName);

// The columns of one check-out row (tf1), amounts as stored.
struct CheckOutRow {
    QString xm, fwcode, cph, flxz, dw, yhzh, bm, memo1;
    QDateTime rzrq, tfrq;
    QString zj;
    QStringList charges; // fields1..fields4
    QString yj;          // deposit paid back, negative
    QString qf;          // the months owed that the total includes
    QString hj;          // total
    QString jsdh;        // the slip's number, given when the check-out was recorded
};

// What the rent's working needs of the stay a check-out ended.
struct StayRent {
    std::optional<QString> monthlyRent; // the check-in row's standard monthly rent, when known
    QDate freeRentEnd;                  // the end of its rent-free period; invalid: none known
};

struct SettlementFacts {
    CheckOutRow row;
    StayRent stay;
    QString settlementDay;      // as configured
    QStringList chargeCaptions; // the four custom charges, as SharedValues::fieldCaption names them
    QString operatorName;
    QDate printedOn;
    QString officeName; // as configured; empty for the program's name
};

// The columns of one check-in row (client_into), with the department's name.
struct CheckInRow {
    QString fwcode, dw, xm, cph, sfzh, hj, xb, yhzh, xl, lxdh, zw, department, yjqk, flxz, memo1, grqkbz;
    QDateTime csrq, rzrq, mzrq;
    QString yj, zj;
    QStringList charges; // zdy1..zdy4
};

struct CheckInFacts {
    CheckInRow row;
    QStringList chargeCaptions;
    QString operatorName;
    QDate printedOn;
    QString officeName; // as configured; empty for the program's name
};

// A move of a resident between beds, for 调宿单.
struct MoveFacts {
    QString name, staffNumber, unit, department;
    QString fromBed, toBed;
    QDate moveDate;
    QString oldRent, newRent;
    QStringList oldCharges, newCharges; // the four custom charges before and after
    QStringList chargeCaptions;
    QString operatorName;
    QDate printedOn;
    QString officeName; // as configured; empty for the program's name
};

// 调宿单: the resident, both beds and the day, the rent and charges before and after (the new
// charges are due from the period after the move's), and the signatures.
Paper moveSlip(const MoveFacts& facts);

// 退房结算单: the resident, the dates, the rent with its working when the stored rent is what
// the settlement computes from the row's check-out day, the monthly rent and the settlement
// day (the amount alone when it was typed or corrected), the charges, the deposit paid back,
// the total in figures and in capital figures, to be received or paid back.
Paper settlementSlip(const SettlementFacts& facts);

// 入住登记表: the resident's particulars as the register shows them, the amounts, the notes.
Paper registrationCard(const CheckInFacts& facts);

// The working of the rent due, e.g. "标准月租 300.00 × 15/30 天 = 150.00" or
// "标准月租 300.00 整月 = 300.00"; empty when the stored rent is not what the settlement
// computes (typed by hand or corrected later) or a value it needs is missing.
// Rent counts from the later of the check-in and the end of free rent.
QString rentWorking(const QDateTime& checkIn, const QDateTime& checkOut, const StayRent& stay,
                    const QString& settlementDay, const QString& storedRent);

// An amount text as "0.00"; the text itself when it is no amount, "0.00" when empty.
QString money(const QString& amount);

} // namespace Papers
