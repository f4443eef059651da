#include "importer/ListImport.h"

#include "data/ChangeEvents.h"
#include "data/DataModule.h"
#include "data/connection/Connection.h"
#include "data/connection/RowInserts.h"
#include "data/connection/StatementRows.h"
#include "data/dataset/Dataset.h"
#include "data/dataset/Transaction.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/ValueConversion.h"
#include "data/sql/TextCompare.h"
#include "importer/CsvFile.h"
#include "importer/ListReader.h"
#include "importer/ListValues.h"
#include "importer/XlsxFile.h"
#include "support/AppPaths.h"
#include "support/IdentityNumbers.h"
#include "support/PaymentMethods.h"
#include "support/ServerAddress.h"
#include "support/SettingsFiles.h"
#include "support/SharedValues.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace ListImport {

namespace {

// How a column's cells are read. A payment method is one of the register's two, nothing else.
enum class Cell { Text, Amount, Date, Department, PaymentMethod };

// A column of the register windows: the caption a list names it by, the stored field, and how
// its cells are read.
struct Column {
    QString caption;
    QString field;
    Cell cell;
};

// The places of the columns the checks read, in the lists below (keep them in step).
enum BedColumn { kBedCode = 0 };
enum ResidentColumn {
    kBed = 0,
    kName = 2,
    kDepartment = 4,
    kSex = 5,
    kRegion = 6,
    kIdentity = 9,
    kCheckIn = 12,
    kFreeUntil = 13,
    kBirth = 14,
    kDepositState = 15,
};

QList<Column> chargeColumns(const QStringList& captions, const QString& fieldPrefix)
{
    QList<Column> columns;
    for (int i = 0; i < 4; ++i)
        columns.append({captions.value(i), fieldPrefix + QString::number(i + 1), Cell::Amount});
    return columns;
}

// The bed register's columns.
QList<Column> bedColumns(const QStringList& charges)
{
    QList<Column> columns = {{QStringLiteral("铺位编号"), QStringLiteral("code"), Cell::Text},
                             {QStringLiteral("押金"), QStringLiteral("expand12"), Cell::Amount},
                             {QStringLiteral("标准月租"), QStringLiteral("expand13"), Cell::Amount}};
    columns << chargeColumns(charges, QStringLiteral("field"));
    columns << Column{QStringLiteral("开水器公摊电费"), QStringLiteral("field5"), Cell::Amount}
            << Column{QStringLiteral("外用冷水公摊水费"), QStringLiteral("field6"), Cell::Amount}
            << Column{QStringLiteral("详细说明"), QStringLiteral("expand30"), Cell::Text};
    return columns;
}

// The resident register's columns: its grid's and those of its entry pages.
QList<Column> residentColumns(const QStringList& charges)
{
    QList<Column> columns = {
        {QStringLiteral("铺位编号"), QStringLiteral("fwcode"), Cell::Text},
        {QStringLiteral("单位"), QStringLiteral("dw"), Cell::Text},
        {QStringLiteral("姓名"), QStringLiteral("xm"), Cell::Text},
        {QStringLiteral("工号"), QStringLiteral("cph"), Cell::Text},
        {QStringLiteral("部门"), QStringLiteral("bm_id"), Cell::Department},
        {QStringLiteral("性别"), QStringLiteral("xb"), Cell::Text},
        {QStringLiteral("户籍"), QStringLiteral("hj"), Cell::Text},
        {QStringLiteral("学历"), QStringLiteral("xl"), Cell::Text},
        {QStringLiteral("职务"), QStringLiteral("zw"), Cell::Text},
        {QStringLiteral("身份证号"), QStringLiteral("sfzh"), Cell::Text},
        {QStringLiteral("联系电话"), QStringLiteral("lxdh"), Cell::Text},
        {QStringLiteral("账号"), QStringLiteral("yhzh"), Cell::Text},
        {QStringLiteral("入住日期"), QStringLiteral("rzrq"), Cell::Date},
        {QStringLiteral("免租截止日期"), QStringLiteral("mzrq"), Cell::Date},
        {QStringLiteral("出生日期"), QStringLiteral("csrq"), Cell::Date},
        {QStringLiteral("押金情况"), QStringLiteral("yjqk"), Cell::Text},
        {QStringLiteral("押金"), QStringLiteral("yj"), Cell::Amount},
        {QStringLiteral("标准月租"), QStringLiteral("zj"), Cell::Amount},
        {QStringLiteral("分类性质"), QStringLiteral("flxz"), Cell::Text},
        {QStringLiteral("住宿期间情况"), QStringLiteral("memo1"), Cell::Text},
        {QStringLiteral("个人情况"), QStringLiteral("grqkbz"), Cell::Text},
    };
    columns << chargeColumns(charges, QStringLiteral("zdy"));
    columns << Column{QStringLiteral("付款方式"), QStringLiteral("fkfs"), Cell::PaymentMethod};
    return columns;
}

// Which of the list's fields holds each column, by the captions of its header.
class Layout {
public:
    Layout(const QStringList& header, const QStringList& charges, ImportReport& report)
    {
        QHash<QString, int> captions;
        for (int i = 0; i < header.size(); ++i) {
            const QString caption = ListValues::caption(header[i]);
            if (!caption.isEmpty() && !captions.contains(caption))
                captions.insert(caption, i);
        }
        if (captions.contains(QStringLiteral("姓名")))
            kind = Kind::Residents;
        else if (captions.contains(QStringLiteral("铺位编号")))
            kind = Kind::Beds;
        else
            throw DatabaseError(QStringLiteral("列表的第一行没有“姓名”或“铺位编号”：列表的第一行要写各列的标题，"
                                               "住户列表要有“姓名”和“铺位编号”，铺位列表要有“铺位编号”"));
        columns = kind == Kind::Beds ? bedColumns(charges) : residentColumns(charges);
        QSet<int> used;
        for (const Column& column : std::as_const(columns)) {
            // A caption given to two columns (a custom charge named like another) goes to the first.
            const int at = column.caption.isEmpty() ? -1 : captions.value(column.caption, -1);
            m_at << (used.contains(at) ? -1 : at);
            used.insert(at);
        }
        if (kind == Kind::Residents && m_at[kBed] < 0)
            throw DatabaseError(QStringLiteral("住户列表没有“铺位编号”列"));
        if (kind == Kind::Residents && m_at[kCheckIn] < 0)
            throw DatabaseError(QStringLiteral("住户列表没有“入住日期”列"));

        for (int i = 0; i < header.size(); ++i) {
            const QString caption = ListValues::caption(header[i]);
            if (used.contains(i) || caption.isEmpty())
                continue;
            if (kind == Kind::Beds && caption == QStringLiteral("已入住"))
                report.notes << QStringLiteral("“已入住”一列不导入：铺位是否有人由住户记录决定");
            else
                report.leftOut << QStringLiteral("列“%1”").arg(header[i].trimmed());
        }
    }

    // The cell of a column, blanks around it dropped; empty when the list has no such column.
    QString cell(const QStringList& fields, int column) const
    {
        const int at = m_at[column];
        return at < 0 ? QString() : fields.value(at).trimmed();
    }

    Kind kind = Kind::Residents;
    QList<Column> columns;

private:
    QList<int> m_at; // per column, the list's field or -1
};

QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

// The values the cells give, one per column after the `lead` values the caller sets (an empty
// cell is null, as an untouched entry field is); the reason of the first cell that is refused.
QString readCells(const Layout& layout, const QStringList& fields, int lead, QVariantList& values)
{
    values.resize(lead + layout.columns.size());
    for (int i = 0; i < layout.columns.size(); ++i) {
        const Column& column = layout.columns[i];
        const QString text = layout.cell(fields, i);
        switch (column.cell) {
        case Cell::Text:
        case Cell::Department: values[lead + i] = textOrNull(text); break;
        case Cell::PaymentMethod:
            if (!text.isEmpty() && !PaymentMethods::all().contains(text))
                return QStringLiteral("%1“%2”无效，只能填写“%3”或“%4”")
                    .arg(column.caption, text, PaymentMethods::wages(), PaymentMethods::cash());
            values[lead + i] = textOrNull(text);
            break;
        case Cell::Amount: {
            if (text.isEmpty()) {
                values[lead + i] = QVariant(QMetaType(QMetaType::Double));
                break;
            }
            const std::optional<double> amount = ListValues::amount(text);
            if (!amount)
                return QStringLiteral("%1“%2”输入不正确，请输入数值型").arg(column.caption, text);
            values[lead + i] = *amount;
            break;
        }
        case Cell::Date: {
            if (text.isEmpty()) {
                values[lead + i] = QVariant(QMetaType(QMetaType::QDateTime));
                break;
            }
            const QDateTime date = ListValues::date(text);
            if (!date.isValid())
                return QStringLiteral("%1“%2”不是有效的日期").arg(column.caption, text);
            values[lead + i] = date;
            break;
        }
        }
    }
    return {};
}

// The stored names of a record's columns, in their order, after the given leading ones. The
// names are the program's own, never a list's.
QStringList columnNames(const QStringList& leading, const QList<Column>& columns)
{
    QStringList names = leading;
    for (const Column& column : columns)
        names << column.field;
    return names;
}

// The records a list adds to one table, kept until every record is checked and then written a
// thousand or so to a statement, their identifiers from the first handed out on.
class KeptRows {
public:
    KeptRows(QString table, QStringList columns, QString constantColumns, QString constantValues)
        : m_table(std::move(table)), m_columns(std::move(columns)), m_constantColumns(std::move(constantColumns)),
          m_constantValues(std::move(constantValues))
    {
    }

    // A record's values, its identifier (the first) still to be given.
    void keep(const QVariantList& values) { m_rows << values; }
    qint64 count() const { return m_rows.size(); }
    const QVariantList& row(qint64 at) const { return m_rows[at]; }

    void writeAll(Connection& connection, qint64 firstId, const std::function<void(double)>& progress) const
    {
        const qsizetype perStatement = rowsPerInsert(m_columns.size());
        for (qsizetype at = 0; at < m_rows.size(); at += perStatement) {
            const qsizetype rows = std::min(perStatement, m_rows.size() - at);
            QVariantList values;
            values.reserve(rows * m_columns.size());
            for (qsizetype i = at; i < at + rows; ++i) {
                values << firstId + i;
                values.append(m_rows[i].mid(1));
            }
            connection.run(rowsInsert(m_table, m_columns, rows, m_constantColumns, m_constantValues), values);
            if (progress)
                progress(double(at + rows) / double(m_rows.size()));
        }
    }

private:
    const QString m_table;
    const QStringList m_columns;
    const QString m_constantColumns;
    const QString m_constantValues;
    QList<QVariantList> m_rows;
};

// Rows of baseinfo of one kind by their folded code or name, read once for the whole list.
QHash<QString, QVariant> keyed(Connection& connection, const QString& jetSql)
{
    Dataset rows(connection, QStringLiteral("listLookup"));
    rows.setSql(jetSql);
    rows.open();
    QHash<QString, QVariant> out;
    const int count = rows.recordCount();
    for (int row = 0; row < count; ++row) {
        const QString key = foldedAsDatabase(rows.valueAt(row, 0).toString().trimmed());
        // A key twice (two departments of one name) cannot be told apart: it maps to nothing.
        out.insert(key, out.contains(key) ? QVariant() : rows.valueAt(row, 1));
    }
    return out;
}

// The checks and writes of one kind of list. check() gives the refusal of a record (empty when
// it is taken) and what the report should say of an accepted one (note()), and keeps what it
// accepted. Once every record is checked, the records are written together: written() gives
// them their identifiers from the first on, finish() writes what the records imply.
class Records {
public:
    virtual ~Records() = default;
    virtual QString check(const QStringList& fields, qint64 line) = 0;
    // The table whose identifiers the records take, and how many they take.
    virtual QString idTable() const = 0;
    virtual qint64 count() const = 0;
    // Inside the writing transaction, before anything is written: takes the locks under which
    // the checks stay true and repeats those that other clerks' writes since may have broken;
    // throws DatabaseError, in Chinese, when one no longer holds.
    virtual void recheck() {}
    virtual void write(qint64 firstId, const std::function<void(double)>& progress) = 0;
    virtual QString table() const = 0;
    const QString& note() const { return m_note; }

protected:
    QString m_note;
};

class BedRecords : public Records {
public:
    BedRecords(Connection& connection, const Layout& layout)
        : m_connection(connection), m_layout(layout),
          m_rows(QStringLiteral("baseinfo"), columnNames({QStringLiteral("id")}, layout.columns),
                 QStringLiteral(", flag, expand10"), QStringLiteral(", 4, 0")),
          m_known(keyed(connection, QStringLiteral("select code, id from baseinfo where flag=4")))
    {
    }

    QString table() const override { return QStringLiteral("铺位"); }
    QString idTable() const override { return QStringLiteral("baseinfo"); }
    qint64 count() const override { return m_rows.count(); }

    QString check(const QStringList& fields, qint64 line) override
    {
        const QString code = m_layout.cell(fields, kBedCode);
        if (code.isEmpty())
            return QStringLiteral("铺位编号不能为空！");
        const QString key = foldedAsDatabase(code);
        if (m_known.contains(key))
            return QStringLiteral("铺位编号“%1”已经存在").arg(code);
        if (const qint64 first = m_lines.value(key))
            return QStringLiteral("铺位编号“%1”与第 %2 行重复").arg(code).arg(first);
        const QString refusal = readCells(m_layout, fields, 1, m_values);
        if (!refusal.isEmpty())
            return refusal;
        // A new bed's charges start at 0, as the bed register's entry starts them.
        for (int i = 0; i < m_layout.columns.size(); ++i)
            if (m_layout.columns[i].cell == Cell::Amount && m_values[1 + i].isNull())
                m_values[1 + i] = 0.0;
        m_lines.insert(key, line);
        m_codes << code;
        m_rows.keep(m_values);
        return {};
    }

    void recheck() override
    {
        // Another clerk's bed of a number of the list, added since the list was checked.
        m_connection.lockKey(DataModule::codesKey(FlagKind::Bed));
        const QSet<QString> taken = DataModule::takenCodes(m_connection, FlagKind::Bed, m_codes);
        for (const QString& code : std::as_const(m_codes))
            if (taken.contains(foldedAsDatabase(code)))
                throw DatabaseError(
                    QStringLiteral("铺位编号“%1”刚由其他操作员增加，没有写入任何记录，请重新导入").arg(code));
    }

    void write(qint64 firstId, const std::function<void(double)>& progress) override
    {
        m_rows.writeAll(m_connection, firstId, progress);
    }

private:
    Connection& m_connection;
    const Layout& m_layout;
    KeptRows m_rows;
    const QHash<QString, QVariant> m_known; // the beds already there, by folded number
    QHash<QString, qint64> m_lines;         // beds of the list so far, with their lines
    QStringList m_codes;                    // the numbers of the beds kept, in order
    QVariantList m_values;
};

class ResidentRecords : public Records {
public:
    ResidentRecords(Connection& connection, const Layout& layout)
        : m_connection(connection), m_layout(layout),
          // As a check-in the window saves: current, its rent owed, nothing paid for utilities.
          m_rows(QStringLiteral("client_into"),
                 columnNames({QStringLiteral("id"), QStringLiteral("istrue")}, layout.columns),
                 QStringLiteral(", fyqk, wyls_gtf, wx, fk"), QStringLiteral(", '应交', 0, 0, 0")),
          m_beds(keyed(connection, QStringLiteral("select code, code from baseinfo where flag=4"))),
          m_departments(keyed(connection, QStringLiteral("select name, id from baseinfo where flag=3"))),
          m_living(currentStays(connection))
    {
    }

    QString table() const override { return QStringLiteral("住户"); }
    QString idTable() const override { return QStringLiteral("client_into"); }
    qint64 count() const override { return m_rows.count(); }

    QString check(const QStringList& fields, qint64 line) override
    {
        m_note.clear();
        const QString bed = m_layout.cell(fields, kBed);
        if (bed.isEmpty())
            return QStringLiteral("铺位编号不能为空！");
        const QVariant storedBed = m_beds.value(foldedAsDatabase(bed));
        if (storedBed.isNull())
            return QStringLiteral("没有该铺位编号：%1").arg(bed);
        const QString name = m_layout.cell(fields, kName);
        if (name.isEmpty())
            return QStringLiteral("姓名不能为空！");
        QString refusal = readCells(m_layout, fields, kLead, m_values);
        if (!refusal.isEmpty())
            return refusal;
        if (column(kCheckIn).isNull())
            return QStringLiteral("入住日期不能为空！");
        refusal = department();
        if (refusal.isEmpty())
            refusal = identity(line);
        if (!refusal.isEmpty())
            return refusal;

        // The same person on the same bed twice: already living there, or earlier in the list.
        const QString stay = stayKey(name, storedBed.toString());
        if (m_living.contains(stay))
            return QStringLiteral("%1 已经入住铺位 %2").arg(name, bed);
        if (const qint64 earlier = m_listed.value(stay))
            return QStringLiteral("%1 在铺位 %2 的入住与第 %3 行重复").arg(name, bed).arg(earlier);
        m_listed.insert(stay, line);
        column(kBed) = storedBed;
        column(kName) = name;
        // Free of rent until the day of the check-in unless the list says otherwise, the
        // deposit paid unless it says otherwise: the window's defaults.
        if (column(kFreeUntil).isNull())
            column(kFreeUntil) = column(kCheckIn);
        if (column(kDepositState).isNull())
            column(kDepositState) = QStringLiteral("交");
        m_values[1] = true; // current
        m_rows.keep(m_values);
        return {};
    }

    void write(qint64 firstId, const std::function<void(double)>& progress) override
    {
        m_rows.writeAll(m_connection, firstId, progress);
        // The beds of the new residents are occupied now, as a check-in marks its bed.
        m_connection.run(QStringLiteral("UPDATE baseinfo SET expand10 = ?1 WHERE flag = 4 AND code IN"
                                        " (SELECT fwcode FROM client_into WHERE id >= ?2 AND id < ?3 AND istrue <> 0)"),
                         {true, firstId, firstId + m_rows.count()});
    }

private:
    // The identifier and the current mark are bound before the columns.
    static constexpr int kLead = 2;
    QVariant& column(int at) { return m_values[kLead + at]; }

    static QString stayKey(const QString& name, const QString& bed)
    {
        return foldedAsDatabase(name) + QChar(0x1f) + foldedAsDatabase(bed);
    }

    // The current residents' names with their beds, read once for the whole list.
    static QSet<QString> currentStays(Connection& connection)
    {
        QSet<QString> stays;
        StatementRows rows(connection, QStringLiteral("SELECT xm, fwcode FROM client_into WHERE istrue <> 0"));
        while (rows.next())
            stays.insert(stayKey(rows.text(0), rows.text(1)));
        return stays;
    }

    // The department named by the list, as its identifier.
    QString department()
    {
        QVariant& value = column(kDepartment);
        if (value.isNull())
            return {};
        const QString named = value.toString();
        const QString key = foldedAsDatabase(named);
        if (!m_departments.contains(key))
            return QStringLiteral("没有该部门：%1").arg(named);
        const QVariant id = m_departments.value(key);
        if (id.isNull())
            return QStringLiteral("部门“%1”不止一个，分不清是哪一个").arg(named);
        value = id;
        return {};
    }

    // An identity number is taken as the register keeps it: shorter than 15 characters it is
    // refused (the register clears it); a longer one that is no valid number (a wrong check
    // character, say) is kept as it is and named in the report, so that an exported register
    // always imports again. What a valid one tells fills the birth date, sex and home region the
    // list leaves empty.
    QString identity(qint64 line)
    {
        const QString number = column(kIdentity).toString();
        if (number.isEmpty())
            return {};
        IdentityInfo info;
        if (number.size() < 15)
            return QStringLiteral("身份证号“%1”无效，请输入有效的身份证号码").arg(number);
        if (!parseIdentityNumber(number, info)) {
            m_note =
                QStringLiteral("第 %1 行：身份证号“%2”不是有效的号码，照原样导入，没有据它填写出生日期、性别和户籍")
                    .arg(line)
                    .arg(number);
            return {};
        }
        if (column(kBirth).isNull())
            column(kBirth) = ValueConversion::naive(info.birthDate);
        if (column(kSex).isNull() && (info.sex == 1 || info.sex == 2))
            column(kSex) = info.sex == 1 ? QStringLiteral("男") : QStringLiteral("女");
        if (column(kRegion).isNull() && fillRegionName(info))
            column(kRegion) = info.regionName;
        return {};
    }

    Connection& m_connection;
    const Layout& m_layout;
    KeptRows m_rows;
    const QHash<QString, QVariant> m_beds;        // folded number -> the number as stored
    const QHash<QString, QVariant> m_departments; // folded name -> id (null when ambiguous)
    const QSet<QString> m_living;                 // current residents, by stayKey
    QHash<QString, qint64> m_listed;              // residents of the list so far, with their lines
    QVariantList m_values;
};

QStringList chargeCaptions(const SharedValues& shared)
{
    QStringList captions;
    for (int i = 1; i <= 4; ++i)
        captions << shared.fieldCaption(i);
    return captions;
}

} // namespace

bool isListFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("csv") || suffix == QLatin1String("txt") || suffix == QLatin1String("xlsx");
}

std::unique_ptr<ListReader> openList(const QString& path)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        return std::make_unique<XlsxFile>(path);
    return std::make_unique<CsvFile>(path);
}

namespace {

// The connection's writes left out of the record of changes while it lasts.
class RecordingPaused {
public:
    explicit RecordingPaused(Connection& connection) : m_connection(connection)
    {
        m_connection.engine().setChangesRecorded(false);
    }
    ~RecordingPaused()
    {
        try {
            m_connection.engine().setChangesRecorded(true);
        } catch (const DatabaseError&) {
            // A lost session takes the setting with it.
        }
    }
    RecordingPaused(const RecordingPaused&) = delete;
    RecordingPaused& operator=(const RecordingPaused&) = delete;

private:
    Connection& m_connection;
};

} // namespace

Outcome intoDatabase(Connection& connection, ListReader& list, const Options& options,
                     const std::function<void(double fractionRead)>& progress)
{
    Outcome outcome;
    QStringList fields;
    qint64 line = 0;
    if (!list.next(fields, line))
        throw DatabaseError(QStringLiteral("列表是空的，没有可导入的记录"));
    outcome.header = fields;
    const QStringList charges = options.chargeCaptions.size() == 4 ? options.chargeCaptions : chargeCaptions(Shared());
    const Layout layout(fields, charges, outcome.report);
    outcome.kind = layout.kind;

    std::unique_ptr<Records> records;
    if (layout.kind == Kind::Beds)
        records = std::make_unique<BedRecords>(connection, layout);
    else
        records = std::make_unique<ResidentRecords>(connection, layout);
    ImportReport::Table& table = outcome.report.table(records->table());
    // Reading and checking take the first half of the progress when the records are written.
    const double readShare = options.dryRun ? 1.0 : 0.5;
    while (list.next(fields, line)) {
        ++table.read;
        const QString refusal = records->check(fields, line);
        if (refusal.isEmpty()) {
            ++outcome.acceptable;
            if (!records->note().isEmpty())
                outcome.report.notes << records->note();
        } else {
            outcome.report.refused.append({records->table(), line, refusal});
        }
        if (outcome.sample.size() < options.sampleRecords)
            outcome.sample.append({line, fields, refusal});
        if (progress && table.read % 512 == 0)
            progress(list.fractionRead() * readShare);
    }
    if (progress)
        progress(readShare);

    const qint64 refused = outcome.report.refused.size();
    if (options.dryRun) {
        outcome.report.notes
            << QStringLiteral("试读：可写入 %1 行，拒收 %2 行，没有写入任何记录").arg(outcome.acceptable).arg(refused);
    } else if (refused && !options.allowRefused) {
        outcome.report.notes << QStringLiteral("有 %1 行被拒收，没有写入任何记录").arg(refused);
    } else if (outcome.acceptable) {
        // The identifiers are handed out first, in a transaction of their own, so that other
        // clerks' new records never wait for the writing; a writing undone leaves them unspent.
        const qint64 firstId = DataModule::allocateIds(connection, records->idTable(), int(records->count()));
        // The import is recorded as one event, not a record per row: thousands of rows in one
        // transaction would hold their record in memory too. On a server only the tables'
        // owner may leave the rows unrecorded; a clerk's import records them as any write.
        const RecordingPaused paused(connection);
        try {
            Transaction writes(connection);
            const AllOrNothing whole(connection);
            records->recheck();
            records->write(firstId, [&](double written) {
                if (progress)
                    progress(readShare + written * (1 - readShare));
            });
            ChangeEvents::record(connection.engine(), ChangeEvents::Kind::Import,
                                 QStringLiteral("导入列表 %1：%2 写入 %3 行")
                                     .arg(QDir::toNativeSeparators(options.listFile), records->table())
                                     .arg(outcome.acceptable));
            writes.commit();
        } catch (const DatabaseError& error) {
            try {
                DataModule::giveBackIds(connection, records->idTable(), firstId, firstId + records->count() - 1);
            } catch (const DatabaseError&) {
                // They stay unspent: identifiers need not follow one another.
            }
            // The reason alone: the statement of a thousand records means nothing to the clerk.
            throw DatabaseError(QStringLiteral("写入%1时出错：%2").arg(records->table(), error.reason()), {},
                                error.connectionLost() ? DatabaseError::Kind::ConnectionLost
                                                       : DatabaseError::Kind::Refused);
        }
        outcome.written = true;
        table.written = outcome.acceptable;
    }
    return outcome;
}

QString databaseOf(const QString& folderOrAddress)
{
    if (ServerAddress::isServerAddress(folderOrAddress))
        return folderOrAddress.trimmed();
    SharedValues settings;
    SettingsFiles::read(settings, AppPaths::withTrailingSeparator(folderOrAddress));
    if (!settings.databaseUrl.isEmpty())
        return settings.databaseUrl;
    return AppPaths::withTrailingSeparator(folderOrAddress) + QStringLiteral("ss.mdb");
}

Outcome intoFolder(const QString& file, const QString& folder, const Options& options,
                   const std::function<void(double fractionRead)>& progress)
{
    const std::unique_ptr<ListReader> list = openList(file);
    // An office on a server keeps its records there: its ss.mdb is not used.
    const QString database = databaseOf(folder);
    const bool onServer = ServerAddress::isServerAddress(database);
    if (!onServer && !QFileInfo::exists(database))
        throw DatabaseError(QStringLiteral("文件夹 %1 中没有数据库 ss.mdb").arg(QDir::toNativeSeparators(folder)));
    Options withCaptions = options;
    if (withCaptions.chargeCaptions.size() != 4) {
        SharedValues settings;
        if (!ServerAddress::isServerAddress(folder))
            SettingsFiles::read(settings, AppPaths::withTrailingSeparator(folder));
        withCaptions.chargeCaptions = chargeCaptions(settings);
    }
    withCaptions.listFile = file;
    Connection connection;
    connection.setConnectionString(QStringLiteral("Data Source=") + Connection::quotedConnectionValue(database));
    connection.connect();
    return intoDatabase(connection, *list, withCaptions, progress);
}

} // namespace ListImport
