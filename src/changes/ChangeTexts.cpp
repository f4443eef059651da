/*
 * Turns the stored parts of one record of a change into the texts 操作记录 shows: category and action
 * captions, column captions, the changed columns with readable old and new values, a one-line
 * summary and the row's main value. A write's detail is a JSON object from column name to a
 * two-element array of before and after. changedColumns walks the schema's columns against it,
 * shownCaption names each column and valueText formats each value. Tables are lowered before
 * helpers that compare them exactly, while categoryOf compares without case.
 */
#include "changes/ChangeTexts.h"

#include "data/engine/ValueConversion.h"
#include "data/schema/Schema.h"
#include "support/FunctionCodes.h"
#include "support/SharedValues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace ChangeTexts {

namespace {

const QString kBaseinfo = QStringLiteral("baseinfo");
const QString kResidents = QStringLiteral("client_into");
const QString kCheckOuts = QStringLiteral("tf1");

// True for either of the two charge tables, without regard to case.
bool isChargeTable(const QString& table)
{
    return table.compare(Schema::chargeMonthsTable(), Qt::CaseInsensitive) == 0 ||
           table.compare(Schema::chargeLinesTable(), Qt::CaseInsensitive) == 0;
}

// Plain C strings keep the tables below literal; the column is compared as Latin-1 and the caption
// is read as UTF-8.
struct Caption {
    const char* column;
    const char* caption;
};

// The captions of the columns each window shows, by table (and baseinfo's kind of row). The
// custom charges' come from the settings (chargeIndex).
QList<Caption> captionsOf(const QString& table, int flag)
{
    // The table is matched exactly, so it must already be lower case. A column absent from these
    // lists that is not a custom charge gets no caption, and in baseinfo it is then left out of
    // inserts and deletes.
    if (table == kResidents)
        return {{"id", "编号"},         {"istrue", "有效"},
                {"fwcode", "铺位编号"}, {"xm", "姓名"},
                {"cph", "工号"},        {"dw", "单位"},
                {"bm_id", "部门"},      {"xb", "性别"},
                {"hj", "户籍"},         {"xl", "学历"},
                {"zw", "职务"},         {"sfzh", "身份证号"},
                {"lxdh", "联系电话"},   {"yhzh", "账号"},
                {"rzrq", "入住日期"},   {"mzrq", "免租截止日期"},
                {"csrq", "出生日期"},   {"yjqk", "押金情况"},
                {"yj", "押金"},         {"zj", "标准月租"},
                {"flxz", "分类性质"},   {"memo1", "住宿期间情况"},
                {"grqkbz", "个人情况"}, {"fkfs", "付款方式"}};
    if (table == kCheckOuts)
        return {{"xm", "姓名"},
                {"fwcode", "铺位编号"},
                {"cph", "厂牌号"},
                {"flxz", "分类性质"},
                {"dw", "单位"},
                {"yhzh", "账号"},
                {"bm", "部门"},
                {"rzrq", "入住日期"},
                {"tfrq", "退房日期"},
                {"zj", "房租"},
                {"yj", "押金"},
                {"hj", "合计金额"},
                {"memo1", "住宿期间情况"},
                {"jsdh", "结算单号"},
                {"qf", "以前欠费"}};
    if (table == Schema::chargeMonthsTable())
        return {{"period", "月份"},         {"settlementday", "结算日"}, {"posted", "入账时间"},
                {"operatorcode", "操作员"}, {"linecount", "行数"},       {"total", "合计"}};
    if (table == Schema::chargeLinesTable())
        return {{"period", "月份"},
                {"kind", "类别"},
                {"clientid", "住户编号"},
                {"dw", "单位"},
                {"bm", "部门"},
                {"cph", "工号"},
                {"xm", "姓名"},
                {"fwcode", "铺位编号"},
                {"yhzh", "账号"},
                {"days", "天数"},
                {"zj", "房租"},
                {"field5", "开水器公摊电费"},
                {"field6", "外用冷水公摊水费"},
                {"hj", "合计"},
                {"reason", "说明"},
                {"posted", "入账时间"},
                {"operatorcode", "操作员"},
                {"fkfs", "付款方式"}};
    if (table == Schema::movesTable())
        return {{"clientid", "住户编号"}, {"movedate", "调宿日期"}, {"fromcode", "原铺位"},     {"tocode", "新铺位"},
                {"oldzj", "原标准月租"},  {"newzj", "新标准月租"},  {"operatorcode", "操作员"}, {"moved", "登记时间"}};
    if (table == Schema::paymentsTable())
        return {{"clientid", "住户编号"},   {"paydate", "收款日期"}, {"amount", "金额"},      {"receipt", "收据号"},
                {"operatorcode", "操作员"}, {"memo", "说明"},        {"recorded", "登记时间"}};
    // Any other table has no captions, so its columns show under their own names.
    if (table != kBaseinfo)
        return {};
    switch (flag) {
    case toInt(FlagKind::Bed):
        return {{"id", "编号"},
                {"code", "铺位编号"},
                {"expand10", "已入住"},
                {"expand12", "押金"},
                {"expand13", "标准月租"},
                {"field5", "开水器公摊电费"},
                {"field6", "外用冷水公摊水费"},
                {"expand30", "详细说明"}};
    case toInt(FlagKind::Department):
        return {
            {"id", "编号"}, {"code", "部门编号"}, {"name", "部门名称"}, {"expand1", "级别"}, {"main_tree", "上级部门"}};
    case toInt(FlagKind::Operator):
        return {{"id", "编号"},      {"code", "操作员编号"}, {"name", "姓名"},
                {"expand1", "密码"}, {"expand2", "角色"},    {"expand3", "状态"}};
    case toInt(FlagKind::Event):
        return {{"id", "编号"},         {"code", "事件标题"},     {"expand9", "发生日期"},
                {"expand11", "已完成"}, {"expand20", "事件内容"}, {"expand30", "处理方法"}};
    case toInt(FlagKind::Contact):
        return {{"id", "编号"},          {"name", "名称"},        {"expand2", "联系人"},   {"expand3", "联系电话"},
                {"expand4", "联系地址"}, {"expand9", "登记时间"}, {"expand20", "详细说明"}};
    // A baseinfo row of an unknown kind has a caption only for its identifier.
    default: return {{"id", "编号"}};
    }
}

// 1 to 4 for a custom charge's column (a bed's field1, a resident's zdy1, a check-out's
// fields1), else 0.
int chargeIndex(const QString& table, int flag, const QString& column)
{
    // Static, so the pattern is compiled once. The prefix must fit the table: field3 of a bed
    // gives 3, field3 of a resident gives 0 because residents use zdy, and fields2 of a check-out
    // or charge line gives 2.
    static const QRegularExpression charge(QStringLiteral("^(field|zdy|fields)([1-4])$"));
    const QRegularExpressionMatch match = charge.match(column);
    if (!match.hasMatch())
        return 0;
    const QString prefix = match.captured(1);
    const bool ofTable = (table == kBaseinfo && flag == toInt(FlagKind::Bed) && prefix == u"field") ||
                         (table == kResidents && prefix == u"zdy") ||
                         ((table == kCheckOuts || table == Schema::chargeLinesTable()) && prefix == u"fields");
    return ofTable ? match.captured(2).toInt() : 0;
}

// The columns whose value is a department's identifier.
bool namesDepartment(const QString& table, int flag, const QString& column)
{
    // Only these two columns are looked up in Names; a department's own id column stays a number.
    return (table == kResidents && column == u"bm_id") ||
           (table == kBaseinfo && flag == toInt(FlagKind::Department) && column == u"main_tree");
}

QString valueText(const QString& table, int flag, const TableColumn& column, const QJsonValue& value,
                  const Names& names)
{
    // Null, or missing because the pair has fewer than two elements, shows as empty text, which
    // summary prints as （空） for updates.
    if (value.isNull() || value.isUndefined())
        return {};
    const QString type = column.declaredType.toUpper();
    // JSON numbers are doubles. A BOOLEAN column gives 是 for nonzero and 否 for zero, a department
    // column gives its name when Names knows it, and anything else gives numberText of the number.
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (type.startsWith(QLatin1String("BOOLEAN")))
            return number != 0 ? QStringLiteral("是") : QStringLiteral("否");
        if (namesDepartment(table, flag, column.name)) {
            const QString name = names.departments.value(qint64(number));
            if (!name.isEmpty())
                return name;
        }
        return ValueConversion::numberText(number);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    // A string keeps its text; anything else, such as an object or array, is written as JSON
    // wrapped in an outer array.
    QString text = value.isString() ? value.toString() : QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson());
    if (type.startsWith(QLatin1String("DATETIME"))) {
        // The server writes "2026-12-14T09:30:00", a file "2026-12-14 09:30:00".
        const QDateTime moment = ValueConversion::parseDateTime(QString(text).replace(u'T', u' '));
        if (moment.isValid())
            return ValueConversion::toText(moment);
    }
    return text;
}

// The caption a window shows the column under; empty where none does.
QString shownCaption(const QString& table, int flag, const QString& column)
{
    // Custom charges are named from the shared settings by index before the fixed lists are
    // searched. A bed's field5 and field6 fall through to captionsOf because the pattern stops at
    // 4.
    if (const int charge = chargeIndex(table, flag, column))
        return Shared().fieldCaption(charge);
    // A move's custom charges before and after: 原… and 新….
    static const QRegularExpression moveCharge(QStringLiteral("^(old|new)zdy([1-4])$"));
    // oldzdy2 in the moves table becomes 原 followed by the caption of charge 2.
    if (const QRegularExpressionMatch match = moveCharge.match(column);
        match.hasMatch() && table.compare(Schema::movesTable(), Qt::CaseInsensitive) == 0)
        return (match.captured(1) == u"old" ? QStringLiteral("原") : QStringLiteral("新")) +
               Shared().fieldCaption(match.captured(2).toInt());
    // The column is matched without case here, while captionsOf matched the table exactly.
    for (const Caption& caption : captionsOf(table, flag))
        if (column.compare(QLatin1String(caption.column), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(caption.caption);
    return {};
}

// Left out of the list's line: 记录 and 类别 show them.
bool identifies(const QString& column)
{
    // Compared exactly, so only the lower-case names are left out.
    return column == u"id" || column == u"flag";
}

} // namespace

// A fixed order with All first; each category that caption names appears once.
QList<Category> categories()
{
    return {Category::All,      Category::Beds,     Category::Residents, Category::CheckOuts, Category::Departments,
            Category::Events,   Category::Contacts, Category::Operators, Category::Charges,   Category::Moves,
            Category::Payments, Category::Settings, Category::Import,    Category::Restore};
}

QString caption(Category category)
{
    switch (category) {
    case Category::All: return QStringLiteral("全部");
    case Category::Beds: return QStringLiteral("铺位");
    case Category::Residents: return QStringLiteral("人员/入住");
    case Category::CheckOuts: return QStringLiteral("退房");
    case Category::Departments: return QStringLiteral("部门");
    case Category::Events: return QStringLiteral("事件记录");
    case Category::Contacts: return QStringLiteral("联系表");
    case Category::Operators: return QStringLiteral("操作员");
    case Category::Charges: return QStringLiteral("月度收费");
    case Category::Moves: return QStringLiteral("调宿");
    case Category::Payments: return QStringLiteral("收款");
    case Category::Settings: return QStringLiteral("系统设置");
    case Category::Import: return QStringLiteral("导入");
    case Category::Restore: return QStringLiteral("恢复");
    }
    return {};
}

// The table decides first, without regard to case. Only a row with no known table falls through to
// its kind, so an event's category comes from SETTINGS, IMPORT or RESTORE. An unknown baseinfo
// flag or an unknown kind gives All.
Category categoryOf(const QString& table, int flag, const QString& kind)
{
    if (table.compare(kResidents, Qt::CaseInsensitive) == 0)
        return Category::Residents;
    if (table.compare(kCheckOuts, Qt::CaseInsensitive) == 0)
        return Category::CheckOuts;
    if (isChargeTable(table))
        return Category::Charges;
    if (table.compare(Schema::movesTable(), Qt::CaseInsensitive) == 0)
        return Category::Moves;
    if (table.compare(Schema::paymentsTable(), Qt::CaseInsensitive) == 0)
        return Category::Payments;
    if (table.compare(kBaseinfo, Qt::CaseInsensitive) == 0) {
        switch (flag) {
        case toInt(FlagKind::Bed): return Category::Beds;
        case toInt(FlagKind::Department): return Category::Departments;
        case toInt(FlagKind::Event): return Category::Events;
        case toInt(FlagKind::Contact): return Category::Contacts;
        case toInt(FlagKind::Operator): return Category::Operators;
        default: return Category::All;
        }
    }
    const QString event = kind.toUpper();
    if (event == u"SETTINGS")
        return Category::Settings;
    if (event == u"IMPORT")
        return Category::Import;
    if (event == u"RESTORE")
        return Category::Restore;
    return Category::All;
}

// An unknown kind is returned exactly as stored, not raised.
QString actionCaption(const QString& kind)
{
    const QString stored = kind.toUpper();
    if (stored == u"INSERT")
        return QStringLiteral("新增");
    if (stored == u"UPDATE")
        return QStringLiteral("修改");
    if (stored == u"DELETE")
        return QStringLiteral("删除");
    if (stored == u"SETTINGS")
        return QStringLiteral("设置");
    if (stored == u"IMPORT")
        return QStringLiteral("导入");
    if (stored == u"RESTORE")
        return QStringLiteral("恢复");
    return kind;
}

// The three event kinds, in any case; every other kind is treated as a write to a table.
bool isEvent(const QString& kind)
{
    const QString stored = kind.toUpper();
    return stored == u"SETTINGS" || stored == u"IMPORT" || stored == u"RESTORE";
}

QString columnCaption(const QString& table, int flag, const QString& column)
{
    const QString caption = shownCaption(table.toLower(), flag, column);
    return caption.isEmpty() ? column : caption;
}

// The column a row is named by: xm for residents and check-outs, and code or name by baseinfo's
// kind. It is empty for other tables and kinds, which mainValue and currentMainValue then skip.
QString mainColumn(const QString& table, int flag)
{
    const QString lower = table.toLower();
    if (lower == kResidents || lower == kCheckOuts)
        return QStringLiteral("xm");
    if (lower != kBaseinfo)
        return {};
    switch (flag) {
    case toInt(FlagKind::Bed):
    case toInt(FlagKind::Operator):
    case toInt(FlagKind::Event): return QStringLiteral("code");
    case toInt(FlagKind::Department):
    case toInt(FlagKind::Contact): return QStringLiteral("name");
    default: return {};
    }
}

QList<Item> changedColumns(const QString& table, int flag, const QString& kind, const QString& detail,
                           const Names& names)
{
    // Detail that is not a JSON object, such as an event's plain text, parses to an empty object
    // and yields no items.
    const QJsonObject values = QJsonDocument::fromJson(detail.toUtf8()).object();
    QList<Item> items;
    if (values.isEmpty())
        return items;
    const QString lower = table.toLower();
    const bool update = kind.compare(QLatin1String("UPDATE"), Qt::CaseInsensitive) == 0;
    // Walking the schema rather than the JSON keeps schema order and drops keys the schema does
    // not list. For example, {"yj":[500,800]} on client_into gives one item captioned 押金, with
    // both numbers formatted by numberText.
    for (const TableColumn& column : Schema::columnsOf(lower)) {
        const auto found = values.constFind(column.name);
        if (found == values.constEnd())
            continue;
        QString caption = shownCaption(lower, flag, column.name);
        if (caption.isEmpty()) {
            // Uncaptioned baseinfo columns are dropped from inserts and deletes, and updates keep
            // them under their raw name. flag has no caption and is kept in every kind; the detail
            // dialog skips it instead.
            if (lower == kBaseinfo && column.name != u"flag" && !update)
                continue;
            caption = column.name;
        }
        // toArray of a value that is not an array gives an empty array, so both sides come out
        // empty.
        const QJsonArray pair = found->toArray();
        items.append({column.name, caption, valueText(lower, flag, column, pair.at(0), names),
                      valueText(lower, flag, column, pair.at(1), names)});
    }
    return items;
}

QString summary(const QString& kind, const QList<Item>& items, const QString& detail)
{
    // An event's description is put on one line: line breaks become ； and blank lines are dropped.
    if (isEvent(kind))
        return detail.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)
            .join(QStringLiteral("；"));
    const QString stored = kind.toUpper();
    const auto shown = [](const QString& value) { return value.isEmpty() ? QStringLiteral("（空）") : value; };
    QStringList parts;
    for (const Item& item : items) {
        if (identifies(item.column))
            continue;
        // An update shows each column as caption：before → after, with （空） for an empty side. An
        // insert shows the new value and a delete the old one, each leaving out empty values.
        if (stored == u"UPDATE")
            parts << QStringLiteral("%1：%2 → %3").arg(item.caption, shown(item.before), shown(item.after));
        else if (const QString& value = stored == u"DELETE" ? item.before : item.after; !value.isEmpty())
            parts << item.caption + QStringLiteral("：") + value;
    }
    return parts.join(QStringLiteral("；"));
}

QString mainValue(const QString& table, int flag, const QString& kind, const QList<Item>& items)
{
    // A delete names the row by its old main value and any other write by its new one. An empty
    // result sends ChangeRows to look up the current row.
    const QString column = mainColumn(table, flag);
    if (column.isEmpty())
        return {};
    for (const Item& item : items)
        if (item.column == column)
            return kind.compare(QLatin1String("DELETE"), Qt::CaseInsensitive) == 0 ? item.before : item.after;
    return {};
}

} // namespace ChangeTexts
