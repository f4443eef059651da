// qitang-admin month run as a process on a folder's ss.mdb and on a server: the printed sheet
// carries the figures the charge sheet computes (the settlement day and captions from the
// folder's settings), --post posts it once and refuses a second time, a posted month prints as
// posted, --xlsx writes the workbook, and usage errors change nothing.
#include "charges/ChargeSheet.h"
#include "charges/ChargeSheets.h"
#include "common/ServerDatabase.h"
#include "common/TestEngines.h"
#include "common/TestFolder.h"
#include "common/XlsxReader.h"
#include "data/connection/Connection.h"
#include "support/RentPeriods.h"
#include "support/Settlement.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the qitang-admin executable's month command as a child process on a test folder, or on its
// database moved to a server, and checks the output, exit code and database effects. init writes
// the settings (settlement day 25 and the fee captions), fills the register with fill(), then
// moves to a server on server rows. cleanup drops the folder, so each test starts from the same
// data. month() assembles the arguments and redirects HOME into a temporary directory.
// printsTheComputedFigures compares the printed sheet line by line with ChargeSheets::compute run
// in-process on the same data, and the remaining tests cover posting, the workbook and refused
// arguments.
struct Outcome {
    // -1 also stands for a run that did not start, timed out or crashed, as month() returns it.
    int exit = -1;
    QString out;
    QString err;
};

// A month whose period has ended: only such a month can be posted.
const int kDecember = RentPeriods::monthNumber(2025, 12);

} // namespace

class AdminMonthTest : public QObject {
    Q_OBJECT

private slots:
    // Makes every test slot run once for each engine row TestEngines adds.
    void initTestCase_data() { TestEngines::addRows(); }
    void init()
    {
        QITANG_ENGINE_OR_SKIP();
        m_folder = std::make_unique<TestFolder>();
        // jsr=25 is the settlement day. It yields the 26th-to-25th period in the printed heading
        // and must match the 25 passed to ChargeSheets::compute.
        m_folder->writeGbk("login_sd.ini", "[login1]\r\nip=本机\r\njsr=25\r\n");
        m_folder->writeGbk("fields.ini", "[Ffield]\r\nfield1=管理费\r\nfield2=网费\r\nfield3=\r\nfield4=卫生费\r\n");
        // Filling before moveToServer means the server copy receives these rows.
        fill();
        if (TestEngines::onServer())
            m_folder->moveToServer();
    }
    void cleanup() { m_folder.reset(); }

    void printsTheComputedFigures()
    {
        const Outcome printed = month({"2025-12"});
        QCOMPARE(printed.err, QString());
        QCOMPARE(printed.exit, 0);
        // SkipEmptyParts drops the empty piece after the final newline.
        const QStringList lines = printed.out.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() > 3, qPrintable(printed.out));
        QCOMPARE(lines[0], QStringLiteral("2025年12月 月度收费表（2025-11-26 至 2025-12-25）未入账"));
        QCOMPARE(lines[1], QStringLiteral("单位\t工号\t姓名\t部门\t铺位编号\t天数\t房租\t管理费\t网费\t自定义费3\t"
                                          "卫生费\t开水器公摊电费\t外用冷水公摊水费\t合计\t账号\t说明"));

        Connection connection;
        connection.setConnectionString(QStringLiteral("Data Source=") + m_folder->databaseSource());
        connection.connect();
        const ChargeSheet sheet = ChargeSheets::compute(connection, kDecember, 25);
        // Four lines, because G5 arrives after the settlement date and is left off.
        QCOMPARE(sheet.lines.size(), 4);
        // Each computed line is printed with its figures, under its unit.
        for (const ChargeLine& line : sheet.lines) {
            const QStringList row = rowOf(lines, line.staffNumber);
            // Cell order: unit, staff number, name, department, bed, days, rent, four charges, two
            // shared fees, total, account, reason. Cells 6 to 13 are therefore rent + 4 + 2 +
            // total, which is the eight amounts built below.
            QVERIFY2(row.size() == 16, qPrintable(line.staffNumber + ": " + row.join(u'|')));
            QCOMPARE(row[0], line.unit);
            QCOMPARE(row.mid(1, 5),
                     QStringList({line.staffNumber, line.name, line.department, line.bed, QString::number(line.days)}));
            QStringList amounts{Settlement::centsText(line.rent)};
            for (const qint64 charge : line.charges)
                amounts << Settlement::centsText(charge);
            for (const qint64 fee : line.sharedFees)
                amounts << Settlement::centsText(fee);
            amounts << Settlement::centsText(line.total);
            QCOMPARE(row.mid(6, 8), amounts);
            QCOMPARE(row[14], line.account);
            QCOMPARE(row[15], line.reason);
        }
        // The fixture's own figures: 300 + 20 + 5.50 + 3 for the whole month; 290 + 20 for
        // the one who arrived on 2025-11-26; 20 days for the one free of rent until 2025-12-05.
        QCOMPARE(rowOf(lines, "G1")[13], QStringLiteral("328.50"));
        QCOMPARE(rowOf(lines, "G2")[13], QStringLiteral("310.00"));
        QCOMPARE(rowOf(lines, "G2")[15], QStringLiteral("2025-11-26 入住"));
        // 300 × 20 / 30 gives the 200.00 rent for the 20 days counted.
        QCOMPARE(rowOf(lines, "G4").mid(5, 2), QStringList({"20", "200.00"}));
        QVERIFY(rowOf(lines, "G5").isEmpty());
        // Subtotals by department and unit, the grand total last.
        QCOMPARE(rowOf(lines, "单位合计")[2], QStringLiteral("一车间"));
        QCOMPARE(rowOf(lines, "单位合计")[13], QStringLiteral("638.50"));
        const QStringList last = lines.last().split(u'\t');
        QCOMPARE(last[1], QStringLiteral("总计"));
        // Checked against both the in-process sheet and a literal, so an error shared by tool and
        // library still fails. 1178.50 = 638.50 + 320.00 + 220.00.
        QCOMPARE(last[13], Settlement::centsText(sheet.total()));
        QCOMPARE(last[13], QStringLiteral("1178.50"));
    }

    void postsOnceAndPrintsAsPosted()
    {
        // --post reports line count and total on stderr, and prints the sheet already marked
        // posted on stdout.
        const Outcome posted = month({"2025-12", "--post"});
        QCOMPARE(posted.exit, 0);
        QVERIFY2(posted.err.contains(QStringLiteral("2025年12月的收费已入账，共 4 行，合计 1178.50")),
                 qPrintable(posted.err));
        QVERIFY(posted.out.section(u'\n', 0, 0).contains(QStringLiteral("已入账")));
        QCOMPARE(m_folder->scalar("SELECT count(*) FROM chargelines").toInt(), 4);
        // The posted month records the tool as its operator.
        QCOMPARE(m_folder->scalar("SELECT operatorcode FROM chargemonths").toString(), QStringLiteral("qitang-admin"));

        // Changed since, the register does not change the posted sheet.
        m_folder->exec("UPDATE client_into SET zj = 999");
        // After zj changed, a recomputed sheet would differ. The second post is refused with exit
        // 1, no stdout and no extra chargelines.
        const Outcome again = month({"2025-12", "--post"});
        QCOMPARE(again.exit, 1);
        QCOMPARE(again.out, QString());
        QCOMPARE(again.err, QStringLiteral("2025年12月的收费已经入账，不能重复入账！\n"));
        QCOMPARE(m_folder->scalar("SELECT count(*) FROM chargelines").toInt(), 4);

        // Printing a posted month shows the stored figures: the grand total stays 1178.50 despite
        // zj = 999, and the heading names the operator.
        const Outcome shown = month({"2025-12"});
        QCOMPARE(shown.exit, 0);
        QVERIFY2(shown.out.section(u'\n', 0, 0).contains(QStringLiteral("已入账（")), qPrintable(shown.out));
        QVERIFY(shown.out.section(u'\n', 0, 0).contains(QStringLiteral("操作员 qitang-admin")));
        // trimmed removes the final newline, so section -1 is the grand total row. value(13)
        // yields an empty string instead of failing on a short row.
        QCOMPARE(shown.out.trimmed().section(u'\n', -1).split(u'\t').value(13), QStringLiteral("1178.50"));
    }

    void writesTheWorkbook()
    {
        const QString path = m_folder->file("十二月.xlsx");
        const Outcome written = month({"2025-12", "--xlsx", path});
        QCOMPARE(written.exit, 0);
        QVERIFY(written.err.contains(QStringLiteral("已写入")));
        const XlsxReader book(path);
        QVERIFY2(book.isValid(), qPrintable(book.error()));
        // Workbook columns sit one to the left of the printed cells: the first charge caption is
        // at column 6 (printed at 7) and the total at 12 (printed at 13).
        QCOMPARE(book.cell(1, 6).value, QStringLiteral("管理费"));
        const int last = book.rowCount() - 1;
        QCOMPARE(book.cell(last, 0).value, QStringLiteral("总计"));
        QCOMPARE(book.cell(last, 12).number(), 1178.50);

        // Writing into a folder that does not exist fails with exit 1 and the reason on stderr.
        const Outcome failed = month({"2025-12", "--xlsx", m_folder->file("无此文件夹/a.xlsx")});
        QCOMPARE(failed.exit, 1);
        QVERIFY2(failed.err.contains(QStringLiteral("原因：文件夹不存在")), qPrintable(failed.err));
    }

    void refusesWhatItCannotRead_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("settlementDay");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString usage = QStringLiteral("用法：");
        // Usage errors exit 2 and an unreadable settlement day exits 1. In no row does the tool
        // print to stdout or create a chargemonths row.
        QTest::newRow("no month") << QStringList{} << "25" << 2 << usage;
        QTest::newRow("month 13") << QStringList{"2026-13"} << "25" << 2
                                  << QStringLiteral("月份“2026-13”无效，应写成 年-月，例如 2026-12");
        QTest::newRow("not a month") << QStringList{"十二月"} << "25" << 2 << QStringLiteral("月份“十二月”无效");
        QTest::newRow("--xlsx without a file")
            << QStringList{"2025-12", "--xlsx"} << "25" << 2 << QStringLiteral("--xlsx 后面应给出文件名");
        QTest::newRow("an unknown option")
            << QStringList{"2025-12", "--force"} << "25" << 2 << QStringLiteral("不认识的选项 --force");
        // An empty jsr is refused even with --post, before anything is written.
        QTest::newRow("no settlement day")
            << QStringList{"2025-12", "--post"} << "" << 1 << QStringLiteral("还没有设置结算日");
        QTest::newRow("a settlement day out of range")
            << QStringList{"2025-12"} << "32" << 1 << QStringLiteral("结算日“32”无效");
    }
    void refusesWhatItCannotRead()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, settlementDay);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // Replaces init's settings with jsr alone. On server rows the settings still come from the
        // folder through --data, so the replacement applies there too.
        m_folder->writeGbk("login_sd.ini", "[login1]\r\njsr=" + settlementDay + "\r\n");
        const Outcome outcome = month(arguments);
        QCOMPARE(outcome.exit, exitCode);
        QCOMPARE(outcome.out, QString());
        QVERIFY2(outcome.err.contains(message), qPrintable(outcome.err));
        QCOMPARE(m_folder->scalar("SELECT count(*) FROM chargemonths").toInt(), 0);
    }

private:
    // Two units; 一车间 has two departments. Bed A101 shares 5.50 and 3.00. 下期 arrives after
    // the settlement date and is not on the sheet.
    void fill()
    {
        // Ids 2 and 3 are the bm_id values used by the stays below.
        m_folder->exec("INSERT INTO baseinfo(id, flag, code, name) VALUES (2, 3, '2', '织造部')");
        m_folder->exec("INSERT INTO baseinfo(id, flag, code, name) VALUES (3, 3, '3', '后勤部')");
        m_folder->exec(
            "INSERT INTO baseinfo(id, flag, code, expand10, field5, field6) VALUES (50, 4, 'A101', 1, 5.5, 3)");
        // Each stay gives id, bed, name, staff number, unit, department id, arrival time, and the
        // time rent is counted from.
        const QStringList stays{
            "1, 'A101', '整月', 'G1', '一车间', 2, '2025-10-03 09:00:00', '2025-10-03 09:00:00'",
            "2, 'A102', '月中', 'G2', '一车间', 3, '2025-11-26 10:00:00', '2025-11-26 10:00:00'",
            "3, 'B201', '二号', 'G3', '二车间', 3, '2025-09-01 10:00:00', '2025-09-01 10:00:00'",
            "4, 'B202', '免租', 'G4', '二车间', 3, '2025-11-20 10:00:00', '2025-12-05 00:00:00'",
            "5, 'B203', '下期', 'G5', '二车间', 3, '2025-12-26 10:00:00', '2025-12-26 10:00:00'",
        };
        // Every stay gets istrue 1, rent zj 300, charge zdy1 20 and the same account.
        for (const QString& stay : stays)
            m_folder->exec("INSERT INTO client_into(id, fwcode, xm, cph, dw, bm_id, rzrq, mzrq, istrue, zj, zdy1,"
                           " yhzh) VALUES (" +
                           stay + ", 1, 300, 20, '6222')");
    }

    // The printed row whose staff number (or subtotal label) is `first`, split at the tabs.
    static QStringList rowOf(const QStringList& lines, const QString& first)
    {
        for (const QString& line : lines) {
            const QStringList cells = line.split(u'\t');
            // Cell 1 holds both staff numbers and subtotal labels. The first match wins, and an
            // empty list means no line matched.
            if (cells.value(1) == first)
                return cells;
        }
        return {};
    }

    // qitang-admin month with the folder or the server put first; a server's settings come
    // from --data.
    Outcome month(const QStringList& arguments)
    {
        // Folder run: month <folder> <arguments>. Server run: --data <folder> month <database
        // source> <arguments>.
        QStringList all{"month"};
        if (TestEngines::onServer())
            all = QStringList{"--data", m_folder->path(), "month", m_folder->databaseSource()};
        else
            all << m_folder->path();
        all << arguments;
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Anything the tool writes under the home or data locations lands in the temporary
        // directory instead of the real one.
        environment.insert("HOME", m_home.path());
        environment.insert("XDG_DATA_HOME", m_home.path());
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_home.path());
        process.start(QStringLiteral(QITANG_ADMIN), all);
        // Waits up to 120 seconds. On failure the process is killed and reaped, and the returned
        // error text explains the -1.
        if (!process.waitForStarted() || !process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return {-1, {}, QStringLiteral("qitang-admin did not end")};
        }
        // A crash counts as -1 like a timeout. Both streams are decoded as UTF-8.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    // One home directory shared by every test of this object and removed with it.
    QTemporaryDir m_home;
    // Recreated in each init and released in cleanup.
    std::unique_ptr<TestFolder> m_folder;
};

QTEST_GUILESS_MAIN(AdminMonthTest)
#include "tst_adminmonth.moc"
