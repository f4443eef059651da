// 导入数据 through the toolbar's action, as an administrator: an old installation's database
// replaces the records through the restore's own step (the replaced one kept as a safety copy,
// the old operator logging in with the old password); a list shows its refused records in the
// preview and writes nothing of it unless the clerk ticks the box; on a server both go into the
// server's database; a No at the confirmation writes nothing.

#include "app/LoginResult.h"
#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "common/ConnectedModule.h"
#include "common/ModalDriver.h"
#include "common/ScriptedFileDialogs.h"
#include "common/ServerDatabase.h"
#include "common/WindowSteps.h"
#include "maintenance/ImportDialog.h"
#include "support/SharedValues.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(QITANG_JET_FIXTURES "/") + name;
}

// The rows per table the fixture's summary gives.
QMap<QString, qint64> fixtureRowCounts()
{
    QFile file(fixture(QStringLiteral("old-office.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject counts = QJsonDocument::fromJson(file.readAll()).object().value("row_counts").toObject();
    QMap<QString, qint64> rows;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        rows.insert(it.key(), it.value().toInteger());
    return rows;
}

// The grid's rows, cells joined with "|".
QStringList gridRows(const QTableWidget* grid)
{
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid->columnCount(); ++column)
            cells << (grid->item(row, column) ? grid->item(row, column)->text() : QString());
        rows << cells.join(u'|');
    }
    return rows;
}

// Three beds, the second with a deposit that is no amount.
const QByteArray kBedList = QStringLiteral("铺位编号,押金,标准月租\n"
                                           "B201-1,300,350\n"
                                           "B201-2,十元,350\n"
                                           "B201-3,300,350\n")
                                .toUtf8();

bool isRed(const QTableWidgetItem* item)
{
    const QColor colour = item->foreground().color();
    return item->foreground().style() != Qt::NoBrush && colour.red() > 150 && colour.green() < 80 && colour.blue() < 80;
}

} // namespace

class ImportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initProgramResources(); }
    void cleanup();

    void anOldDatabaseReplacesTheRecords();
    void aListShowsItsRefusedRecordsFirst_data();
    void aListShowsItsRefusedRecordsFirst();
    void onAServerAListAndAnOldDatabaseGoWhereTheRecordsAre();
    void noAtTheConfirmationWritesNothing_data();
    void noAtTheConfirmationWritesNothing();

private:
    void start(const std::function<void(TestFolder&)>& prepare = {});
    // Opens 导入数据 from the toolbar and runs the step on it; the window is closed after.
    void runImport(const std::function<void(ImportDialog*)>& step);
    MainWindow& frame() { return m_shell->mainWindow(); }
    TestFolder& folder() { return m_module->folder; }
    ScriptedMessages& messages() { return m_module->messages; }
    // Files of the data folder that an import or a restore leaves beside ss.mdb.
    QStringList leftBeside() const;

    std::unique_ptr<ConnectedModule> m_module;
    std::unique_ptr<ProgramShell> m_shell;
};

void ImportTest::cleanup()
{
    m_shell.reset();
    m_module.reset();
}

void ImportTest::start(const std::function<void(TestFolder&)>& prepare)
{
    m_module = std::make_unique<ConnectedModule>(prepare);
    Shared().operatorIsAdministrator = true; // 导入数据 is the administrators'
    Shared().operatorName = QStringLiteral("系统管理员");
    m_shell = std::make_unique<ProgramShell>();
    frame().showLogin(LoginResult{Shared().operatorName, Shared().serverName, QDateTime::currentDateTime()});
}

void ImportTest::runImport(const std::function<void(ImportDialog*)>& step)
{
    bool ran = false;
    onModal<ImportDialog>([&](ImportDialog* window) {
        step(window);
        ran = true;
        if (window->isVisible())
            QVERIFY(clickButton(window, "closeButton"));
    });
    QVERIFY(triggerAction(frame().action("importAction")));
    QTRY_VERIFY(ran);
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

QStringList ImportTest::leftBeside() const
{
    return QDir(m_module->folder.path())
        .entryList({"ss-before-restore-*", ".ss-import-*", "ss-restore-*"}, QDir::Files | QDir::Hidden | QDir::Dirs);
}

void ImportTest::anOldDatabaseReplacesTheRecords()
{
    start([](TestFolder& folder) {
        folder.execSqlite("INSERT INTO baseinfo(id, flag, code, name) VALUES (50, 4, 'X101-1', 'X101-1')");
    });
    const QMap<QString, qint64> counts = fixtureRowCounts();
    QCOMPARE(counts.size(), 5);
    ScriptedFileDialogs dialogs;
    dialogs.answerNext(fixture("old-office.mdb"));
    messages().answerNext(MsgAnswer::Yes);

    QStringList preview;
    QString report;
    bool programEnds = false;
    runImport([&](ImportDialog* window) {
        connect(window, &ImportDialog::programEndRequested, this, [&programEnds] { programEnds = true; });
        QVERIFY(clickButton(window, "browseButton"));
        preview = gridRows(childOf<QTableWidget>(window, "previewGrid"));
        saveScreenshot(window, QStringLiteral("import-database"));
        QVERIFY(messages().shown().isEmpty());
        QVERIFY(leftBeside().isEmpty()); // the preview reads without leaving anything
        QVERIFY(clickButton(window, "importButton"));
        report = childOf<QPlainTextEdit>(window, "reportMemo")->toPlainText();
        QCOMPARE(childOf<QPushButton>(window, "closeButton")->text(), QStringLiteral("退出程序"));
        QVERIFY(!childOf<QPushButton>(window, "importButton")->isEnabled());
        QVERIFY(!programEnds); // the report stays until the window is closed
    });
    QVERIFY(programEnds);

    // The preview and the report count every table's rows as the fixture's summary does.
    QCOMPARE(preview.size(), counts.size());
    for (const QString& row : preview) {
        const QStringList cells = row.split(u'|');
        QCOMPARE(cells.value(1).toLongLong(), counts.value(cells.value(0), -1));
        QVERIFY2(report.contains(QStringLiteral("%1\t读入 %2 行\t写入 %2 行").arg(cells[0]).arg(counts[cells[0]])),
                 qPrintable(report));
    }

    // Asked first, naming what there is and where it stays; told after, naming the copy.
    QCOMPARE(messages().shown().size(), 2);
    const QString question = messages().shown().first().text;
    QVERIFY2(question.contains(QStringLiteral("已有 1 个铺位")), qPrintable(question));
    QVERIFY2(question.contains(QStringLiteral("ss-before-restore-")), qPrintable(question));
    QVERIFY(messages().shown().first().buttons == MsgButtons::YesNo);
    const QStringList kept = QDir(folder().path()).entryList({"ss-before-restore-*.mdb"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY2(messages().lastText().contains(kept.first()), qPrintable(messages().lastText()));
    QCOMPARE(leftBeside(), kept);

    // The old records are the database now, the replaced one is the safety copy.
    QVERIFY(!m_module->dm->connection.connected());
    for (auto it = counts.begin(); it != counts.end(); ++it)
        QCOMPARE(folder().scalar("select count(*) from " + it.key()).toLongLong(), it.value());
    TestFolder copy(false);
    QVERIFY(QFile::copy(folder().file(kept.first()), copy.file("ss.mdb")));
    QCOMPARE(copy.rows("select code from baseinfo where flag=4"), QStringList{"X101-1"});
    QCOMPARE(copy.rows("select code, gn from log"), QStringList{"系统管理员|导入数据"});

    // The old operator logs in with the old password.
    QVERIFY(m_module->dm->connectDatabase(Shared().serverName));
    QVERIFY(m_module->dm->checkLogin("zhang", "Abc1").outcome == DataModule::LoginCheck::Outcome::Found);
    QVERIFY(m_module->dm->checkLogin("zhang", "Abc2").outcome == DataModule::LoginCheck::Outcome::WrongPassword);
}

void ImportTest::onAServerAListAndAnOldDatabaseGoWhereTheRecordsAre()
{
    QITANG_SERVER_OR_SKIP();
    m_module = std::make_unique<ConnectedModule>(
        [](TestFolder& folder) {
            folder.execSqlite("INSERT INTO baseinfo(id, flag, code, name) VALUES (50, 4, 'A101-1', 'A101-1')");
            folder.writeBytes("beds.csv", kBedList);
        },
        SqlDialect::Postgres);
    Shared().operatorIsAdministrator = true;
    Shared().operatorName = QStringLiteral("系统管理员");
    m_shell = std::make_unique<ProgramShell>();
    frame().showLogin(LoginResult{Shared().operatorName, Shared().serverName, QDateTime::currentDateTime()});
    const QByteArray localBefore = folder().readBytes("ss.mdb");

    // A list goes where the clerks' records are: on the server.
    ScriptedFileDialogs dialogs;
    dialogs.answerNext(folder().file("beds.csv"));
    runImport([&](ImportDialog* window) {
        QVERIFY(clickButton(window, "browseButton"));
        QVERIFY(clickButton(window, "skipRefusedCheck"));
        QVERIFY(clickButton(window, "importButton"));
    });
    QCOMPARE(folder().rows("select code from baseinfo where flag=4 order by code"),
             (QStringList{"A101-1", "B201-1", "B201-3"}));
    QCOMPARE(m_module->dm->beds.recordCount(), 3);

    // An old database replaces the server's records through the restore's server step: the
    // live database keeps a dated name there, and the local ss.mdb stays as it was.
    messages().clear();
    dialogs.answerNext(fixture("old-office.mdb"));
    messages().answerNext(MsgAnswer::Yes);
    folder().server()->closeSession(); // only the program's own session stays on the database
    bool programEnds = false;
    runImport([&](ImportDialog* window) {
        connect(window, &ImportDialog::programEndRequested, this, [&programEnds] { programEnds = true; });
        QVERIFY(clickButton(window, "browseButton"));
        QVERIFY(messages().shown().isEmpty());
        QVERIFY(clickButton(window, "importButton"));
        QCOMPARE(childOf<QPushButton>(window, "closeButton")->text(), QStringLiteral("退出程序"));
    });
    QVERIFY(programEnds);
    QCOMPARE(messages().shown().size(), 2);
    QVERIFY2(messages().shown().first().text.contains(QStringLiteral("替换服务器上的整个数据库")),
             qPrintable(messages().shown().first().text));
    QVERIFY2(messages().lastText().startsWith(QStringLiteral("导入完毕！\n原数据库已在服务器上改名为 ")),
             qPrintable(messages().lastText()));
    const QMap<QString, qint64> counts = fixtureRowCounts();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        QCOMPARE(folder().scalar("select count(*) from " + it.key()).toLongLong(), it.value());
    const QString kept = messages().lastText().section(QStringLiteral("改名为 "), 1).trimmed();
    const ServerDatabase::Rows keptDatabase =
        folder().server()->run(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = $1"), {kept});
    QCOMPARE(keptDatabase.rows, (QList<QStringList>{{QStringLiteral("1")}}));
    QCOMPARE(folder().readBytes("ss.mdb"), localBefore);
    QVERIFY(leftBeside().isEmpty());
}

void ImportTest::aListShowsItsRefusedRecordsFirst_data()
{
    QTest::addColumn<bool>("skipRefused");
    QTest::addColumn<QStringList>("beds");
    QTest::newRow("nothing is written") << false << QStringList{"A101-1"};
    QTest::newRow("the box ticked, the others are written") << true << QStringList{"A101-1", "B201-1", "B201-3"};
}

void ImportTest::aListShowsItsRefusedRecordsFirst()
{
    QFETCH(bool, skipRefused);
    QFETCH(QStringList, beds);
    start([](TestFolder& folder) {
        folder.execSqlite("INSERT INTO baseinfo(id, flag, code, name) VALUES (50, 4, 'A101-1', 'A101-1')");
        folder.writeBytes("beds.csv", kBedList);
    });
    QCOMPARE(m_module->dm->beds.recordCount(), 1);
    ScriptedFileDialogs dialogs;
    dialogs.answerNext(folder().file("beds.csv"));

    QStringList preview;
    QString summary;
    QList<bool> red;
    QString report;
    runImport([&](ImportDialog* window) {
        QVERIFY(clickButton(window, "browseButton"));
        auto* grid = childOf<QTableWidget>(window, "previewGrid");
        preview = gridRows(grid);
        for (int row = 0; row < grid->rowCount(); ++row)
            red << (isRed(grid->item(row, 1)) && isRed(grid->item(row, grid->columnCount() - 1)));
        summary = childOf<QLabel>(window, "summaryLabel")->text();
        saveScreenshot(window, QStringLiteral("import-list"));
        if (skipRefused)
            QVERIFY(clickButton(window, "skipRefusedCheck"));
        QVERIFY(clickButton(window, "importButton"));
        report = childOf<QPlainTextEdit>(window, "reportMemo")->toPlainText();
    });
    // Each record with its line, the refused one in red with its reason; nothing written yet.
    QCOMPARE(preview, (QStringList{"2|B201-1|300|350|", "3|B201-2|十元|350|押金“十元”输入不正确，请输入数值型",
                                   "4|B201-3|300|350|"}));
    QCOMPARE(red, (QList<bool>{false, true, false}));
    QVERIFY2(summary.contains(QStringLiteral("读入 3 条记录，可以写入 2 条，拒收 1 条")), qPrintable(summary));

    if (skipRefused) {
        QCOMPARE(messages().shown().size(), 2);
        QVERIFY(messages().shown().first().buttons == MsgButtons::YesNo);
        QVERIFY2(report.contains(QStringLiteral("写入 2 行")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("拒收：铺位 第 3 行")), qPrintable(report));
    } else {
        // Told why, not asked: there is nothing it could write.
        QCOMPARE(messages().shown().size(), 1);
        QVERIFY(messages().shown().first().buttons == MsgButtons::Ok);
        QVERIFY(report.isEmpty());
    }
    QCOMPARE(folder().rows("select code from baseinfo where flag=4 order by code"), beds);
    // The program's own query objects read what the import wrote.
    QCOMPARE(m_module->dm->beds.recordCount(), beds.size());
}

void ImportTest::noAtTheConfirmationWritesNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("an old database") << fixture("old-office.mdb");
    QTest::newRow("a list") << QStringLiteral("beds.csv");
}

void ImportTest::noAtTheConfirmationWritesNothing()
{
    QFETCH(QString, file);
    start([](TestFolder& folder) { folder.writeBytes("beds.csv", "铺位编号,押金\nB201-1,300\n"); });
    ScriptedFileDialogs dialogs;
    dialogs.answerNext(QFileInfo(file).isAbsolute() ? file : folder().file(file));
    messages().answerNext(MsgAnswer::No);
    runImport([&](ImportDialog* window) {
        QVERIFY(clickButton(window, "browseButton"));
        QVERIFY(clickButton(window, "importButton"));
        QCOMPARE(childOf<QPlainTextEdit>(window, "reportMemo")->toPlainText(), QString());
        QVERIFY(childOf<QPushButton>(window, "importButton")->isEnabled()); // may still be imported
    });
    QCOMPARE(messages().shown().size(), 1);
    QVERIFY(messages().shown().first().buttons == MsgButtons::YesNo);
    QVERIFY(m_module->dm->connection.connected());
    QCOMPARE(folder().rows("select code from baseinfo"), QStringList{"system"});
    QVERIFY(leftBeside().isEmpty());
    QCOMPARE(folder().rows("select code, gn from log"), QStringList{"系统管理员|导入数据"}); // the dispatcher's
}

QTEST_MAIN(ImportTest)
#include "tst_import.moc"
