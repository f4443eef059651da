/*
 * Writes a charge sheet to a spreadsheet workbook through libxlsxwriter, and turns the sheet's
 * rows into display texts and a title. `write` makes a scratch file beside the target, lets
 * SheetWriter stream the rows into it in constant-memory mode, checks the library's scratch stream
 * for lost writes, closes the workbook and only then renames it over the target. Rows arrive from
 * groupedRows in order; a unit heading row is put before each new unit's lines. The Column enum
 * fixes the positions shared by the workbook, kWidths, columnCaptions and rowTexts. Failures
 * become reasons for the user: the system error is tried first, then the library's code.
 */
#include "charges/ChargeWorkbook.h"

#include "charges/ChargeSheet.h"
#include "support/Settlement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <xlsxwriter.h>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace ChargeWorkbook {

namespace {

// Positions by count: Charge1 is 6, the four charges take 6 to 9, SharedFee1 is 10, Total 12,
// Account 13, Note 14, so ColumnCount is 15.
enum Column : lxw_col_t {
    StaffNumber,
    Name,
    Department,
    Bed,
    Days,
    Rent,
    Charge1,
    SharedFee1 = Charge1 + 4,
    Total = SharedFee1 + 2,
    Account,
    Note,
    ColumnCount
};

// One width per Column, in enum order; the array must keep exactly ColumnCount entries.
constexpr double kWidths[ColumnCount] = {10, 10, 16, 10, 6, 10, 10, 10, 10, 10, 14, 14, 11, 22, 36};

// Characters XML cannot carry; a workbook holding one would not open.
QByteArray cellText(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    // Keeps tab, newline, carriage return and everything from 0x20 below 0xFFFE, so the other
    // control characters, 0xFFFE and 0xFFFF are dropped, while both halves of a surrogate pair
    // pass and characters beyond the basic plane survive.
    for (const QChar c : text)
        if ((c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r') && c.unicode() < 0xFFFE)
            clean += c;
    return clean.toUtf8();
}

QString libraryReason(lxw_error error, int systemError)
{
    // The system cause is more telling than the library's code: a full disk during a scratch-file
    // failure is reported as 磁盘空间不足 rather than as the temporary folder.
    switch (systemError) {
    case ENOSPC: return QStringLiteral("磁盘空间不足");
    case EACCES:
    case EPERM: return QStringLiteral("没有写入权限");
    case EROFS: return QStringLiteral("磁盘是只读的");
    case EIO: return QStringLiteral("磁盘读写错误");
    default: break;
    }
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return QStringLiteral("内存不足");
    case LXW_ERROR_CREATING_XLSX_FILE: return QStringLiteral("无法创建文件");
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("无法使用临时文件夹 %1").arg(QDir::toNativeSeparators(QDir::tempPath()));
    default: return QStringLiteral("写入文件时出错（错误代码 %1）").arg(int(error));
    }
}

// Why no file can be made in the folder of `path`.
QString folderReason(const QString& path)
{
    // Tested in order of cause: a missing folder, a path that is a file, a folder without write
    // permission, and only then a generic refusal.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.exists())
        return QStringLiteral("文件夹不存在");
    if (!folder.isDir())
        return QStringLiteral("路径不是文件夹");
    if (!folder.isWritable())
        return QStringLiteral("没有写入权限");
    return QStringLiteral("无法在该文件夹中创建文件");
}

// Puts the finished file in the place of `to` in one step, so that an older file there stays
// whole until the new one is complete.
bool replaceFile(const QString& from, const QString& to, QString* reason)
{
#ifdef Q_OS_WIN
    // MOVEFILE_REPLACE_EXISTING lets the move overwrite the old workbook, and
    // MOVEFILE_WRITE_THROUGH makes the call return only once the move is on disk.
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD error = GetLastError();
    // These three errors are what Windows gives when another program holds the target open.
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED)
        *reason = QStringLiteral("文件正被其他程序打开，请先在电子表格程序中关闭它");
    else
        *reason = QStringLiteral("无法替换原有文件（错误代码 %1）").arg(error);
    return false;
#else
    // rename replaces an existing file in one step when both names are on one file system, which
    // holds because the scratch file is made in the target's folder.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (QFileInfo(to).isDir())
        *reason = QStringLiteral("同名的文件夹已经存在");
    else if (errno == EACCES || errno == EPERM)
        *reason = QStringLiteral("没有写入权限");
    else
        *reason = QStringLiteral("无法替换原有文件");
    return false;
#endif
}

// The first column of a subtotal row.
QString sumLabel(ChargeSheetRow::Kind kind)
{
    switch (kind) {
    case ChargeSheetRow::Kind::DepartmentSubtotal: return QStringLiteral("部门小计");
    case ChargeSheetRow::Kind::UnitSubtotal: return QStringLiteral("单位合计");
    case ChargeSheetRow::Kind::GrandTotal: return QStringLiteral("总计");
    case ChargeSheetRow::Kind::Line: break;
    }
    return {};
}

// The second and third columns of a subtotal row: the unit's name, the department's, or the
// number of lines of the whole sheet.
QString sumName(const ChargeSheetRow& row)
{
    // A department subtotal leaves this column empty; its department is written in the third
    // column by the caller.
    switch (row.kind) {
    case ChargeSheetRow::Kind::UnitSubtotal: return row.unit;
    case ChargeSheetRow::Kind::GrandTotal: return QStringLiteral("%1 行").arg(row.sums.lines);
    default: return {};
    }
}

// The last column: why a line has fewer days, an adjustment's reason, an amount that is no number.
QString noteOf(const ChargeLine& line)
{
    // An adjustment's reason gets the 调整 prefix, and a problem is appended after a Chinese
    // semicolon so neither hides the other.
    QString note =
        line.kind == ChargeLine::Kind::Adjustment ? QStringLiteral("调整：%1").arg(line.reason) : line.reason;
    if (!line.problem.isEmpty())
        note = note.isEmpty() ? line.problem : note + QStringLiteral("；") + line.problem;
    return note;
}

QString titleOf(const ChargeSheet& sheet)
{
    return QStringLiteral("%1 月度收费表").arg(ChargeMonths::caption(sheet.month));
}

QString periodOf(const ChargeSheet& sheet)
{
    return QStringLiteral("%1 至 %2")
        .arg(sheet.periodFirstDay.toString(QStringLiteral("yyyy-MM-dd")),
             sheet.periodLastDay.toString(QStringLiteral("yyyy-MM-dd")));
}

QString postedText(const ChargeSheet& sheet)
{
    if (!sheet.posted)
        return QStringLiteral("未入账");
    return QStringLiteral("已入账（%1，操作员 %2）")
        .arg(sheet.postedAt.toString(QStringLiteral("yyyy-MM-dd hh:mm")), sheet.postedBy);
}

// The sheet's rows written one after another (constant memory: each row goes to disk once the
// next begins).
class SheetWriter {
public:
    // The worksheet and the four formats belong to the workbook and are freed with it; a null
    // worksheet is reported through valid().
    explicit SheetWriter(lxw_workbook* workbook) : m_workbook(workbook)
    {
        m_sheet = workbook_add_worksheet(workbook, "收费表");
        m_title = workbook_add_format(workbook);
        format_set_bold(m_title);
        format_set_font_size(m_title, 14);
        m_bold = workbook_add_format(workbook);
        format_set_bold(m_bold);
        m_money = workbook_add_format(workbook);
        format_set_num_format(m_money, "0.00");
        m_boldMoney = workbook_add_format(workbook);
        format_set_num_format(m_boldMoney, "0.00");
        format_set_bold(m_boldMoney);
    }

    bool valid() const { return m_sheet != nullptr; }

    void write(const ChargeSheet& sheet, const QStringList& captions)
    {
        for (lxw_col_t column = 0; column < ColumnCount; ++column)
            worksheet_set_column(m_sheet, column, column, kWidths[column], nullptr);
        // Freezes the first two rows, the title and the column captions, so they stay in view
        // while scrolling.
        worksheet_freeze_panes(m_sheet, 2, 0);

        text(0, StaffNumber, titleOf(sheet), m_title);
        text(0, Department,
             QStringLiteral("%1 至 %2")
                 .arg(sheet.periodFirstDay.toString(QStringLiteral("yyyy-MM-dd")),
                      sheet.periodLastDay.toString(QStringLiteral("yyyy-MM-dd"))));
        // Charge1 + 1 is column 7, to the right of the period text that starts in column 2.
        text(0, Charge1 + 1, postedText(sheet), m_bold);
        for (int column = 0; column < captions.size(); ++column)
            text(1, lxw_col_t(column), captions[column], m_bold);

        // In constant-memory mode rows must be written in ascending order, so every write uses
        // `row` and then moves it on, never going back.
        lxw_row_t row = 2;
        QString unit;
        bool first = true;
        for (const ChargeSheetRow& entry : groupedRows(sheet)) {
            switch (entry.kind) {
            case ChargeSheetRow::Kind::Line:
                // `first` forces a heading for the very first line even when its unit is empty,
                // since `unit` starts empty and the comparison alone would skip it.
                if (first || entry.unit != unit) {
                    text(row++, StaffNumber, QStringLiteral("单位：%1").arg(entry.unit), m_bold);
                    unit = entry.unit;
                    first = false;
                }
                line(row++, *entry.line);
                break;
            case ChargeSheetRow::Kind::DepartmentSubtotal:
            case ChargeSheetRow::Kind::UnitSubtotal:
            case ChargeSheetRow::Kind::GrandTotal:
                text(row, StaffNumber, sumLabel(entry.kind), m_bold);
                text(row, Name, sumName(entry), m_bold);
                text(row, Department,
                     entry.kind == ChargeSheetRow::Kind::DepartmentSubtotal ? entry.department : QString(), m_bold);
                sums(row++, entry.sums);
                break;
            }
        }
    }

    // True when the rows written so far reached the library's scratch file intact: its write
    // errors are not reported otherwise, and a full disk would give a workbook with rows missing.
    bool rowsIntact() const
    {
        // optimize_tmpfile is the worksheet's scratch stream in constant-memory mode; without one
        // there is nothing to check.
        FILE* scratch = m_sheet ? m_sheet->optimize_tmpfile : nullptr;
        if (!scratch)
            return true;
        // errno is cleared so that, on failure, the caller reads the flush's own cause rather than
        // an older value.
        errno = 0;
        return std::fflush(scratch) == 0 && !std::ferror(scratch);
    }

    // Frees the scratch file of a workbook that will not be closed.
    void discard()
    {
        // The stream is closed and its pointer cleared before the workbook is freed, since
        // workbook_close, which would finish with it, is never called here.
        if (m_sheet && m_sheet->optimize_tmpfile) {
            std::fclose(m_sheet->optimize_tmpfile);
            m_sheet->optimize_tmpfile = nullptr;
        }
        lxw_workbook_free(m_workbook);
    }

private:
    void text(lxw_row_t row, lxw_col_t column, const QString& value, lxw_format* format = nullptr)
    {
        // An empty text leaves the cell blank instead of writing an empty string cell.
        if (!value.isEmpty())
            worksheet_write_string(m_sheet, row, column, cellText(value).constData(), format);
    }

    void money(lxw_row_t row, lxw_col_t column, qint64 cents, lxw_format* format)
    {
        // Cents become yuan for the 0.00 format: 123456 cents are written as 1234.56.
        worksheet_write_number(m_sheet, row, column, double(cents) / 100.0, format);
    }

    void line(lxw_row_t row, const ChargeLine& line)
    {
        text(row, StaffNumber, line.staffNumber);
        text(row, Name, line.name);
        text(row, Department, line.department);
        text(row, Bed, line.bed);
        // An adjustment has no days or parts, only a total, so those cells stay blank.
        if (line.kind == ChargeLine::Kind::Charge) {
            worksheet_write_number(m_sheet, row, Days, line.days, nullptr);
            money(row, Rent, line.rent, m_money);
            for (int i = 0; i < 4; ++i)
                money(row, lxw_col_t(Charge1 + i), line.charges[size_t(i)], m_money);
            for (int i = 0; i < 2; ++i)
                money(row, lxw_col_t(SharedFee1 + i), line.sharedFees[size_t(i)], m_money);
        }
        money(row, Total, line.total, m_money);
        text(row, Account, line.account);
        text(row, Note, noteOf(line));
    }

    void sums(lxw_row_t row, const ChargeSums& sums)
    {
        money(row, Rent, sums.rent, m_boldMoney);
        for (int i = 0; i < 4; ++i)
            money(row, lxw_col_t(Charge1 + i), sums.charges[size_t(i)], m_boldMoney);
        for (int i = 0; i < 2; ++i)
            money(row, lxw_col_t(SharedFee1 + i), sums.sharedFees[size_t(i)], m_boldMoney);
        money(row, Total, sums.total, m_boldMoney);
    }

    lxw_workbook* m_workbook;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_title = nullptr;
    lxw_format* m_bold = nullptr;
    lxw_format* m_money = nullptr;
    lxw_format* m_boldMoney = nullptr;
};

} // namespace

QStringList columnCaptions(const QStringList& chargeCaptions)
{
    // The order follows the Column enum: six fixed captions, four charges, two shared fees, then
    // total, account and note, 15 in all.
    QStringList captions{QStringLiteral("工号"),     QStringLiteral("姓名"), QStringLiteral("部门"),
                         QStringLiteral("铺位编号"), QStringLiteral("天数"), QStringLiteral("房租")};
    for (int i = 0; i < 4; ++i) {
        const QString caption = chargeCaptions.value(i).trimmed();
        // A blank setting becomes 自定义费N counted from one: an empty third caption reads 自定义费3.
        captions << (caption.isEmpty() ? QStringLiteral("自定义费%1").arg(i + 1) : caption);
    }
    captions << QStringLiteral("开水器公摊电费") << QStringLiteral("外用冷水公摊水费") << QStringLiteral("合计")
             << QStringLiteral("账号") << QStringLiteral("说明");
    return captions;
}

// Always yields ColumnCount texts in column order. A charge line gives 4 + 1 + 8 + 2, an
// adjustment 4 + 8 blanks + total + 2, a subtotal 5 + 8 + 2, each 15.
QStringList rowTexts(const ChargeSheetRow& row)
{
    QStringList texts;
    texts.reserve(ColumnCount);
    const auto amounts = [&texts](qint64 rent, const std::array<qint64, 4>& charges, const std::array<qint64, 2>& fees,
                                  qint64 total) {
        texts << Settlement::centsText(rent);
        for (const qint64 charge : charges)
            texts << Settlement::centsText(charge);
        for (const qint64 fee : fees)
            texts << Settlement::centsText(fee);
        texts << Settlement::centsText(total);
    };
    if (row.kind == ChargeSheetRow::Kind::Line) {
        const ChargeLine& line = *row.line;
        texts << line.staffNumber << line.name << line.department << line.bed;
        if (line.kind == ChargeLine::Kind::Charge) {
            texts << QString::number(line.days);
            amounts(line.rent, line.charges, line.sharedFees, line.total);
        } else {
            // Days to Total is columns 4 to 11, eight blanks, so that the total lands in column
            // 12.
            for (int i = Days; i < Total; ++i)
                texts << QString();
            texts << Settlement::centsText(line.total);
        }
        texts << line.account << noteOf(line);
    } else {
        texts << sumLabel(row.kind) << sumName(row)
              << (row.kind == ChargeSheetRow::Kind::DepartmentSubtotal ? row.department : QString()) << QString()
              << QString();
        amounts(row.sums.rent, row.sums.charges, row.sums.sharedFees, row.sums.total);
        texts << QString() << QString();
    }
    return texts;
}

QString title(const ChargeSheet& sheet)
{
    // For example the month's caption with 月度收费表, the period in parentheses, then 未入账 or the
    // posting time and operator.
    return QStringLiteral("%1（%2）%3").arg(titleOf(sheet), periodOf(sheet), postedText(sheet));
}

bool write(const QString& path, const ChargeSheet& sheet, const QStringList& chargeCaptions, QString* error)
{
    QString reason;
    // Stores the reason only when the caller asked for one; the result is always false.
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // The workbook goes to a temporary file beside the target, renamed once complete.
    const QFileInfo target(path);
    // A hidden name beside the target with a random suffix, so the final rename stays within one
    // folder.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                             QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return fail(folderReason(path));
    // A temporary file is its owner's alone; the workbook is read as any other file.
    temporary.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // The name is kept and the file closed so that the library can open it by path; the
    // QTemporaryFile object still deletes it on every early return.
    const QString scratchName = temporary.fileName();
    temporary.close();

    // tmpdir points into this byte array, which lives until write returns, beyond the workbook's
    // whole use.
    const QByteArray tempFolder = QFile::encodeName(QDir::toNativeSeparators(QDir::tempPath()));
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tempFolder.constData());
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(scratchName).constData(), &options);
    if (!workbook)
        return fail(libraryReason(LXW_ERROR_MEMORY_MALLOC_FAILED, 0));
    SheetWriter writer(workbook);
    // Without a worksheet the workbook is never closed, so discard must free it.
    if (!writer.valid()) {
        writer.discard();
        return fail(libraryReason(LXW_ERROR_CREATING_TMPFILE, 0));
    }
    writer.write(sheet, columnCaptions(chargeCaptions));
    // Checked before closing, because closing would build the file from a truncated scratch stream
    // without reporting it.
    if (!writer.rowsIntact()) {
        // Taken before discard, whose closing and freeing may change errno.
        const int systemError = errno;
        writer.discard();
        return fail(libraryReason(LXW_ERROR_CREATING_TMPFILE, systemError));
    }
    // Cleared so that a library failure with no system cause falls through to the library's error
    // code in libraryReason.
    errno = 0;
    const lxw_error closed = workbook_close(workbook); // frees the workbook, also on failure
    if (closed != LXW_NO_ERROR)
        return fail(libraryReason(closed, errno));
    if (!replaceFile(scratchName, path, &reason))
        return fail(reason);
    // The file now lives under `path`; auto-removal is turned off so the object does not try to
    // delete it by its scratch name.
    temporary.setAutoRemove(false);
    return true;
}

} // namespace ChargeWorkbook
