// Lists kept in .xlsx workbooks: the forms two writers give (shared and inline strings, rich
// text, skipped cells and rows, date styles, ticks, formula results), cell texts, the sheet read
// in blocks, a round trip through the program's own export, and files refused with a reason.
#include "common/TestArchives.h"
#include "common/TestFolder.h"
#include "controls/DataGrid.h"
#include "data/DataModule.h"
#include "data/engine/DatabaseError.h"
#include "export/GridWorkbook.h"
#include "importer/XlsxFile.h"
#include "importer/XlsxValues.h"
#include "importer/XlsxWorkbook.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <xlsxwriter.h>

using Records = QList<QStringList>;
using Members = QList<QPair<QString, QByteArray>>;

namespace {

// Namespace attributes for the hand-built workbook, sheet and shared-string parts.
const QByteArray kMain = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
const QByteArray kRelationships = R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// lines holds, for each record, the row number the sheet gives it, so rows that are skipped show
// as gaps.
struct Read {
    Records records;
    QList<qint64> lines;
    QString error; // the refusal's message, empty when the whole list was read
};

// Records read before a DatabaseError are kept. This lets refusesBrokenFiles check how far reading
// got before the file was refused.
Read readAll(const QString& path)
{
    Read read;
    try {
        XlsxFile file(path);
        QStringList fields;
        qint64 line = 0;
        while (file.next(fields, line)) {
            read.records << fields;
            read.lines << line;
        }
    } catch (const DatabaseError& error) {
        read.error = error.message();
    }
    return read;
}

// A workbook as libxlsxwriter writes it: shared strings, or inline strings in its
// constant-memory mode (the one the program's export uses).
QByteArray writtenBook(bool constantMemory)
{
    // The temporary folder is removed when the function returns, so the file's bytes are read
    // before that.
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath("written.xlsx"));
    const QByteArray scratch = QFile::encodeName(folder.path());
    lxw_workbook_options options = {};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    // libxlsxwriter's tmpdir field is a non-const char*. scratch outlives workbook_close, where
    // the scratch files are used.
    options.tmpdir = const_cast<char*>(scratch.constData());
    lxw_workbook* book = workbook_new_opt(path.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "名单");
    lxw_format* day = workbook_add_format(book);
    format_set_num_format(day, "yyyy-mm-dd");
    lxw_format* moment = workbook_add_format(book);
    format_set_num_format(moment, "yyyy-mm-dd hh:mm:ss");
    lxw_format* builtInDay = workbook_add_format(book);
    // Built-in number format 14 is a date format, given by index rather than by a format string.
    format_set_num_format_index(builtInDay, 14);
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "0.00");

    const QStringList header = {"铺位编号", "姓名", "押金", "入住日期", "登记时间", "已入住", "备注"};
    for (int column = 0; column < header.size(); ++column)
        worksheet_write_string(sheet, 0, lxw_col_t(column), header[column].toUtf8().constData(), nullptr);
    // libxlsxwriter rows and columns count from 0, so sheet row 2 is index 1. The fields are year,
    // month, day, hour, minute, second.
    lxw_datetime checkIn = {2024, 3, 5, 0, 0, 0};
    lxw_datetime recorded = {2024, 3, 5, 14, 30, 0};
    worksheet_write_string(sheet, 1, 0, "A101-1", nullptr);
    worksheet_write_string(sheet, 1, 1, "张三", nullptr);
    worksheet_write_number(sheet, 1, 2, 300, nullptr);
    worksheet_write_datetime(sheet, 1, 3, &checkIn, day);
    worksheet_write_datetime(sheet, 1, 4, &recorded, moment);
    worksheet_write_boolean(sheet, 1, 5, 1, nullptr);
    // The spaces around the text must come back unchanged.
    worksheet_write_string(sheet, 1, 6, "  两边有空格 ", nullptr);
    // Written as a string, "007" keeps its leading zeros.
    worksheet_write_string(sheet, 2, 0, "007", nullptr);
    worksheet_write_string(sheet, 2, 1, "李四", nullptr);
    // The "0.00" format does not change the text read: 0.1 is expected as "0.1".
    worksheet_write_number(sheet, 2, 2, 0.1, money);
    worksheet_write_boolean(sheet, 2, 5, 0, nullptr);
    // The reader takes the cached result "007x", not the formula.
    worksheet_write_formula_str(sheet, 2, 6, "=A3&\"x\"", nullptr, "007x");
    // Row 4 is left out; row 5 skips a column and ends in a styled empty cell.
    worksheet_write_string(sheet, 4, 0, "王五", nullptr);
    worksheet_write_number(sheet, 4, 2, 13800138000.0, nullptr);
    worksheet_write_blank(sheet, 4, 6, money);
    // Row 6 holds only a styled blank and yields no record.
    worksheet_write_blank(sheet, 5, 1, day); // a row without a value
    worksheet_write_formula_num(sheet, 6, 0, "=1+2", nullptr, 3);
    // 45356.5 under the date-only built-in format still reads as 2024-03-05 12:00:00, because the
    // half day is kept.
    worksheet_write_number(sheet, 6, 1, 45356.5, builtInDay);
    // An empty result makes the tests' QVERIFY(!bytes.isEmpty()) fail.
    if (workbook_close(book) != LXW_NO_ERROR)
        return {};
    QFile file(folder.filePath("written.xlsx"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const Records kWrittenRecords = {
    {"铺位编号", "姓名", "押金", "入住日期", "登记时间", "已入住", "备注"},
    {"A101-1", "张三", "300", "2024-03-05", "2024-03-05 14:30:00", "1", "  两边有空格 "},
    {"007", "李四", "0.1", "", "", "0", "007x"},
    {"王五", "", "13800138000"},
    {"3", "2024-03-05 12:00:00"},
};

// properties goes before <sheets>, where a <workbookPr> element is placed.
QByteArray workbookPart(const QByteArray& sheets, const QByteArray& properties = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook " + kMain + " " + kRelationships +
           ">" + properties + "<sheets>" + sheets + "</sheets></workbook>";
}

QByteArray relationsPart(const QList<QPair<QByteArray, QByteArray>>& targets)
{
    QByteArray part = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const auto& [id, target] : targets)
        part += "<Relationship Id=\"" + id +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"" +
                target + "\"/>";
    return part + "</Relationships>";
}

// The dimension always claims A1:G9 whatever the rows are. The empty-sheet case shows the reader
// takes no records from it.
QByteArray sheetPart(const QByteArray& rows)
{
    return "<worksheet " + kMain + " " + kRelationships + "><dimension ref=\"A1:G9\"/><sheetData>" + rows +
           "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
           "footer=\"0.3\"/></worksheet>";
}

// A workbook of one sheet, the first sheet's rows given, with shared strings when given.
Members smallBook(const QByteArray& rows, const QByteArray& sharedStrings = {}, const QByteArray& properties = {})
{
    Members members = {
        {"xl/workbook.xml", workbookPart(R"(<sheet name="名单" sheetId="1" r:id="rId1"/>)", properties)},
        {"xl/_rels/workbook.xml.rels", relationsPart({{"rId1", "worksheets/sheet1.xml"}})},
        {"xl/worksheets/sheet1.xml", sheetPart(rows)},
    };
    if (!sharedStrings.isEmpty())
        members << QPair<QString, QByteArray>{"xl/sharedStrings.xml", "<sst " + kMain + ">" + sharedStrings + "</sst>"};
    return members;
}

// A workbook written by hand, its parts in an unusual order: the first of two sheets kept
// under another name (an absolute target), rich text and a phonetic guide in the shared
// strings, escaped characters, dates by a custom and by built-in formats, a custom format that
// only quotes a d, ticks, a formula's text, an error, cells without references, skipped cells
// and rows, trailing empty cells.
Members handWrittenBook()
{
    // Shared text 1 is rich text whose runs join into "入住 日期". Text 2 carries a phonetic guide
    // that is not read. In text 3, _x000D_ becomes a carriage return, and _x005F_ escapes the
    // underscore, which leaves "_x0041_" as literal text. Text 6 is empty.
    const QByteArray strings = R"(<si><t>姓名</t></si>
<si><r><rPr><b/><sz val="11"/></rPr><t>入住</t></r><r><t xml:space="preserve"> 日期</t></r></si>
<si><t>张三</t><rPh sb="0" eb="2"><t>ちょうさん</t></rPh><phoneticPr fontId="1"/></si>
<si><t>第一行_x000D_
第二行_x005F_x0041_</t></si>
<si><t xml:space="preserve">  两边有空格  </t></si>
<si><t>已入住</t></si>
<si><t/></si>)";
    // cellXfs index 1 uses the custom date format 176 and index 2 the non-date format 177. Index 3
    // uses built-in date 14 without applyNumberFormat, and index 4 uses built-in 22. The
    // cellStyleXfs entry with format 14 is not taken for a cell style: C9, which has no style,
    // still reads as the number 2.
    const QByteArray styles = "<styleSheet " + kMain + R"(><numFmts count="2">
<numFmt numFmtId="176" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/>
<numFmt numFmtId="177" formatCode="0.0&quot;d&quot;"/></numFmts>
<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>
<cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="176" applyNumberFormat="1"/><xf numFmtId="177"/><xf numFmtId="14"/><xf numFmtId="22"/></cellXfs>
</styleSheet>)";
    // D1 is absent and reads as "". Rows 3, 5, 7 and 8 are skipped. Row 6 holds only an empty
    // styled cell and an empty shared text, so it gives no record. Row 9's cells have no
    // references and take columns A to C in turn before E9. E9's 45356.99999999 rounds to the next
    // day.
    const QByteArray rows =
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>5</v></c><c r="E1" t="inlineStr"><is><r><t>备</t></r><r><t>注</t></r></is></c></row>
<row r="2" spans="1:5"><c r="A2" t="s"><v>2</v></c><c r="B2" s="1"><v>45356</v></c><c r="C2" t="b"><v>1</v></c><c r="D2" s="2"><v>1.5</v></c><c r="E2" t="s"><v>3</v></c></row>
<row r="4"><c r="A4" t="s" s="0"><v>4</v></c><c r="B4" s="4"><v>45356.604166666664</v></c><c r="C4" t="b"><v>0</v></c><c r="F4" s="1"/><c r="G4" t="s"><v>6</v></c></row>
<row r="6"><c r="A6" s="1"/><c r="B6" t="s"><v>6</v></c></row>
<row r="9"><c t="str"><f>A2&amp;"!"</f><v>张三!</v></c><c t="e"><f>1/0</f><v>#DIV/0!</v></c><c><f>1+1</f><v>2</v></c><c r="E9" s="3"><v>45356.99999999</v></c></row>)";
    // workbook.xml lists rId7 first. Its absolute target /xl/worksheets/list.xml is the sheet
    // read, and sheet1.xml (其他) never is.
    return {
        {"xl/worksheets/list.xml", sheetPart(rows)},
        {"xl/worksheets/sheet1.xml",
         sheetPart(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>第二张</t></is></c></row>)")},
        {"xl/sharedStrings.xml", "<sst " + kMain + ">" + strings + "</sst>"},
        {"xl/styles.xml", styles},
        {"xl/_rels/workbook.xml.rels",
         relationsPart({{"rId1", "worksheets/sheet1.xml"}, {"rId7", "/xl/worksheets/list.xml"}})},
        {"xl/workbook.xml",
         workbookPart(R"(<sheet name="名单" sheetId="2" r:id="rId7"/><sheet name="其他" sheetId="1" r:id="rId1"/>)")},
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
    };
}

// An empty result marks a failed archive, which the tests catch with QVERIFY(!bytes.isEmpty()).
QByteArray zipped(const Members& members)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("book.xlsx");
    if (!writeArchive(path, members))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Beds in a grid of the kinds of column a list window exports.
struct BedGrid {
    BedGrid()
    {
        // expand9 holds text: a time on bed 11 and a bare day on bed 12. Bed 12 leaves expand12
        // and field1 null.
        folder.exec("insert into baseinfo(id, flag, code, expand12, expand9, expand10, field1)"
                    " values (11, 4, '101', 1200.5, '2024-03-05 14:30:00', 1, 2)");
        folder.exec("insert into baseinfo(id, flag, code, expand9, expand10) values (12, 4, '007', '2024-12-31', 0)");
        dm = std::make_unique<DataModule>(folder.path(), folder.path());
        dm->connectDatabase(QString());
        // window is declared after dm and folder, so it is destroyed before them. The grid is
        // given window as its parent.
        window = std::make_unique<QWidget>();
        grid = new DataGrid(window.get());
        grid->addColumn("cxCode", "铺位编号", "code");
        grid->addColumn("cxFee", "床位费", "expand12", GridColumn::Kind::Currency);
        grid->addColumn("cxDay", "启用日期", "expand9", GridColumn::Kind::DateOnly);
        grid->addColumn("cxMoment", "登记时间", "expand9");
        grid->addColumn("cxUsed", "已住", "expand10", GridColumn::Kind::CheckBox);
        grid->addColumn("cxCount", "人数", "field1");
        // The columns are added before the data source is set, and their order is the column order
        // of the export.
        grid->setDataSource(&dm->bedsSource);
    }

    TestFolder folder;
    std::unique_ptr<DataModule> dm;
    std::unique_ptr<QWidget> window;
    DataGrid* grid;
};

} // namespace

class tst_xlsxfile : public QObject {
    Q_OBJECT

private slots:
    void readsRecords_data();
    void readsRecords();
    void refusesBrokenFiles_data();
    void refusesBrokenFiles();
    void refusesSharedTextsBeyondTheBound();
    void numberTexts_data();
    void numberTexts();
    void dateTexts_data();
    void dateTexts();
    void dateFormats_data();
    void dateFormats();
    void readsTheSheetInBlocks();
    void readsTheProgramsOwnExport();
};

void tst_xlsxfile::readsRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Records>("records");
    QTest::addColumn<QList<qint64>>("lines");

    // Index 3 is never written and index 5 holds only a blank, so sheet rows 4 and 6 are missing
    // from the lines.
    const QList<qint64> writtenLines = {1, 2, 3, 5, 7};
    QTest::newRow("libxlsxwriter, shared strings") << writtenBook(false) << kWrittenRecords << writtenLines;
    QTest::newRow("libxlsxwriter, inline strings") << writtenBook(true) << kWrittenRecords << writtenLines;
    QTest::newRow("written by hand") << zipped(handWrittenBook())
                                     << Records{{"姓名", "入住 日期", "已入住", "", "备注"},
                                                {"张三", "2024-03-05", "1", "1.5", "第一行\r\n第二行_x0041_"},
                                                {"  两边有空格  ", "2024-03-05 14:30:00", "0"},
                                                {"张三!", "#DIV/0!", "2", "", "2024-03-06"}}
                                     << QList<qint64>{1, 2, 4, 9};

    const QByteArray styles =
        "<styleSheet " + kMain + R"(><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs></styleSheet>)";
    // In the 1904 system serial 0 is 1904-01-01. 1904 is a leap year, so 366 is 1905-01-01. Rows 1
    // and 2 are absent and produce no empty records.
    Members date1904 = smallBook(R"(<row r="3"><c r="A3" s="1"><v>0</v></c><c r="B3" s="1"><v>366</v></c></row>)", {},
                                 R"(<workbookPr date1904="1"/>)");
    // smallBook writes no styles part, so the date style is added here.
    date1904 << QPair<QString, QByteArray>{"xl/styles.xml", styles};
    QTest::newRow("1904 date system") << zipped(date1904) << Records{{"1904-01-01", "1905-01-01"}} << QList<qint64>{3};

    // XFD is the last of the 16384 columns, so the record has kMaxColumns-1 empty fields before
    // "1". The line is the row's r="2", not the 99999999 in the cell reference.
    QStringList lastColumn(XlsxValues::kMaxColumns - 1);
    lastColumn << "1";
    QTest::newRow("the last column; a cell's row number is not the row's")
        << zipped(smallBook(R"(<row r="2"><c r="XFD99999999"><v>1</v></c></row>)")) << Records{lastColumn}
        << QList<qint64>{2};

    // Rows without r are numbered 1 and 2 in order. Without relationships the sheet is found at
    // xl/worksheets/sheet1.xml.
    Members noList = smallBook(R"(<row><c><v>1</v></c></row><row><c r="B2" t="b"><v>1</v></c></row>)");
    noList.removeAt(1); // no relationships: the sheet has its usual name
    QTest::newRow("rows without numbers, no list of sheets")
        << zipped(noList) << Records{{"1"}, {"", "1"}} << QList<qint64>{1, 2};
    QTest::newRow("an empty sheet") << zipped(smallBook("")) << Records{} << QList<qint64>{};
}

void tst_xlsxfile::readsRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Records, records);
    QFETCH(QList<qint64>, lines);
    QVERIFY(!bytes.isEmpty());
    TestFolder folder(false);
    folder.writeBytes("list.xlsx", bytes);
    const Read read = readAll(folder.file("list.xlsx"));
    QCOMPARE(read.error, QString());
    QCOMPARE(read.records, records);
    QCOMPARE(read.lines, lines);
}

void tst_xlsxfile::refusesBrokenFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("recordsRead");
    // %1 is replaced by the escaped native path. recordsRead counts the records returned before
    // the error.
    QTest::addColumn<QString>("message"); // a pattern; the file's name comes first

    QTest::newRow("not a zip") << QStringLiteral("姓名,押金\n张三,300\n").toUtf8() << 0 << "^无法打开 %1：";
    const QByteArray whole = writtenBook(false);
    // A zip cut in half may fail when opened or while reading, so either word is accepted.
    QTest::newRow("cut short") << whole.left(whole.size() / 2) << 0 << "^无法(打开|读取) %1：";
    QTest::newRow("a zip without a workbook")
        << zipped({{"说明.txt", "hello"}, {"docProps/app.xml", "<a/>"}}) << 0 << "^%1 不是 .xlsx 工作簿";
    Members missing = smallBook("");
    // With no shared strings, the last member is the sheet.
    missing.removeLast();
    QTest::newRow("the first sheet is missing") << zipped(missing) << 0 << "^%1 的工作簿里缺少第一张工作表";
    QTest::newRow("broken shared strings")
        << zipped(smallBook("", "<si><t>姓名</si>")) << 0 << "^%1 已损坏：其中的 xl/sharedStrings.xml 不是完好的 XML";
    const QByteArray good = R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></c></row>)";
    // Row 3's <c> is never closed. Rows 1 and 2 are returned first, and the message names row 3.
    QTest::newRow("broken sheet in row 3") << zipped(smallBook(good + R"(<row r="3"><c r="A3"><v>3</v></row>)")) << 2
                                           << "^%1 的第 3 行无法读取：工作表不是完好的 XML";
    // Row 3 closes cleanly and gives no record. The fault after it names no row.
    QTest::newRow("broken sheet between rows")
        << zipped(smallBook(good + "<row r=\"3\"></row><oops>")) << 2 << "^%1 已损坏：工作表不是完好的 XML";
    // Index 1 points past the single shared text, whose only index is 0.
    QTest::newRow("a shared string that is not there")
        << zipped(smallBook(good + R"(<row r="3"><c r="B3" t="s"><v>1</v></c></row>)", "<si><t>姓名</t></si>")) << 2
        << "^%1 的第 3 行无法读取：B 列的单元格指向不存在的共享文本（1）";
    QTest::newRow("a column beyond XFD") << zipped(smallBook(good + R"(<row r="3"><c r="XFE3"><v>1</v></c></row>)"))
                                         << 2 << "^%1 的第 3 行无法读取：单元格位置“XFE3”无法识别";
    QTest::newRow("too many letters for any column")
        << zipped(smallBook(R"(<row r="1"><c r="ZZZZZZZZZZZZZZZ1"><v>1</v></c></row>)")) << 0
        << "^%1 的第 1 行无法读取：单元格位置";
    // A cell without a reference after XFD would be the 16385th column.
    QTest::newRow("too many cells without references")
        << zipped(smallBook(R"(<row r="1"><c r="XFD1"><v>1</v></c><c><v>2</v></c></row>)")) << 0
        << "^%1 的第 1 行无法读取：单元格超过了 16384 列";
    QTest::newRow("a number that is none") << zipped(smallBook(good + R"(<row r="3"><c r="C3"><v>abc</v></c></row>)"))
                                           << 2 << "^%1 的第 3 行无法读取：C 列的单元格应是数字";
    QTest::newRow("a row number that is none")
        << zipped(smallBook(good + R"(<row r="x"><c><v>1</v></c></row>)")) << 2 << "^%1 的第 3 行无法读取：行号“x”";
}

void tst_xlsxfile::refusesBrokenFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, recordsRead);
    QFETCH(QString, message);
    QVERIFY(!bytes.isEmpty());
    TestFolder folder(false);
    folder.writeBytes("list.xlsx", bytes);
    const Read read = readAll(folder.file("list.xlsx"));
    QCOMPARE(read.records.size(), recordsRead);
    // The path may hold characters special to regular expressions. It is written with native
    // separators, as in the messages.
    const QString file = QRegularExpression::escape(QDir::toNativeSeparators(folder.file("list.xlsx")));
    const QRegularExpression pattern(message.arg(file));
    QVERIFY2(pattern.match(read.error).hasMatch(), qPrintable(read.error));
}

void tst_xlsxfile::refusesSharedTextsBeyondTheBound()
{
    // Held whole in memory, the shared texts have a bound; a smaller one here stands for it.
    QByteArray strings;
    for (int i = 0; i < 20; ++i)
        strings += "<si><t>" + QByteArray(100, 'x') + "</t></si>";
    TestFolder folder(false);
    folder.writeBytes("list.xlsx", zipped(smallBook(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)", strings)));
    // The static bound is saved here. It is restored before QVERIFY2, which returns early on
    // failure, so later tests see the original bound.
    const qint64 bound = XlsxWorkbook::sharedStringsLimit;
    // 20 texts of 100 characters fit under 2 MB and read without error, but not under 1024 bytes.
    XlsxWorkbook::sharedStringsLimit = 2 * 1024 * 1024;
    QCOMPARE(readAll(folder.file("list.xlsx")).error, QString());
    XlsxWorkbook::sharedStringsLimit = 1024;
    const Read read = readAll(folder.file("list.xlsx"));
    XlsxWorkbook::sharedStringsLimit = bound;
    // The message gives the bound in whole megabytes, so 1024 bytes shows as 0 MB.
    QVERIFY2(read.error.endsWith(QStringLiteral("的共享文字超过 0 MB，工作簿太大：请把名单分成几个较小的文件再导入")),
             qPrintable(read.error));
}

void tst_xlsxfile::numberTexts_data()
{
    // Each text must read back to exactly the same double, as numberTexts checks. So 0.1 + 0.2
    // needs 17 significant digits, while 0.1 needs one.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole") << 300.0 << "300";
    QTest::newRow("a tenth") << 0.1 << "0.1";
    QTest::newRow("a sum that is not a tenth") << 0.1 + 0.2 << "0.30000000000000004";
    QTest::newRow("a third") << 1.0 / 3 << "0.3333333333333333";
    QTest::newRow("negative") << -35.25 << "-35.25";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("a telephone number") << 13800138000.0 << "13800138000";
    QTest::newRow("fifteen digits") << 123456789012345.0 << "123456789012345";
    QTest::newRow("small") << 0.0000025 << "0.0000025";
    // 0.0000025 is still written in plain digits, while 1e-7 switches to an exponent with two
    // digits.
    QTest::newRow("very small") << 1e-7 << "1e-07";
    QTest::newRow("very large") << 1.5e300 << "1.5e+300";
}

void tst_xlsxfile::numberTexts()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(XlsxValues::numberText(value), text);
    QCOMPARE(text.toDouble(), value);
}

void tst_xlsxfile::dateTexts_data()
{
    // serial is a count of days in the 1900 or 1904 system, with the time as the fraction.
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QString>("text"); // empty: no day

    QTest::newRow("a day") << 45356.0 << false << "2024-03-05";
    QTest::newRow("a day and a time") << 45356.604166666664 << false << "2024-03-05 14:30:00";
    // 0.99999999 of a day is 86399.99913 s, which rounds to 86400 s: the next day at midnight,
    // shown as a bare day.
    QTest::newRow("rounded to the next day") << 45356.99999999 << false << "2024-03-06";
    // 0.0000058 of a day is 0.50112 s and rounds up to one second. 0.0000057 is 0.49248 s and
    // rounds to none, leaving a bare day.
    QTest::newRow("rounded to the second") << 45356.0000058 << false << "2024-03-05 00:00:01";
    QTest::newRow("less than half a second") << 45356.0000057 << false << "2024-03-05";
    QTest::newRow("a time alone") << 0.5 << false << "1899-12-30 12:00:00";
    // The 1900 system counts 29 February 1900 as serial 60, so serial 61 is 1 March.
    QTest::newRow("after the missing leap day") << 61.0 << false << "1900-03-01";
    QTest::newRow("1904 system") << 1.0 << true << "1904-01-02";
    QTest::newRow("the last day") << 2958465.5 << false << "9999-12-31 12:00:00";
    QTest::newRow("past the last day") << 2958466.0 << false << "";
    QTest::newRow("negative") << -1.0 << false << "";
}

void tst_xlsxfile::dateTexts()
{
    QFETCH(double, serial);
    QFETCH(bool, date1904);
    QFETCH(QString, text);
    // nullopt, for a serial out of range, becomes the empty text the data uses.
    QCOMPARE(XlsxValues::serialDateText(serial, date1904).value_or(QString()), text);
}

void tst_xlsxfile::dateFormats_data()
{
    // Date letters count only outside quotes, backslash escapes and colour brackets. "[Red]" has a
    // d that is not taken, while "[h]" and "[$-804]" still make a date.
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("date");

    QTest::newRow("day") << "yyyy-mm-dd" << true;
    QTest::newRow("Chinese day") << "yyyy\"年\"m\"月\"d\"日\"" << true;
    QTest::newRow("locale in brackets") << "[$-804]yyyy/m/d" << true;
    QTest::newRow("time") << "h:mm AM/PM" << true;
    QTest::newRow("hours elapsed") << "[h]:mm:ss" << true;
    QTest::newRow("decimals") << "0.00" << false;
    QTest::newRow("a quoted d") << "0.0\"d\"" << false;
    QTest::newRow("an escaped d") << "\\d0" << false;
    QTest::newRow("colour") << "[Red]0.00;[Blue]-0.00" << false;
    QTest::newRow("currency with a padding space") << "\"¥\"#,##0.00_);(\"¥\"#,##0.00)" << false;
    QTest::newRow("exponent") << "0.00E+00" << false;
    QTest::newRow("general") << "General" << false;
    QTest::newRow("text") << "@" << false;
}

void tst_xlsxfile::dateFormats()
{
    QFETCH(QString, code);
    QFETCH(bool, date);
    QCOMPARE(XlsxValues::isDateFormat(QStringView(code)), date);
}

void tst_xlsxfile::readsTheSheetInBlocks()
{
    TestFolder folder(false);
    const QByteArray path = QFile::encodeName(folder.file("long.xlsx"));
    lxw_workbook* book = workbook_new(path.constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    const int rows = 20000;
    for (int row = 0; row < rows; ++row) {
        worksheet_write_string(sheet, lxw_row_t(row), 0, QStringLiteral("住户%1").arg(row).toUtf8().constData(),
                               nullptr);
        worksheet_write_number(sheet, lxw_row_t(row), 1, row, nullptr);
    }
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);

    XlsxFile file(folder.file("long.xlsx"));
    // fractionRead is 0 before the first record, under 0.1 after it, never falls between records,
    // and is exactly 1 at the end.
    QCOMPARE(file.fractionRead(), 0.0);
    QStringList fields;
    qint64 line = 0;
    QVERIFY(file.next(fields, line));
    QVERIFY2(file.fractionRead() < 0.1, qPrintable(QString::number(file.fractionRead())));
    int read = 1;
    double before = file.fractionRead();
    QStringList last;
    qint64 lastLine = 0;
    while (file.next(fields, line)) {
        QVERIFY(file.fractionRead() >= before);
        before = file.fractionRead();
        last = fields;
        lastLine = line;
        ++read;
    }
    QCOMPARE(read, rows);
    QCOMPARE(last, (QStringList{QStringLiteral("住户%1").arg(rows - 1), QString::number(rows - 1)}));
    QCOMPARE(lastLine, qint64(rows));
    QCOMPARE(file.fractionRead(), 1.0);
}

void tst_xlsxfile::readsTheProgramsOwnExport()
{
    BedGrid beds;
    const QString path = beds.folder.file("book1.xlsx");
    // The export is read back by XlsxFile, so the two agree on how currency, dates and check boxes
    // are written.
    GridWorkbook workbook(*beds.grid);
    QString reason;
    QVERIFY(workbook.begin(path, &reason));
    QCOMPARE(workbook.writeRows(0, {}, &reason), GridWorkbook::Outcome::Written);
    QVERIFY2(workbook.finish(&reason), qPrintable(reason));

    const Read read = readAll(path);
    QCOMPARE(read.error, QString());
    // The currency 1200.5 reads as "1200.5". The time column without a kind keeps the time. Bed
    // 007's null fee is "" and its null count is dropped as a trailing empty cell. Its bare day
    // reads as "2024-12-31" under both columns.
    QCOMPARE(read.records, (Records{{"铺位编号", "床位费", "启用日期", "登记时间", "已住", "人数"},
                                    {"101", "1200.5", "2024-03-05", "2024-03-05 14:30:00", "1", "2"},
                                    {"007", "", "2024-12-31", "2024-12-31", "0"}}));
    QCOMPARE(read.lines, (QList<qint64>{1, 2, 3}));
}

// QTEST_MAIN, not the GUI-less form, because BedGrid creates widgets.
QTEST_MAIN(tst_xlsxfile)
#include "tst_xlsxfile.moc"
