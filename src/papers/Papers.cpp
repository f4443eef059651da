/*
 * Turns the current row of a query into the row structures that the papers are built from. It adds
 * the configured charge captions, operator, office and settlement day, plus today's date. Each
 * preview builds its paper and hands it to the installed paper preview, with the paper's title and
 * a suggested PDF file name made from a name and a date. For the settlement slip, stayRentOf runs
 * a second query on the same connection to find the check-in row the check-out ended. The previews
 * do nothing when hasCurrentRow is false; enableWhileBrowsingARow keeps a control in step with the
 * query's signals.
 */
#include "papers/Papers.h"

#include "data/dataset/Dataset.h"
#include "data/dataset/Field.h"
#include "data/engine/SqlQuote.h"
#include "data/engine/ValueConversion.h"
#include "papers/PaperPreview.h"
#include "support/FunctionCodes.h"
#include "support/Settlement.h"
#include "support/SharedValues.h"

#include <QWidget>

namespace Papers {

namespace {

QString text(Dataset& rows, const char* name)
{
    return rows.fieldByName(QString::fromLatin1(name)).asString();
}

QDateTime date(Dataset& rows, const char* name)
{
    return rows.fieldByName(QString::fromLatin1(name)).asDateTime();
}

QStringList chargeCaptions()
{
    // The captions of configured fields 1 to 4, in the order of the charges read from
    // fields1–fields4 or zdy1–zdy4.
    QStringList captions;
    for (int i = 1; i <= 4; ++i)
        captions << Shared().fieldCaption(i);
    return captions;
}

QString fileDate(const QDateTime& value)
{
    // An invalid date gives an empty text, so the file name then has nothing between its last
    // underscore and ".pdf".
    return value.isValid() ? value.date().toString(QStringLiteral("yyyyMMdd")) : QString();
}

// A column compared with a text, a null counting as empty; a text compared as it stands, so that
// the column's index answers.
QString textIs(const char* column, const QString& value)
{
    const QString name = QString::fromLatin1(column);
    if (value.isEmpty())
        return QStringLiteral("iif(isnull(%1),'',%1)=''").arg(name);
    return name + u'=' + quoted(value);
}

// The query has a row to print: a listed one, or one being entered.
bool hasCurrentRow(Dataset& rows)
{
    if (!rows.active())
        return false;
    // A row being inserted counts even when the query has no other rows; otherwise there must be
    // rows and a valid record number.
    return rows.state() == DatasetState::Insert || (!rows.isEmpty() && rows.recNo() >= 0);
}

void showSlip(QWidget* parent, const CheckOutRow& row, const StayRent& stay)
{
    const Paper paper = settlementSlip(settlementFactsOf(row, stay));
    paperPreview().show(parent,
                        {paper.title, QStringLiteral("退房结算单_%1_%2.pdf").arg(row.xm, fileDate(row.tfrq)), {paper}});
}

QString dateLiteral(const QDate& day)
{
    // Gives a date literal at midnight in the form #yyyy-MM-dd 00:00:00#. stayRentOf uses one for
    // the day and one for the day after, so any check-in time on that day matches.
    return u'#' + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00#");
}

} // namespace

CheckOutRow checkOutRowOf(Dataset& rows)
{
    CheckOutRow row;
    row.xm = text(rows, "xm");
    row.fwcode = text(rows, "fwcode");
    row.cph = text(rows, "cph");
    row.flxz = text(rows, "flxz");
    row.dw = text(rows, "dw");
    row.yhzh = text(rows, "yhzh");
    row.bm = text(rows, "bm");
    row.memo1 = text(rows, "memo1");
    row.rzrq = date(rows, "rzrq");
    row.tfrq = date(rows, "tfrq");
    row.zj = text(rows, "zj");
    row.charges = {text(rows, "fields1"), text(rows, "fields2"), text(rows, "fields3"), text(rows, "fields4")};
    row.yj = text(rows, "yj");
    // qf is read only when the query has that column; otherwise it keeps its default.
    if (rows.hasField(QStringLiteral("qf")))
        row.qf = text(rows, "qf");
    row.hj = text(rows, "hj");
    row.jsdh = text(rows, "jsdh");
    return row;
}

CheckInRow checkInRowOf(Dataset& rows)
{
    CheckInRow row;
    row.fwcode = text(rows, "fwcode");
    row.dw = text(rows, "dw");
    row.xm = text(rows, "xm");
    row.cph = text(rows, "cph");
    row.sfzh = text(rows, "sfzh");
    row.hj = text(rows, "hj");
    row.xb = text(rows, "xb");
    row.yhzh = text(rows, "yhzh");
    row.xl = text(rows, "xl");
    row.lxdh = text(rows, "lxdh");
    row.zw = text(rows, "zw");
    row.yjqk = text(rows, "yjqk");
    row.flxz = text(rows, "flxz");
    row.memo1 = text(rows, "memo1");
    row.grqkbz = text(rows, "grqkbz");
    row.csrq = date(rows, "csrq");
    row.rzrq = date(rows, "rzrq");
    row.mzrq = date(rows, "mzrq");
    row.yj = text(rows, "yj");
    row.zj = text(rows, "zj");
    row.charges = {text(rows, "zdy1"), text(rows, "zdy2"), text(rows, "zdy3"), text(rows, "zdy4")};

    const Field department = rows.fieldByName(QStringLiteral("bm_id"));
    // The department's name is looked up in baseinfo by its flag and id; it stays empty when bm_id
    // is null or no row matches.
    if (!department.isNull()) {
        Dataset lookup(rows.connection(), QStringLiteral("paperDepartment"));
        lookup.setSql(QStringLiteral("select name from baseinfo where flag=") + flagText(FlagKind::Department) +
                      QStringLiteral(" and id=") + QString::number(department.asInteger()));
        lookup.open();
        if (!lookup.isEmpty())
            row.department = lookup.fieldByName(QStringLiteral("name")).asString();
    }
    return row;
}

StayRent stayRentOf(Connection& connection, const CheckOutRow& row)
{
    // Without a check-in date no row can be matched, and the stay has neither value.
    if (!row.rzrq.isValid())
        return {};
    const QDate day = row.rzrq.date();
    Dataset lookup(connection, QStringLiteral("paperMonthlyRent"));
    lookup.setSql(QStringLiteral("select zj, mzrq from client_into where ") + textIs("xm", row.xm) +
                  QStringLiteral(" and ") + textIs("fwcode", row.fwcode) + QStringLiteral(" and rzrq>=") +
                  dateLiteral(day) + QStringLiteral(" and rzrq<") + dateLiteral(day.addDays(1)));
    lookup.open();
    StayRent stay;
    for (lookup.first(); !lookup.eof(); lookup.next()) {
        const QString found = lookup.fieldByName(QStringLiteral("zj")).asString();
        const QDate freeRentEnd = lookup.fieldByName(QStringLiteral("mzrq")).asDateTime().date();
        // Two stays that do not agree: no working rather than a wrong one.
        if (stay.monthlyRent &&
            (Settlement::cents(*stay.monthlyRent) != Settlement::cents(found) || stay.freeRentEnd != freeRentEnd))
            return {};
        stay = {found, freeRentEnd};
    }
    return stay;
}

SettlementFacts settlementFactsOf(const CheckOutRow& row, const StayRent& stay)
{
    // Aggregate initialisation: the order must follow SettlementFacts' members.
    return {row,
            stay,
            Shared().settlementDay,
            chargeCaptions(),
            Shared().operatorName,
            QDate::currentDate(),
            Shared().officeName};
}

void previewSettlementSlip(QWidget* parent, Dataset& checkOuts)
{
    if (!hasCurrentRow(checkOuts))
        return;
    const CheckOutRow row = checkOutRowOf(checkOuts);
    // This overload looks up the stay itself; the one below uses the stay it is given.
    showSlip(parent, row, stayRentOf(checkOuts.connection(), row));
}

void previewSettlementSlip(QWidget* parent, Dataset& checkOuts, const StayRent& stay)
{
    if (hasCurrentRow(checkOuts))
        showSlip(parent, checkOutRowOf(checkOuts), stay);
}

void enableWhileBrowsingARow(QWidget* control, Dataset& rows)
{
    // rows is captured by reference, so the dataset must outlive the connections. These
    // connections use control as context and end when the control is destroyed.
    const auto update = [control, &rows] {
        // Stricter than hasCurrentRow: a row being inserted or edited disables the control.
        control->setEnabled(rows.active() && rows.state() == DatasetState::Browse && !rows.isEmpty() &&
                            rows.recNo() >= 0);
    };
    QObject::connect(&rows, &Dataset::reset, control, update);
    QObject::connect(&rows, &Dataset::stateChanged, control, update);
    QObject::connect(&rows, &Dataset::currentChanged, control, update);
    QObject::connect(&rows, &Dataset::rowInserted, control, update);
    QObject::connect(&rows, &Dataset::rowRemoved, control, update);
    // Runs once at once, so the control starts in the right state before any signal arrives.
    update();
}

void previewRegistrationCard(QWidget* parent, Dataset& checkIns)
{
    if (!hasCurrentRow(checkIns))
        return;
    const CheckInRow row = checkInRowOf(checkIns);
    const Paper paper =
        registrationCard({row, chargeCaptions(), Shared().operatorName, QDate::currentDate(), Shared().officeName});
    paperPreview().show(parent,
                        {paper.title, QStringLiteral("入住登记表_%1_%2.pdf").arg(row.xm, fileDate(row.rzrq)), {paper}});
}

void previewMoveSlip(QWidget* parent, MoveFacts facts)
{
    // facts arrives by value, and the configured values are filled in here whatever the caller
    // set.
    facts.chargeCaptions = chargeCaptions();
    facts.operatorName = Shared().operatorName;
    facts.printedOn = QDate::currentDate();
    facts.officeName = Shared().officeName;
    const Paper paper = moveSlip(facts);
    paperPreview().show(
        parent,
        {paper.title,
         QStringLiteral("调宿单_%1_%2.pdf").arg(facts.name, facts.moveDate.toString(QStringLiteral("yyyyMMdd"))),
         {paper}});
}

} // namespace Papers
