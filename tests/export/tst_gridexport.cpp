// The grid export: a real workbook read back from disk and compared with the grid (captions,
// screen order, every record, native cell types and formats), the spreadsheet program missing,
// write failures that leave the old file alone, and the progress dialog of long lists.

#include "common/BedRows.h"
#include "common/ScriptedMessages.h"
#include "common/ScriptedOpener.h"
#include "common/TestFolder.h"
#include "common/XlsxReader.h"
#include "controls/DataGrid.h"
#include "data/DataChecks.h"
#include "data/DataModule.h"
#include "export/GridExport.h"
#include "support/SharedHelpers.h"
#include "support/SharedValues.h"

#include <QDir>
#include <QHeaderView>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTableView>
#include <QtTest>
#include <memory>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// Beds (flag 4) in a grid with one column of every kind, departments to look up, and a hidden
// column.
struct BedGrid {
    // Adds two departments (flag 3, ids 3 and 4) for the look-up and then runs the caller's
    // statements, all before DataModule opens, so its first query sees them. It builds eleven
    // columns, one of them hidden, which leaves ten visible.
    explicit BedGrid(const QStringList& statements = {})
    {
        folder.exec("insert into baseinfo(id, flag, code, name) values (3, 3, '3', '第一车间')");
        folder.exec("insert into baseinfo(id, flag, code, name) values (4, 3, '4', '后勤部')");
        for (const QString& statement : statements)
            folder.exec(statement);
        dm = std::make_unique<DataModule>(folder.path(), folder.path());
        dm->connectDatabase(QString());
        window = std::make_unique<QWidget>();
        grid = new DataGrid(window.get());
        grid->addColumn("cxCode", "铺位编号", "code");
        grid->addColumn("cxFee", "床位费", "expand12", GridColumn::Kind::Currency);
        grid->addColumn("cxDay", "启用日期", "expand9", GridColumn::Kind::DateOnly);
        // Reads the same expand9 as cxDay, but as a plain column, so that its time of day is kept.
        grid->addColumn("cxMoment", "登记时间", "expand9");
        grid->addColumn("cxUsed", "已住", "expand10", GridColumn::Kind::CheckBox);
        // Shows the name of the department whose id equals the bed's main_tree.
        grid->addLookupColumn("cxDept", "部门", "main_tree", &dm->departmentsSource, "id", "name");
        grid->addColumn("cxCount", "人数", "field1");
        grid->addColumn("cxHidden", "隐藏", "field5").setVisible(false);
        grid->addColumn("cxMemo", "备注", "expand30");
        grid->addColumn("cxId", "编号", "id");
        grid->addColumn("cxWater", "水费", "field6", GridColumn::Kind::Money);
        grid->setDataSource(&dm->bedsSource);
        grid->resize(900, 400);
    }

    bool exportGrid() { return SharedHelpers::get<GridExport>().exportGrid(*grid); }
    QStringList captions() const
    {
        QStringList shown;
        for (const GridColumn* column : grid->visibleColumns())
            shown << column->caption();
        return shown;
    }
    // Files the export may have left beside the workbook.
    QStringList leftovers() const
    {
        // Matches names that start with book1.xlsx and go on by at least one more character,
        // hidden files included, so the workbook itself never matches.
        return QDir(folder.path()).entryList({"book1.xlsx?*"}, QDir::Files | QDir::Hidden);
    }

    TestFolder folder;
    std::unique_ptr<DataModule> dm;
    std::unique_ptr<QWidget> window;
    DataGrid* grid;
};

// Bed 101 fills every column, including markup characters in the memo and 9 in the hidden field5.
// Bed 007 has a date before 1900, an unchecked box and department 99, which has no match. Bed 103
// has a negative fee, a date at midnight and a fractional count.
const QStringList kThreeBeds = {
    "insert into baseinfo(id, flag, code, expand12, expand9, expand10, main_tree, field1, field5, expand30)"
    " values (11, 4, '101', 1200.5, '2024-03-05 14:30:00', 1, 3, 2, 9, '<a & \"b\">')",
    "update baseinfo set field6 = 12.5 where id = 11",
    "insert into baseinfo(id, flag, code, expand9, expand10, main_tree) values (12, 4, '007', '1899-12-01', 0, 99)",
    "insert into baseinfo(id, flag, code, expand12, expand9, expand10, main_tree, field1)"
    " values (13, 4, '103', -35, '2024-12-31', 1, 4, 1.25)",
};

// Deleted files this process still holds open (Linux; 0 elsewhere).
int openScratchFiles()
{
    int count = 0;
    // Linux marks a descriptor whose file was unlinked by adding " (deleted)" to its link target;
    // where /proc/self/fd does not exist the listing is empty and the count stays 0.
    for (const QFileInfo& handle : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files))
        count += handle.symLinkTarget().endsWith(" (deleted)");
    return count;
}

// Sees every progress dialog that is shown and runs a step as soon as events flow.
class ProgressWatcher : public QObject {
public:
    explicit ProgressWatcher(std::function<void(QProgressDialog*)> step = {}) : m_step(std::move(step))
    {
        // The filter sits on the whole application so that it sees dialogs created inside the
        // export; the destructor takes it off again.
        qApp->installEventFilter(this);
    }
    ~ProgressWatcher() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Counts every progress dialog that is shown and leaves the event alone by returning
        // false. The step is queued with a zero timer so that it runs once the export lets events
        // through, not inside the show. The dialog is the timer's context, so the step is dropped
        // if the dialog is destroyed first.
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QProgressDialog*>(object)) {
                ++shown;
                if (m_step)
                    QTimer::singleShot(0, dialog, [this, dialog] { m_step(dialog); });
            }
        }
        return false;
    }

private:
    std::function<void(QProgressDialog*)> m_step;
};

} // namespace

class TestGridExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { resetSharedValues(); }

    void headerAndRowsMatchTheGrid();
    void cellsKeepTheirTypes_data();
    void cellsKeepTheirTypes();
    void followsTheScreenOrder();
    void writesEveryRecordNotOnlyTheFetchedOnes();
    void secondExportReplacesTheFirst();
    void noSpreadsheetProgram();
    void writeFailure_data();
    void writeFailure();
    void failureMidWriteKeepsTheOldFile_data();
    void failureMidWriteKeepsTheOldFile();
    void longListShowsProgress_data();
    void longListShowsProgress();

private:
    // One export of the three-bed grid, read back, shared by the cell checks.
    std::unique_ptr<BedGrid> m_beds;
    // Built once in initTestCase and shared by every row of cellsKeepTheirTypes; init resets
    // shared values but leaves these alone.
    std::unique_ptr<XlsxReader> m_book;
};

void TestGridExport::initTestCase()
{
    ScriptedMessages messages;
    ScriptedOpener opener;
    m_beds = std::make_unique<BedGrid>(kThreeBeds);
    // Writes a newline and char(1) straight through SQLite, then reopens the query so the dataset
    // sees them; the sheet must keep the newline and drop char(1).
    m_beds->folder.execSqlite("update baseinfo set expand30 = 'line1' || char(10) || 'line2' || char(1) where id = 13");
    reopenQuery(m_beds->dm->beds);
    QVERIFY(m_beds->exportGrid());
    QCOMPARE(messages.texts(), QStringList());
    // One successful export opens the workbook exactly once, at book1.xlsx in the test folder.
    QCOMPARE(opener.opened(), QStringList{GridExport::exportPath()});
    QCOMPARE(GridExport::exportPath(), m_beds->folder.file("book1.xlsx"));
    m_book = std::make_unique<XlsxReader>(GridExport::exportPath());
    QVERIFY2(m_book->isValid(), qPrintable(m_book->error()));
}

void TestGridExport::headerAndRowsMatchTheGrid()
{
    const QStringList expected = {"铺位编号", "床位费", "启用日期", "登记时间", "已住",
                                  "部门",     "人数",   "备注",     "编号",     "水费"};
    QCOMPARE(m_beds->captions(), expected);
    QCOMPARE(m_book->rowValues(0), expected);
    for (int column = 0; column < expected.size(); ++column)
        QVERIFY(m_book->cell(0, column).isString());
    // One header row plus one row per record: 1 + 3 = 4.
    QCOMPARE(m_book->rowCount(), 1 + m_beds->dm->beds.recordCount());
    QCOMPARE(m_book->rowCount(), 4);
    // The ten visible captions fill columns 0 to 9, so column 10 must not exist.
    QVERIFY(!m_book->cell(0, expected.size()).exists); // the hidden column is left out
}

void TestGridExport::cellsKeepTheirTypes_data()
{
    QTest::addColumn<QString>("bed"); // the row, by its bed number
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("type"); // string, number, boolean, blank
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("format"); // pattern the number format must match; empty: General

    const QString date = "^yyyy-mm-dd$";
    QTest::newRow("text keeps its leading zeros") << "007"
                                                  << "铺位编号"
                                                  << "string"
                                                  << "007"
                                                  << "";
    QTest::newRow("text with markup characters") << "101"
                                                 << "备注"
                                                 << "string"
                                                 << "<a & \"b\">"
                                                 << "";
    QTest::newRow("control characters are dropped") << "103"
                                                    << "备注"
                                                    << "string"
                                                    << "line1\nline2"
                                                    << "";
    QTest::newRow("currency is a number") << "101"
                                          << "床位费"
                                          << "number"
                                          << "1200.5"
                                          << "¥.*0\\.00";
    QTest::newRow("negative currency") << "103"
                                       << "床位费"
                                       << "number"
                                       << "-35"
                                       << "¥.*0\\.00";
    QTest::newRow("money is a number with two decimals") << "101"
                                                         << "水费"
                                                         << "number"
                                                         << "12.5"
                                                         << "^0\\.00$";
    QTest::newRow("empty currency is blank") << "007"
                                             << "床位费"
                                             << "blank"
                                             << ""
                                             << "";
    // 45356 is the serial day of 2024-03-05 (45292 for 2024-01-01, plus 31, 29 and 4), with the
    // 14:30 cut off.
    QTest::newRow("date column cuts the time") << "101"
                                               << "启用日期"
                                               << "number"
                                               << "45356" << date;
    // The same day plus 14.5 hours: 45356 + 14.5/24 = 45356.6041666667.
    QTest::newRow("plain date keeps its time") << "101"
                                               << "登记时间"
                                               << "number"
                                               << "45356.6041666667"
                                               << "^yyyy-mm-dd hh:mm(:ss)?$";
    // 2024-12-31 is 45292 + 365 = 45657; with no time it takes the date-only format.
    QTest::newRow("plain date at midnight") << "103"
                                            << "登记时间"
                                            << "number"
                                            << "45657" << date;
    // 1899-12-01 lies before the spreadsheet day count starts, so it is written as text.
    QTest::newRow("date before 1900 as text") << "007"
                                              << "启用日期"
                                              << "string"
                                              << "1899-12-01"
                                              << "";
    QTest::newRow("check box on") << "101"
                                  << "已住"
                                  << "boolean"
                                  << "1"
                                  << "";
    QTest::newRow("check box off") << "007"
                                   << "已住"
                                   << "boolean"
                                   << "0"
                                   << "";
    // Department 3 is 第一车间.
    QTest::newRow("look-up shows the name") << "101"
                                            << "部门"
                                            << "string"
                                            << "第一车间"
                                            << "";
    QTest::newRow("look-up without a match is blank") << "007"
                                                      << "部门"
                                                      << "blank"
                                                      << ""
                                                      << "";
    QTest::newRow("fraction") << "103"
                              << "人数"
                              << "number"
                              << "1.25"
                              << "";
    QTest::newRow("integer") << "101"
                             << "编号"
                             << "number"
                             << "11"
                             << "";
}

void TestGridExport::cellsKeepTheirTypes()
{
    QFETCH(QString, bed);
    QFETCH(QString, caption);
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, format);

    const int column = m_book->rowValues(0).indexOf(caption);
    QVERIFY(column >= 0);
    // Sheet rows follow the dataset's rows, whatever order the database hands them in.
    int row = 1;
    // Column 0 holds the bed number, so the row is found by it; the dataset's row one above it
    // must carry the same code.
    while (row < m_book->rowCount() && m_book->cell(row, 0).value != bed)
        ++row;
    QVERIFY(row < m_book->rowCount());
    Dataset& beds = m_beds->dm->beds;
    QCOMPARE(beds.valueAt(row - 1, beds.fieldIndex("code")).toString(), bed);
    const XlsxReader::Cell cell = m_book->cell(row, column);
    if (type == "blank") {
        // A blank cell may either be missing from the sheet or be present with an empty value.
        QVERIFY2(!cell.exists || cell.value.isEmpty(), qPrintable(cell.value));
        return;
    }
    if (type == "string") {
        QVERIFY2(cell.isString(), qPrintable(cell.type));
        QCOMPARE(cell.value, value);
    } else if (type == "boolean") {
        QVERIFY2(cell.isBoolean(), qPrintable(cell.type));
        QCOMPARE(cell.value, value);
    } else {
        QVERIFY2(cell.isNumber(), qPrintable(cell.type));
        // Numbers are compared within 1e-6, because a date with a time is written as a long
        // fraction.
        QVERIFY2(qAbs(cell.number() - value.toDouble()) < 1e-6, qPrintable(cell.value));
    }
    if (format.isEmpty())
        QCOMPARE(cell.format, QStringLiteral("General"));
    else
        QVERIFY2(cell.format.contains(QRegularExpression(format)), qPrintable(cell.format));

    // The grid shows the same: the text of strings, the value of numbers and check boxes.
    const int logical = m_beds->grid->columns().indexOf(m_beds->grid->visibleColumns().at(column));
    const QVariant shown = m_beds->grid->model()->cellValue(row - 1, logical);
    if (type == "string")
        QCOMPARE(m_beds->grid->model()->cellText(row - 1, logical).remove(QChar(1)), value);
    else if (type == "boolean")
        QCOMPARE(shown.toBool(), value == "1");
    else if (format.isEmpty() || format.contains("¥"))
        QCOMPARE(shown.toDouble(), value.toDouble());
}

void TestGridExport::followsTheScreenOrder()
{
    ScriptedMessages messages;
    ScriptedOpener opener;
    BedGrid beds({kThreeBeds.first()});
    QHeaderView* header = beds.grid->view()->horizontalHeader();
    // Moves the look-up column to the front, hides the fee and shows the hidden column; the export
    // must follow this screen order, not the order the columns were added in.
    header->moveSection(header->visualIndex(beds.grid->columns().indexOf(beds.grid->column("cxDept"))), 0);
    beds.grid->column("cxFee")->setVisible(false);
    beds.grid->column("cxHidden")->setVisible(true);

    QVERIFY(beds.exportGrid());
    const XlsxReader book(GridExport::exportPath());
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    const QStringList expected = {"部门", "铺位编号", "启用日期", "登记时间", "已住",
                                  "人数", "隐藏",     "备注",     "编号",     "水费"};
    QCOMPARE(beds.captions(), expected);
    QCOMPARE(book.rowValues(0), expected);
    QCOMPARE(book.cell(1, 0).value, QStringLiteral("第一车间"));
    QCOMPARE(book.cell(1, 1).value, QStringLiteral("101"));
    // Column 6 is now 隐藏, holding field5 = 9 of bed 101.
    QCOMPARE(book.cell(1, 6).value, QStringLiteral("9"));
}

void TestGridExport::writesEveryRecordNotOnlyTheFetchedOnes()
{
    ScriptedMessages messages;
    ScriptedOpener opener;
    ProgressWatcher watcher;
    // Three batches, so the model fetches rows a part at a time and, after moveTo(10), still holds
    // fewer than all of them.
    const int count = 3 * DatasetModel::kBatch;
    BedGrid beds;
    beds.folder.execSqlite(BedRows{.count = count}.sql());
    reopenQuery(beds.dm->beds);
    beds.dm->beds.moveTo(10);
    QVERIFY(beds.grid->model()->rowCount() < count);

    QVERIFY(beds.exportGrid());
    const XlsxReader book(GridExport::exportPath());
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    QCOMPARE(book.rowCount(), 1 + count);
    QCOMPARE(book.cell(1, 0).value, QStringLiteral("B1"));
    QCOMPARE(book.cell(count, 0).value, QStringLiteral("B%1").arg(count));
    QCOMPARE(book.cell(count, 1).number(), double(count));
    // The export must read past the fetched rows without moving the dataset's own record pointer.
    QCOMPARE(beds.dm->beds.recNo(), 10); // the record pointer stays where the user left it
    QCOMPARE(watcher.shown, 0);          // a short list needs no progress dialog
    QCOMPARE(messages.texts(), QStringList());
}

void TestGridExport::secondExportReplacesTheFirst()
{
    ScriptedMessages messages;
    ScriptedOpener opener;
    BedGrid beds(kThreeBeds);
    QVERIFY(beds.exportGrid());
    beds.folder.exec("update baseinfo set code = '201' where id = 11");
    beds.folder.exec("delete from baseinfo where id = 13");
    reopenQuery(beds.dm->beds);
    QVERIFY(beds.exportGrid());

    const XlsxReader book(GridExport::exportPath());
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    // After the update and the delete, the sheet holds the header plus two beds, with 201 first.
    QCOMPARE(book.rowCount(), 3);
    QCOMPARE(book.cell(1, 0).value, QStringLiteral("201"));
    // Each export opens the same path, and replacing the file leaves no scratch file beside it.
    QCOMPARE(opener.opened(), QStringList(2, GridExport::exportPath()));
    QCOMPARE(beds.leftovers(), QStringList());
}

void TestGridExport::noSpreadsheetProgram()
{
    ScriptedMessages messages;
    ScriptedOpener opener;
    opener.setProgramAvailable(false);
    BedGrid beds(kThreeBeds);

    // With no spreadsheet program the export reports failure and shows exactly one message, yet
    // the opener was tried and the written file stays complete.
    QVERIFY(!beds.exportGrid());
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown().first().text, QStringLiteral("未发现安装了 Excel !"));
    QCOMPARE(messages.shown().first().title, QStringLiteral("提示信息"));
    QCOMPARE(opener.opened(), QStringList{GridExport::exportPath()});
    const XlsxReader book(GridExport::exportPath()); // the file stays, complete
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    QCOMPARE(book.rowCount(), 4);
}

void TestGridExport::writeFailure_data()
{
    QTest::addColumn<QString>("blocker"); // what stands in the way
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder under a plain file") << "plain file"
                                               << "文件夹不存在";
    QTest::newRow("folder missing") << "missing"
                                    << "文件夹不存在";
    QTest::newRow("a folder named like the workbook") << "folder"
                                                      << "同名的文件夹已经存在";
}

void TestGridExport::writeFailure()
{
    QFETCH(QString, blocker);
    QFETCH(QString, reason);
    ScriptedMessages messages;
    ScriptedOpener opener;
    BedGrid beds(kThreeBeds);
    // Three ways to block the write: a path under a plain file, a root folder that does not exist,
    // and a folder named like the workbook. Each fails before anything is opened, and the message
    // names the native path and the reason.
    if (blocker == "plain file") {
        beds.folder.writeBytes("plain.txt", "not a folder");
        Shared().rootFolder = beds.folder.file("plain.txt/export/");
    } else if (blocker == "missing") {
        Shared().rootFolder = beds.folder.file("missing/");
    } else {
        QVERIFY(QDir(beds.folder.path()).mkpath("book1.xlsx/kept"));
    }

    QVERIFY(!beds.exportGrid());
    QCOMPARE(messages.shown().size(), 1);
    const QString text = messages.lastText();
    QVERIFY2(text.contains(QDir::toNativeSeparators(GridExport::exportPath())), qPrintable(text));
    QVERIFY2(text.contains(reason), qPrintable(text));
    QCOMPARE(opener.opened(), QStringList());
    QCOMPARE(beds.leftovers(), QStringList());
    if (blocker == "folder")
        QVERIFY(QFileInfo(beds.folder.file("book1.xlsx/kept")).isDir());
}

void TestGridExport::failureMidWriteKeepsTheOldFile_data()
{
    QTest::addColumn<int>("bedCount");
    QTest::addColumn<int>("limit"); // bytes any file of the process may reach
    // 16 KiB is reached while 2000 rows are written out; 4 KiB with three rows is reached only
    // when the file is put together.
    QTest::newRow("rows fill the disk") << 2000 << 16 * 1024;
    QTest::newRow("the workbook fills the disk") << 3 << 4 * 1024;
}

// A disk that fills up while the workbook is written, first while the rows go out, then while
// the file is put together: the file size limit of the process makes every write beyond it
// fail, for any user.
void TestGridExport::failureMidWriteKeepsTheOldFile()
{
#ifdef Q_OS_LINUX
    QFETCH(int, bedCount);
    QFETCH(int, limit);
    ScriptedMessages messages;
    ScriptedOpener opener;
    BedGrid beds;
    beds.folder.execSqlite(BedRows{.count = bedCount}.sql());
    reopenQuery(beds.dm->beds);
    beds.folder.writeBytes("book1.xlsx", "the workbook of the last export");

    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = rlim_t(limit);
    // SIGXFSZ is ignored so that a write past the limit fails with an error instead of ending the
    // process. Both the limit and the signal are restored right after the export, before any check
    // can return early.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const bool exported = beds.exportGrid();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);

    QVERIFY(!exported);
    // The old workbook is untouched and no scratch file is left beside it.
    QCOMPARE(beds.folder.readBytes("book1.xlsx"), QByteArray("the workbook of the last export"));
    QCOMPARE(beds.leftovers(), QStringList());
    QCOMPARE(messages.shown().size(), 1);
    const QString text = messages.lastText();
    QVERIFY2(text.contains(QDir::toNativeSeparators(GridExport::exportPath())), qPrintable(text));
    QVERIFY2(text.contains("原因：文件超过了系统允许的大小"), qPrintable(text));
    QCOMPARE(opener.opened(), QStringList());
#else
    QSKIP("the file size limit of a process exists on Linux only");
#endif
}

void TestGridExport::longListShowsProgress_data()
{
    QTest::addColumn<QString>("interruption");
    QTest::newRow("completed") << "";
    QTest::newRow("cancelled") << "cancel";
    QTest::newRow("window closed meanwhile") << "close window";
    QTest::newRow("window closed while rows are written") << "close window later";
}

void TestGridExport::longListShowsProgress()
{
    QFETCH(QString, interruption);
    ScriptedMessages messages;
    ScriptedOpener opener;
    // One record more than kProgressRecords, so the export shows its progress dialog.
    const int count = GridExport::kProgressRecords + 1;
    BedGrid beds;
    beds.folder.execSqlite(BedRows{.count = count}.sql());
    reopenQuery(beds.dm->beds);
    beds.folder.writeBytes("book1.xlsx", "the workbook of the last export");
    // The window is shown so that the close-window rows have a live window to destroy while the
    // dialog is up.
    beds.window->show();
    ProgressWatcher watcher([&](QProgressDialog* dialog) {
        if (interruption == "cancel")
            dialog->cancel();
        else if (interruption == "close window")
            beds.window.reset();
        else if (interruption == "close window later") {
            // Watches the dialog while events flow and closes the window once rows went out.
            auto* poll = new QTimer(dialog);
            connect(poll, &QTimer::timeout, [&beds, dialog] {
                if (dialog->value() >= 1000)
                    beds.window.reset();
            });
            poll->start(0);
        }
    });
    // Counts zero-timer timeouts during the export, to prove that events keep flowing while the
    // rows are written.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(0);

    // Taken before the export, so an interrupted export can be shown to have let go of its deleted
    // scratch files.
    const int scratchFiles = openScratchFiles();
    const bool exported = SharedHelpers::get<GridExport>().exportGrid(*beds.grid);
    ticker.stop();

    QCOMPARE(watcher.shown, 1);
    QVERIFY(ticks > 0); // events kept flowing while the rows were written
    // No progress dialog may stay visible after the export returns, however it ended.
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QProgressDialog*>(widget) || !widget->isVisible());
    QCOMPARE(beds.leftovers(), QStringList());
    QCOMPARE(messages.texts(), QStringList());
    // Every interruption fails the export quietly: no message, the old workbook intact and nothing
    // opened.
    if (!interruption.isEmpty()) {
        QVERIFY(!exported);
        QCOMPARE(beds.folder.readBytes("book1.xlsx"), QByteArray("the workbook of the last export"));
        QCOMPARE(opener.opened(), QStringList());
        QCOMPARE(openScratchFiles(), scratchFiles); // the dropped rows hold no disk space
    } else {
        QVERIFY(exported);
        const XlsxReader book(GridExport::exportPath());
        QVERIFY2(book.isValid(), qPrintable(book.error()));
        QCOMPARE(book.rowCount(), 1 + count);
        QCOMPARE(book.cell(count, 0).value, QStringLiteral("B%1").arg(count));
    }
}

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
