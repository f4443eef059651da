// The program's connection to a server through a link the test controls (ServerProxy): a
// server that goes away between two statements, a link that goes silent, and a commit whose
// answer is lost or whose request never arrives. Each time the clerk is told at once, the
// connection comes back by itself, kept statements run again, and nothing is saved twice or
// passed as saved when it was not.

#include "common/ScriptedMessages.h"
#include "common/ServerClerks.h"
#include "common/ServerProxy.h"
#include "controls/DatasetModel.h"
#include "controls/GridColumn.h"
#include "data/dataset/DataSource.h"
#include "data/dataset/Dataset.h"
#include "data/dataset/Transaction.h"
#include "data/postgres/PostgresEngine.h"
#include "data/postgres/PostgresReconnection.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

const QString kInsertBed = QStringLiteral("INSERT INTO baseinfo (id, flag, code, name) VALUES (?1, 4, ?2, '铺位')");

} // namespace

class ServerLinkTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QITANG_SERVER_OR_SKIP();
        m_database = std::make_unique<ServerDatabase>();
        QString error;
        QVERIFY2(openWithTables(*m_database, &error), qPrintable(error));
        m_proxy = std::make_unique<ServerProxy>(m_database->uri());
        QVERIFY2(m_proxy->isListening(), qPrintable(m_proxy->error()));
        m_clerk = clerkConnection(m_proxy->through(m_database->uri()));
        m_clerk->engine().setAnswerDeadline(1000);
        m_reconnection = std::make_unique<PostgresReconnection>(*m_clerk);
        PostgresReconnection::firstPauseMs = 100;
    }

    void cleanup()
    {
        m_reconnection.reset();
        m_clerk.reset();
        m_proxy.reset();
        m_database.reset();
    }

    // The server goes between two statements (a restart); the clerk's next statement is told,
    // the ones after fail at once, and the connection is back by itself with its kept statements.
    void aServerThatWentIsToldAndComesBack()
    {
        m_clerk->run(kInsertBed, {1, QStringLiteral("A101-1")});
        m_proxy->cutAll();
        const std::optional<DatabaseError> lost = failureOf([&] {
            Transaction writes(*m_clerk);
            m_clerk->run(kInsertBed, {2, QStringLiteral("A101-2")});
            writes.commit();
        });
        QVERIFY(lost && lost->connectionLost());
        QVERIFY2(lost->message().contains(QStringLiteral("与数据库服务器的连接断开了")) &&
                     lost->message().contains(QStringLiteral("窗口中输入的内容仍在")),
                 qPrintable(lost->message()));
        QElapsedTimer meanwhile;
        meanwhile.start();
        const std::optional<DatabaseError> again = failureOf([&] { m_clerk->firstValue("SELECT 1"); });
        QVERIFY(again && again->connectionLost() && meanwhile.elapsed() < 500);
        QVERIFY(again->message().contains(QStringLiteral("正在重新连接")));

        comeBack();
        m_clerk->run(kInsertBed, {2, QStringLiteral("A101-2")}); // a kept statement, prepared again
        QCOMPARE(bedCodes(), (QStringList{"A101-1", "A101-2"}));
    }

    // The link goes silent: the statement is given up within its deadline, not after TCP's
    // minutes, and the connection is back once the link answers again.
    void aSilentLinkIsGivenUpWithinTheDeadline()
    {
        m_clerk->run(kInsertBed, {1, QStringLiteral("A101-1")});
        m_proxy->setSilent(true);
        QElapsedTimer waited;
        waited.start();
        const std::optional<DatabaseError> lost = failureOf([&] {
            Transaction writes(*m_clerk);
            m_clerk->run(kInsertBed, {2, QStringLiteral("A101-2")});
            writes.commit();
        });
        QVERIFY(lost && lost->connectionLost());
        QVERIFY2(lost->message().contains(QStringLiteral("秒内没有应答")) &&
                     lost->message().contains(QStringLiteral("这次的操作没有完成")),
                 qPrintable(lost->message()));
        QVERIFY2(waited.elapsed() < 6000, qPrintable(QString::number(waited.elapsed())));

        m_proxy->setSilent(false);
        comeBack();

        // A write without a transaction may arrive late, when the link answers again: it is told
        // as not known, never as not done.
        m_proxy->setSilent(true);
        const std::optional<DatabaseError> unknown = failureOf([&] {
            m_clerk->run(kInsertBed, {3, QStringLiteral("A101-3")});
        });
        QVERIFY(unknown && unknown->connectionLost());
        QVERIFY2(unknown->message().contains(QStringLiteral("不能确定这次的修改是否已经保存")),
                 qPrintable(unknown->message()));
        m_proxy->setSilent(false);
        comeBack();
        m_clerk->run(kInsertBed, {4, QStringLiteral("A101-4")});
        // The transaction cut off was undone by the server with its session: never half there.
        QTRY_COMPARE(bedCodes(), (QStringList{"A101-1", "A101-3", "A101-4"}));
    }

    // The link goes while a transaction is open and comes back before its caller goes on: the
    // rest of the transaction never runs on the new session (its first writes are gone), until
    // the caller has ended it.
    void aTransactionOpenWhenTheLinkWentIsNeverContinued()
    {
        {
            Transaction writes(*m_clerk);
            m_clerk->run(kInsertBed, {1, QStringLiteral("A101-1")});
            m_proxy->cutAll();
            QTRY_VERIFY((m_clerk->engine().takeChangedTables(), m_clerk->engine().connectionLost()));
            comeBack();
            const std::optional<DatabaseError> lost = failureOf([&] {
                m_clerk->run(kInsertBed, {2, QStringLiteral("A101-2")});
            });
            QVERIFY(lost && lost->connectionLost());
            QVERIFY(failureOf([&] { writes.commit(); }));
        }
        m_clerk->run(kInsertBed, {3, QStringLiteral("A101-3")});
        QCOMPARE(bedCodes(), QStringList{"A101-3"});
    }

    // A grid's rows not read yet when the link goes: its cells show empty instead of the paint
    // throwing, the failure is told once however often it is painted, and the rows show once
    // the connection is back.
    void aListPaintedWhileTheLinkIsGoneTellsItOnce()
    {
        for (int id = 1; id <= 100; ++id)
            m_clerk->run(kInsertBed, {id, QStringLiteral("B%1").arg(id, 3, 10, QLatin1Char('0'))});
        Dataset beds(*m_clerk, QStringLiteral("beds"));
        beds.setSql(QStringLiteral("select * from baseinfo where flag=4 order by code"));
        beds.open();
        DataSource source(&beds);
        DatasetModel model;
        GridColumn number(QStringLiteral("numberColumn"), QStringLiteral("铺位编号"), QStringLiteral("code"),
                          GridColumn::Kind::Plain);
        model.setColumns({&number});
        model.setDataSource(&source);
        model.ensureFetched(99);
        QCOMPARE(model.cellText(0, 0), QStringLiteral("B001"));

        ScriptedMessages messages;
        m_proxy->cutAll();
        for (int paint = 0; paint < 5; ++paint)
            QCOMPARE(model.data(model.index(90, 0)).toString(), QString());
        QTRY_COMPARE(messages.shown().size(), 1);
        QVERIFY2(messages.lastText().startsWith(QStringLiteral("列表中的记录读不出来：")),
                 qPrintable(messages.lastText()));
        QTest::qWait(50);
        QCOMPARE(messages.shown().size(), 1);

        comeBack();
        QCOMPARE(model.cellText(90, 0), QStringLiteral("B091"));
    }

    // The commit's answer is lost (delivered: the server kept it) or the commit never arrived:
    // the engine finds out on a new session, passes a kept save as done and tells an undone one.
    void aCommitCutOffIsFoundOut_data()
    {
        QTest::addColumn<bool>("delivered");
        QTest::newRow("the answer lost") << true;
        QTest::newRow("the commit lost on its way") << false;
    }
    void aCommitCutOffIsFoundOut()
    {
        QFETCH(bool, delivered);
        m_proxy->cutWhenClientSends("COMMIT", delivered);
        const std::optional<DatabaseError> outcome = failureOf([&] {
            Transaction writes(*m_clerk);
            m_clerk->run(kInsertBed, {1, QStringLiteral("A101-1")});
            writes.commit();
        });
        if (delivered) {
            QVERIFY2(!outcome, outcome ? qPrintable(outcome->message()) : "");
            QCOMPARE(bedCodes(), QStringList{"A101-1"});
        } else {
            QVERIFY(outcome && outcome->connectionLost());
            QVERIFY2(outcome->message().contains(QStringLiteral("这次的修改没有保存")), qPrintable(outcome->message()));
            QCOMPARE(bedCodes(), QStringList());
        }
        // The engine found a new session on its own while finding out.
        QVERIFY(!m_clerk->engine().connectionLost());
        m_clerk->run(kInsertBed, {2, QStringLiteral("A101-2")});
        QCOMPARE(bedCodes().size(), delivered ? 2 : 1);
    }

private:
    void comeBack()
    {
        QSignalSpy restored(m_reconnection.get(), &PostgresReconnection::connectionRestored);
        m_reconnection->check();
        QVERIFY(m_reconnection->lost());
        QVERIFY(restored.wait(10000));
        QVERIFY(!m_reconnection->lost());
        QVERIFY(!m_clerk->engine().connectionLost());
    }

    // The beds as the server has them, through a connection of the test's own.
    QStringList bedCodes() const
    {
        const ServerDatabase::Rows rows =
            m_database->run(QStringLiteral("SELECT code FROM baseinfo WHERE flag = 4 ORDER BY code"));
        QStringList codes;
        for (const QStringList& row : rows.rows)
            codes << row.value(0);
        return codes;
    }

    std::unique_ptr<ServerDatabase> m_database;
    std::unique_ptr<ServerProxy> m_proxy;
    std::unique_ptr<Connection> m_clerk;
    std::unique_ptr<PostgresReconnection> m_reconnection;
};

QTEST_MAIN(ServerLinkTest)
#include "tst_serverlink.moc"
