#include "importer/JetFile.h"

#include "data/engine/DatabaseError.h"
#include "data/engine/ValueConversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mdbtools.h>
#include <mutex>

// The open file; closed when the file object and every table read from it are gone.
struct JetHandle {
    MdbHandle* mdb = nullptr;
    int jet3CodePage = 0; // 0 for a file whose texts the library decodes (Jet 4)
    ~JetHandle()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

namespace {

// Jet's page sizes: 2048 bytes for Jet 3, 4096 for Jet 4 and later.
constexpr int kJet3Page = 2048;
constexpr int kJet4Page = 4096;
// The offset of a row on its page, without the flags of the two top bits.
constexpr int kOffsetMask = 0x1fff;
constexpr int kDeletedRow = 0x4000;
// Memo texts up to 64 K characters, as UTF-8 (up to three bytes each), fit whole.
constexpr size_t kTextBuffer = 4 * 65536;

QString nativeName(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

JetKind kindOf(int type)
{
    switch (type) {
    case MDB_BOOL: return JetKind::YesNo;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT: return JetKind::Integer;
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC: return JetKind::Number;
    case MDB_DATETIME: return JetKind::DateTime;
    case MDB_TEXT: return JetKind::Text;
    case MDB_MEMO: return JetKind::Memo;
    default: return JetKind::Binary;
    }
}

// Jet's date: days since 1899-12-30 before the point, the time of day as the fraction after it
// (for days before 1899-12-30 the fraction still counts forward from midnight).
QDateTime jetDateTime(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 3e6)
        return {};
    double days = std::trunc(value);
    qint64 seconds = std::llround(std::fabs(value - days) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        days += value < 0 ? -1 : 1;
    }
    static const QDate epoch(1899, 12, 30);
    // The clock's fields as stored: a local time that a change of clocks skipped (China's,
    // 1986-1991) stays what the office typed.
    return ValueConversion::naive(epoch.addDays(qint64(days)), QTime(0, 0).addSecs(int(seconds)));
}

// The library's text, given back; an empty text stays an empty text, not a null. A Jet 3 text
// comes as its bytes (see JetFile::JetFile) and is decoded in the file's code page.
QString takeText(char* text, const JetHandle& handle, const QString& table = QString())
{
    QString value = text ? QString::fromUtf8(text) : QString();
    if (text && value.isNull())
        value = QStringLiteral("");
    g_free(text);
    if (handle.jet3CodePage == 0 || value.isEmpty())
        return value;
    const std::optional<QString> decoded = JetFile::decodeJet3Text(value, handle.jet3CodePage);
    if (!decoded)
        throw DatabaseError(
            QStringLiteral("%1的文字不是代码页 %2 的文字（“%3”），可用 --codepage 指定旧版 Windows 的代码页")
                .arg(table.isEmpty() ? QStringLiteral("数据库") : QStringLiteral("表 %1 ").arg(table))
                .arg(handle.jet3CodePage)
                .arg(value));
    return *decoded;
}

// A table's or column's name: decoded as a Jet 3 file's texts are, where it can be.
QString objectName(const char* name, const JetHandle& handle)
{
    const QString raw = QString::fromUtf8(name);
    if (handle.jet3CodePage == 0)
        return raw;
    return JetFile::decodeJet3Text(raw, handle.jet3CodePage).value_or(raw);
}

// The library decodes Jet 3 texts in the code page MDB_JET3_CHARSET names when its file is
// opened (Western, 1252, without it): it is made to hand over the bytes instead, as Latin-1.
std::mutex& libraryEnvironment()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

QString JetFile::headerProblem(const QByteArray& head, qint64 fileSize)
{
    if (head.size() < 0x15 || (std::memcmp(head.constData() + 4, "Standard Jet DB", 15) != 0 &&
                               std::memcmp(head.constData() + 4, "Standard ACE DB", 15) != 0))
        return QStringLiteral("不是旧版数据库文件（Jet 数据库）");
    const int page = head.at(0x14) == 0 ? kJet3Page : kJet4Page;
    if (fileSize < 2 * page || fileSize % page != 0)
        return QStringLiteral("数据库文件不完整（大小 %1 字节不是整页）").arg(fileSize);
    return {};
}

JetFile::JetFile(const QString& path, int jet3CodePage) : m_handle(std::make_shared<JetHandle>()), m_path(path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("无法打开 %1：%2").arg(nativeName(path), file.errorString()));
    const QByteArray head = file.read(0x20);
    if (const QString problem = headerProblem(head, file.size()); !problem.isEmpty())
        throw DatabaseError(QStringLiteral("%1：%2").arg(nativeName(path), problem));
    file.close();
    switch (head.at(0x14)) {
    case 0: m_formatName = QStringLiteral("Jet 3"); break;
    case 1: m_formatName = QStringLiteral("Jet 4"); break;
    default: m_formatName = QStringLiteral("ACE"); break;
    }

    {
        const std::lock_guard<std::mutex> environment(libraryEnvironment());
        const QByteArray before = qgetenv("MDB_JET3_CHARSET");
        const bool hadBefore = qEnvironmentVariableIsSet("MDB_JET3_CHARSET");
        qputenv("MDB_JET3_CHARSET", "ISO-8859-1");
        m_handle->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
        if (hadBefore)
            qputenv("MDB_JET3_CHARSET", before);
        else
            qunsetenv("MDB_JET3_CHARSET");
    }
    if (m_handle->mdb && IS_JET3(m_handle->mdb))
        m_handle->jet3CodePage = jet3CodePage;
    if (!m_handle->mdb || !mdb_read_catalog(m_handle->mdb, MDB_TABLE))
        throw DatabaseError(QStringLiteral("%1：读不出数据库的表目录，文件可能已损坏").arg(nativeName(path)));
    mdb_set_bind_size(m_handle->mdb, kTextBuffer);
}

JetFile::~JetFile() = default;

std::optional<QString> JetFile::decodeJet3Text(const QString& bytesAsLatin1, int codePage)
{
    // Every character of a byte-for-byte text is below 256.
    if (std::any_of(bytesAsLatin1.cbegin(), bytesAsLatin1.cend(), [](QChar c) { return c.unicode() > 0xFF; }))
        return std::nullopt;
    QStringDecoder decoder(QStringLiteral("CP%1").arg(codePage).toLatin1().constData());
    if (!decoder.isValid())
        return std::nullopt;
    const QString text = decoder.decode(bytesAsLatin1.toLatin1());
    if (decoder.hasError() || text.contains(QChar::ReplacementCharacter))
        return std::nullopt;
    return text;
}

QStringList JetFile::tableNames() const
{
    QStringList names;
    MdbHandle* mdb = m_handle->mdb;
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            names << objectName(entry->object_name, *m_handle);
    }
    return names;
}

std::unique_ptr<JetTable> JetFile::table(const QString& name) const
{
    MdbHandle* mdb = m_handle->mdb;
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || !mdb_is_user_table(entry) ||
            objectName(entry->object_name, *m_handle).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        MdbTableDef* table = mdb_read_table(entry);
        if (!table || !mdb_read_columns(table) || mdb_rewind_table(table) != 0) {
            if (table)
                mdb_free_tabledef(table);
            throw DatabaseError(QStringLiteral("%1：读不出表 %2，文件可能已损坏").arg(nativeName(m_path), name));
        }
        return std::unique_ptr<JetTable>(new JetTable(m_handle, table));
    }
    throw DatabaseError(QStringLiteral("%1：没有表 %2").arg(nativeName(m_path), name));
}

JetTable::JetTable(std::shared_ptr<JetHandle> handle, S_MdbTableDef* table)
    : m_handle(std::move(handle)), m_table(table), m_name(objectName(table->name, *m_handle))
{
    for (unsigned int i = 0; i < table->num_cols; ++i) {
        auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        m_columns.append({objectName(column->name, *m_handle), kindOf(column->col_type)});
    }
}

JetTable::~JetTable()
{
    mdb_free_tabledef(m_table);
}

qint64 JetTable::rowCount() const
{
    return m_table->num_rows;
}

bool JetTable::next(QVariantList& values)
{
    MdbHandle* mdb = m_handle->mdb;
    if (!mdb_fetch_row(m_table))
        return false;
    // The row just read is the one before the table's place on the page now in the buffer;
    // its fields are cracked again to tell a null from an empty text, which the library's own
    // binding does not.
    int start = 0;
    size_t size = 0;
    if (mdb_find_row(mdb, int(m_table->cur_row) - 1, &start, &size) != 0 || (start & kDeletedRow))
        throw DatabaseError(QStringLiteral("表 %1 的一行读不出，文件可能已损坏").arg(m_name));
    std::vector<MdbField> fields(std::max<size_t>(m_table->num_cols, 1));
    const int count = mdb_crack_row(m_table, start & kOffsetMask, size, fields.data());
    if (count < int(m_table->num_cols))
        throw DatabaseError(QStringLiteral("表 %1 的一行读不出，文件可能已损坏").arg(m_name));

    values.clear();
    values.reserve(m_columns.size());
    for (unsigned int i = 0; i < m_table->num_cols; ++i) {
        const MdbField& field = fields[i];
        auto* column = static_cast<MdbColumn*>(g_ptr_array_index(m_table->columns, field.colnum));
        // A yes/no value is kept in the row's null mask: a set bit is yes.
        if (column->col_type == MDB_BOOL) {
            values.append(QVariant(!field.is_null));
            continue;
        }
        if (field.is_null) {
            values.append(QVariant());
            continue;
        }
        const int at = field.start;
        const int length = field.siz;
        const auto bytes = [&](int needed) {
            if (length < needed || at < 0 || at + needed > int(sizeof(mdb->pg_buf)))
                throw DatabaseError(QStringLiteral("表 %1 的列 %2 读不出，文件可能已损坏")
                                        .arg(m_name, QString::fromUtf8(column->name)));
        };
        switch (column->col_type) {
        case MDB_BYTE:
            bytes(1);
            values.append(qlonglong(mdb->pg_buf[at]));
            break;
        case MDB_INT:
            bytes(2);
            values.append(qlonglong(qint16(mdb_get_int16(mdb->pg_buf, at))));
            break;
        case MDB_LONGINT:
            bytes(4);
            values.append(qlonglong(qint32(mdb_get_int32(mdb->pg_buf, at))));
            break;
        case MDB_FLOAT: {
            bytes(4);
            float value = 0;
            std::memcpy(&value, mdb->pg_buf + at, sizeof value);
            values.append(double(value));
            break;
        }
        case MDB_DOUBLE:
            bytes(8);
            values.append(mdb_get_double(mdb->pg_buf, at));
            break;
        case MDB_MONEY: {
            bytes(8);
            qint64 tenThousandths = 0;
            std::memcpy(&tenThousandths, mdb->pg_buf + at, sizeof tenThousandths);
            values.append(double(tenThousandths) / 10000.0);
            break;
        }
        case MDB_DATETIME:
            bytes(8);
            values.append(jetDateTime(mdb_get_double(mdb->pg_buf, at)));
            break;
        case MDB_NUMERIC:
            bytes(17);
            values.append(
                takeText(mdb_numeric_to_string(mdb, at, column->col_scale, column->col_prec), JetHandle{}).toDouble());
            break;
        case MDB_TEXT:
        case MDB_MEMO:
            values.append(
                takeText(mdb_col_to_string(mdb, mdb->pg_buf, at, column->col_type, length), *m_handle, m_name));
            break;
        default:
            values.append(QByteArray(reinterpret_cast<const char*>(mdb->pg_buf) + at,
                                     std::min(length, int(sizeof(mdb->pg_buf)) - at)));
            break;
        }
    }
    return true;
}
