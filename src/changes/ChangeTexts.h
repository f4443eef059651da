#pragma once

#include <QHash>
#include <QList>
#include <QString>

// What a row of the record of changes (the table changes) says, in the words the windows use:
// the kind of row it is about (类别), the kind of write (操作), the row's main value (记录), and
// each column the write changed with its caption and its old and new values as the windows show
// them. The same texts on both engines: a server writes dates as JSON does ("…T09:30:00") and
// numbers without a decimal point, a file as it stores them.
namespace ChangeTexts {

// The kinds of record 操作记录 offers, 全部 first.
enum class Category {
    All,
    Beds,
    Residents,
    CheckOuts,
    Departments,
    Events,
    Contacts,
    Operators,
    Charges,
    Moves,
    Payments,
    Settings,
    Import,
    Restore
};
QList<Category> categories();
QString caption(Category category);

// The row's kind: by its table and, in baseinfo, its flag (-1 for none); an event by its kind.
// All for a row the program shows nowhere (a reference row of another flag).
Category categoryOf(const QString& table, int flag, const QString& kind);

// 新增, 修改, 删除 for a row's write; 设置, 导入, 恢复 for an event; the stored kind itself else.
QString actionCaption(const QString& kind);
// Whether the stored kind is an event's (SETTINGS, IMPORT, RESTORE) rather than a row's write.
bool isEvent(const QString& kind);

// A column's caption as the windows show it (the custom charges' from the settings); the
// column's own name where no window shows it.
QString columnCaption(const QString& table, int flag, const QString& column);

// The column that names a row to a clerk: a bed's number, a resident's name, a department's,
// an event's title ...; empty where there is none.
QString mainColumn(const QString& table, int flag);

// What some stored numbers stand for: departments by their identifier.
struct Names {
    QHash<qint64, QString> departments;
};

// One column a write changed. A value the write did not have (an insert's old, a delete's new)
// or a null is empty.
struct Item {
    QString column;
    QString caption;
    QString before;
    QString after;
};

// The columns of the recorded detail (a JSON object of column: [old, new]) of a write of the
// kind, in the table's column order. Dates read "yyyy-MM-dd hh:mm:ss" (the day alone at
// midnight), yes/no 是/否, numbers their shortest text, a department's identifier its name when
// known. A baseinfo column the row's kind does not use (a department's 已入住) holds its default
// and is left out of an insert or a delete; an update of it is shown.
QList<Item> changedColumns(const QString& table, int flag, const QString& kind, const QString& detail,
                           const Names& names = {});

// A line for the list: "押金：300 → 350；姓名：（空） → 张三" for an update, the new values of an
// insert and the old ones of a delete ("铺位编号：A101；押金：300"); the identifier and kind
// columns are left out, as 记录 and 类别 show them. An event's description on one line.
QString summary(const QString& kind, const QList<Item>& items, const QString& detail);

// The row's main value as the write left it (a delete's as it was); empty when the detail
// does not hold it.
QString mainValue(const QString& table, int flag, const QString& kind, const QList<Item>& items);

} // namespace ChangeTexts
