/*
 * Builds the .xlsx workbook for a grid export with libxlsxwriter in constant-memory mode. The
 * constructor copies each visible column's caption, kind, field index, display logic and sheet
 * width. begin() opens the workbook and sets its formats and layout. writeRows() then streams the
 * header and each record through writeCell, writeValue and writeText, checking the scratch file as
 * it goes. finish() writes the file, or discard() drops it. Calls must keep that order, since
 * layout is only accepted before the first row. Failures come back as Chinese reasons, and the
 * system's errno is preferred over the library's code.
 */
#include "export/GridWorkbook.h"

#include "controls/DataGrid.h"
#include "data/dataset/Dataset.h"
#include "data/engine/StoredTruth.h"
#include "data/engine/ValueConversion.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

// What a cell of a workbook can hold, in characters.
constexpr int kMaxCellText = 32767;
// Integers with more digits than a workbook keeps exactly are written as text.
constexpr double kExactIntegers = 1e15;

// Errors not named here still carry the library's numeric code, so the user has something to
// quote.
QString libraryErrorReason(lxw_error error)
{
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return QStringLiteral("内存不足");
    case LXW_ERROR_CREATING_XLSX_FILE: return QStringLiteral("无法创建文件");
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("无法使用临时文件夹 %1").arg(QDir::toNativeSeparators(QDir::tempPath()));
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE: return QStringLiteral("写入文件时出错");
    default: return QStringLiteral("写入文件时出错（错误代码 %1）").arg(int(error));
    }
}

// A column of its own that shows values as the grid's column does.
std::shared_ptr<const GridColumn> copyOf(const GridColumn& column)
{
    // Only look-up columns carry a look-up source. A row-value function, when present, takes over
    // from the field in writeRows.
    auto copy = std::make_shared<GridColumn>(column.objectName(), column.caption(), column.field(), column.kind());
    if (column.kind() == GridColumn::Kind::Lookup)
        copy->setLookup(column.lookupSource(), column.lookupKey(), column.lookupDisplay());
    if (column.hasRowValue())
        copy->setRowValue(column.rowValueFunction());
    return copy;
}

// Characters that XML cannot carry; a workbook holding one would not open.
QString withoutControlCharacters(const QString& text)
{
    QString clean;
    for (const QChar c : text) {
        // Tab, line feed and carriage return are the only characters below 0x20 that are kept.
        if (c.unicode() < 0x20 && c != '\t' && c != '\n' && c != '\r')
            continue;
        if (c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            continue;
        clean += c;
    }
    return clean;
}

// A quick check, so that writeText copies only texts holding a character that
// withoutControlCharacters would drop. For a 16-bit QChar, >= 0xFFFE covers exactly 0xFFFE and
// 0xFFFF.
bool needsCleaning(const QString& text)
{
    for (const QChar c : text)
        if ((c.unicode() < 0x20 && c != '\t' && c != '\n' && c != '\r') || c.unicode() >= 0xFFFE)
            return true;
    return false;
}

} // namespace

// Returns empty for 0 and for unlisted numbers, and callers then fall back to the library's own
// reason.
QString systemErrorReason(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC: return QStringLiteral("磁盘空间不足");
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("超出了磁盘配额");
#endif
    case EACCES:
    case EPERM: return QStringLiteral("没有写入权限");
    case EROFS: return QStringLiteral("磁盘是只读的");
    case EFBIG: return QStringLiteral("文件超过了系统允许的大小");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("文件夹不存在");
    case EISDIR: return QStringLiteral("同名的文件夹已经存在");
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return QStringLiteral("文件正被其他程序使用");
    case EMFILE:
    case ENFILE: return QStringLiteral("打开的文件过多");
    case EIO: return QStringLiteral("磁盘读写错误");
    default: return {};
    }
}

// The dataset is held by a QPointer, so it reads as null once the dataset is destroyed.
GridWorkbook::GridWorkbook(const DataGrid& grid) : m_dataset(grid.dataset())
{
    const QList<GridColumn*>& all = grid.columns();
    for (const GridColumn* column : grid.visibleColumns()) {
        // Field stays -1 without an active dataset, and such a column only gets cells from a
        // row-value function.
        const int field = m_dataset && m_dataset->active() ? m_dataset->fieldIndex(column->field()) : -1;
        m_columns << Column{column->caption(), column->kind(), field, copyOf(*column)};
        // About seven pixels make one character of a sheet column.
        double width = grid.view()->columnWidth(all.indexOf(column)) / 7.0;
        // Example: 350 px gives 50 characters, and 20 px gives about 2.9, which the clamp raises
        // to 6. Date-only columns get at least 11 and plain date-time fields 19, enough for their
        // formats.
        if (column->kind() == GridColumn::Kind::DateOnly)
            width = std::max(width, 11.0);
        else if (column->kind() == GridColumn::Kind::Plain && field >= 0 &&
                 m_dataset->fieldType(field) == FieldType::DateTime)
            width = std::max(width, 19.0);
        m_widths << std::clamp(width, 6.0, 80.0);
    }
}

GridWorkbook::~GridWorkbook()
{
    discard();
}

int GridWorkbook::recordCount() const
{
    return m_dataset && m_dataset->active() ? m_dataset->recordCount() : 0;
}

// Row 0 holds the header, so one row fewer than the library's limit is left for records.
int GridWorkbook::maximumRecords()
{
    return LXW_ROW_MAX - 1;
}

bool GridWorkbook::begin(const QString& path, QString* reason)
{
    // Drops any earlier workbook, so begin can be called again on the same object.
    discard();
    // Held in a member so the pointer passed as tmpdir stays valid for as long as this object
    // lives.
    m_tempFolder = QFile::encodeName(QDir::toNativeSeparators(QDir::tempPath()));
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_tempFolder.data();
    m_workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (m_workbook)
        m_sheet = workbook_add_worksheet(m_workbook, "Sheet1");
    // Both kinds of failure are reported with the temporary-folder reason.
    if (!m_workbook || !m_sheet) {
        discard();
        if (reason)
            *reason = libraryErrorReason(LXW_ERROR_CREATING_TMPFILE);
        return false;
    }
    m_header = workbook_add_format(m_workbook);
    format_set_bold(m_header);
    m_date = workbook_add_format(m_workbook);
    format_set_num_format(m_date, "yyyy-mm-dd");
    m_dateTime = workbook_add_format(m_workbook);
    format_set_num_format(m_dateTime, "yyyy-mm-dd hh:mm:ss");
    m_currency = workbook_add_format(m_workbook);
    format_set_num_format(m_currency, "\"¥\"#,##0.00");
    m_money = workbook_add_format(m_workbook);
    format_set_num_format(m_money, "0.00");
    // Column layout and the frozen header go before the first row in constant-memory mode.
    for (int i = 0; i < m_widths.size(); ++i)
        worksheet_set_column(m_sheet, lxw_col_t(i), lxw_col_t(i), m_widths[i], nullptr);
    // Freezes row 0 so the header stays in view while scrolling.
    worksheet_freeze_panes(m_sheet, 1, 0);
    return true;
}

void GridWorkbook::writeHeader()
{
    for (int i = 0; i < m_columns.size(); ++i) {
        // An empty caption leaves its header cell blank.
        const QString caption = withoutControlCharacters(m_columns[i].caption);
        if (!caption.isEmpty())
            worksheet_write_string(m_sheet, 0, lxw_col_t(i), caption.toUtf8().constData(), m_header);
    }
}

GridWorkbook::Outcome GridWorkbook::writeRows(int step, const std::function<bool(int)>& progress, QString* reason)
{
    if (!m_sheet)
        return Outcome::Failed;
    writeHeader();
    const int total = recordCount();
    for (int row = 0; row < total; ++row) {
        // With step 500, the check and progress run before rows 500, 1000 and so on. A step of 0
        // or less never asks, and no check comes before the first row.
        if (step > 0 && row > 0 && row % step == 0) {
            // The scratch file is checked before progress is asked, so a full disk ends as Failed
            // rather than letting the user go on.
            if (!rowsIntact(reason))
                return Outcome::Failed;
            if (progress && !progress(row))
                return Outcome::Stopped;
        }
        // Events run during progress; the list may have been closed or shortened meanwhile.
        if (!m_dataset || !m_dataset->active() || row >= m_dataset->recordCount())
            return Outcome::Stopped;
        for (int i = 0; i < m_columns.size(); ++i) {
            const Column& plan = m_columns[i];
            // A row-value function wins over the field. Sheet rows sit one below records because
            // row 0 is the header.
            if (plan.shown->hasRowValue())
                writeValue(lxw_row_t(row + 1), lxw_col_t(i), plan.shown->rowValue(row));
            else if (plan.field >= 0)
                writeCell(lxw_row_t(row + 1), lxw_col_t(i), plan, m_dataset->valueAt(row, plan.field));
        }
    }
    // Catches errors in rows written after the last step check. progress(total) then still lets a
    // caller cancel at the very end.
    if (!rowsIntact(reason))
        return Outcome::Failed;
    return !progress || progress(total) ? Outcome::Written : Outcome::Stopped;
}

bool GridWorkbook::rowsIntact(QString* reason)
{
    // In constant-memory mode finished rows go to a scratch file whose write errors the library
    // does not report; a full disk would otherwise give a workbook with rows missing.
    FILE* scratch = m_sheet ? m_sheet->optimize_tmpfile : nullptr;
    if (!scratch)
        return true;
    // errno is cleared so that a value left by earlier calls is not taken as the reason for this
    // failure.
    errno = 0;
    if (std::fflush(scratch) == 0 && !std::ferror(scratch))
        return true;
    if (reason) {
        const QString system = systemErrorReason(errno);
        *reason = system.isEmpty() ? libraryErrorReason(LXW_ERROR_CREATING_TMPFILE) : system;
    }
    return false;
}

void GridWorkbook::writeCell(std::uint32_t row, std::uint16_t column, const Column& plan, const QVariant& value)
{
    switch (plan.kind) {
    case GridColumn::Kind::CheckBox:
        // A null value still gets a cell, holding whatever isStoredTrue makes of it.
        worksheet_write_boolean(m_sheet, row, column, isStoredTrue(value), nullptr);
        return;
    case GridColumn::Kind::Lookup: writeText(row, column, plan.shown->shownText(value)); return;
    case GridColumn::Kind::Currency:
    case GridColumn::Kind::Money: {
        if (value.isNull())
            return;
        bool ok = false;
        // Values that do not convert, and infinities or NaN, fall back to the column's text, so
        // nothing is lost.
        const double amount = value.toDouble(&ok);
        if (ok && std::isfinite(amount))
            worksheet_write_number(m_sheet, row, column, amount,
                                   plan.kind == GridColumn::Kind::Money ? m_money : m_currency);
        else
            writeText(row, column, plan.shown->shownText(value));
        return;
    }
    // The column's shown value cuts the time off, and writeValue then picks the cell type from
    // what comes back.
    case GridColumn::Kind::DateOnly: writeValue(row, column, plan.shown->shownValue(value)); return;
    case GridColumn::Kind::Plain: writeValue(row, column, value); return;
    }
}

void GridWorkbook::writeValue(std::uint32_t row, std::uint16_t column, const QVariant& value)
{
    if (value.isNull())
        return;
    switch (value.typeId()) {
    case QMetaType::Bool: worksheet_write_boolean(m_sheet, row, column, value.toBool(), nullptr); return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Example: 123456789012345 (15 digits) is written as a number, while 1234567890123456
        // becomes text. The same limit sends large non-integers and infinities to text.
        if (std::isfinite(number) && std::abs(number) < kExactIntegers)
            worksheet_write_number(m_sheet, row, column, number, nullptr);
        else
            writeText(row, column, ValueConversion::toText(value));
        return;
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        // A QDate becomes midnight of that day, so both types share one path.
        const QDateTime moment =
            value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0)) : value.toDateTime();
        const QDate date = moment.date();
        const QTime time = moment.time();
        // A sheet counts days from 1900; earlier dates can only be kept as text.
        if (!date.isValid() || date.year() < 1900 || date.year() > 9999) {
            writeText(row, column, ValueConversion::toText(value));
            return;
        }
        // Milliseconds go into the fractional seconds, e.g. 12:30:05.250 gives 5.25.
        lxw_datetime cell = {date.year(), date.month(),  date.day(),
                             time.hour(), time.minute(), time.second() + time.msec() / 1000.0};
        // A date-time exactly at midnight gets the date-only format, as every QDate does.
        const bool withTime = value.typeId() == QMetaType::QDateTime && time != QTime(0, 0);
        worksheet_write_datetime(m_sheet, row, column, &cell, withTime ? m_dateTime : m_date);
        return;
    }
    default: writeText(row, column, ValueConversion::toText(value));
    }
}

void GridWorkbook::writeText(std::uint32_t row, std::uint16_t column, const QString& text)
{
    if (text.isEmpty())
        return;
    // Cleaning can shorten or empty the text, hence the second empty check below.
    QString shown = needsCleaning(text) ? withoutControlCharacters(text) : text;
    if (shown.size() > kMaxCellText)
        shown.truncate(shown.at(kMaxCellText - 1).isHighSurrogate() ? kMaxCellText - 1 : kMaxCellText);
    if (!shown.isEmpty())
        worksheet_write_string(m_sheet, row, column, shown.toUtf8().constData(), nullptr);
}

bool GridWorkbook::finish(QString* reason)
{
    if (!m_workbook)
        return false;
    // The pointers are cleared before closing because workbook_close frees the workbook even when
    // it fails. A later discard or the destructor must not free it again.
    lxw_workbook* workbook = m_workbook;
    m_workbook = nullptr;
    m_sheet = nullptr;
    errno = 0;
    const lxw_error error = workbook_close(workbook); // frees the workbook, also on failure
    // errno is read at once, before anything else can change it.
    const int systemError = errno;
    if (error == LXW_NO_ERROR)
        return true;
    if (reason) {
        const QString system = systemErrorReason(systemError);
        *reason = system.isEmpty() ? libraryErrorReason(error) : system;
    }
    return false;
}

void GridWorkbook::discard()
{
    // Freeing a workbook does not close its sheet's scratch file, which would hold its disk
    // space until the program ends.
    if (m_sheet && m_sheet->optimize_tmpfile) {
        std::fclose(m_sheet->optimize_tmpfile);
        // Cleared so that a second discard does not close the same file again.
        m_sheet->optimize_tmpfile = nullptr;
    }
    if (m_workbook)
        lxw_workbook_free(m_workbook);
    m_workbook = nullptr;
    m_sheet = nullptr;
}
