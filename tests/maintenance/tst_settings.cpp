// 系统设置 through the toolbar's action: the values of the settings files shown, changed and
// written back in each file's own encoding with every other line as it was, read again into the
// shared values and the status bar; values that are wrong and files that cannot be written
// leave both files as they were.

#include "app/LoginResult.h"
#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "common/ConnectedModule.h"
#include "common/ModalDriver.h"
#include "common/ScriptedFileDialogs.h"
#include "common/UserInput.h"
#include "common/WindowSteps.h"
#include "maintenance/SettingsDialog.h"
#include "support/IniFile.h"
#include "support/SharedValues.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

const QString kLoginText = QStringLiteral("; 宿舍办公室的设置\r\n[login1]\r\nip=旧服务器\r\njsr = 25\r\n\r\n"
                                          "[其他]\r\n备注=不动\r\n");
const QString kFieldsText = QStringLiteral("[Ffield]\r\nfield1=水费\r\nfield2=电费\r\nfield3=\r\nfield4=卫生费\r\n");

QByteArray encoded(const QString& text, bool utf8)
{
    return utf8 ? QByteArray("\xEF\xBB\xBF") + text.toUtf8() : encodeGbk(text);
}

} // namespace

class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initProgramResources(); }
    void cleanup();

    void changedValuesAreWrittenAndReadBack_data();
    void changedValuesAreWrittenAndReadBack();
    void wrongValuesAreRefused_data();
    void wrongValuesAreRefused();
    void unwritableFileIsNamedAndNothingIsSaved_data();
    void unwritableFileIsNamedAndNothingIsSaved();

private:
    void start(bool utf8);
    // Opens 系统设置 from the toolbar and runs the step on it.
    void runSettings(const std::function<void(SettingsDialog*)>& step);
    MainWindow& frame() { return m_shell->mainWindow(); }

    std::unique_ptr<ConnectedModule> m_module;
    std::unique_ptr<ProgramShell> m_shell;
    QByteArray m_loginBytes;
    QByteArray m_fieldsBytes;
};

void SettingsTest::cleanup()
{
    m_shell.reset();
    m_module.reset();
}

void SettingsTest::start(bool utf8)
{
    m_loginBytes = encoded(kLoginText, utf8);
    m_fieldsBytes = encoded(kFieldsText, utf8);
    m_module = std::make_unique<ConnectedModule>([this](TestFolder& folder) {
        folder.writeBytes("login_sd.ini", m_loginBytes);
        folder.writeBytes("fields.ini", m_fieldsBytes);
    });
    QCOMPARE(Shared().serverName, QStringLiteral("旧服务器"));
    Shared().operatorIsAdministrator = true; // 系统设置 is the administrators'
    m_shell = std::make_unique<ProgramShell>();
    frame().showLogin(LoginResult{QStringLiteral("系统管理员"), Shared().serverName, QDateTime::currentDateTime()});
}

void SettingsTest::runSettings(const std::function<void(SettingsDialog*)>& step)
{
    bool ran = false;
    onModal<SettingsDialog>([&](SettingsDialog* window) {
        step(window);
        ran = true;
        if (window->isVisible())
            QVERIFY(clickButton(window, "cancelButton"));
    });
    QVERIFY(triggerAction(frame().action("settingsAction")));
    QTRY_VERIFY(ran);
    QCOMPARE(Shared().currentFunctionCode, FunctionCode::Settings);
}

void SettingsTest::changedValuesAreWrittenAndReadBack_data()
{
    QTest::addColumn<bool>("utf8");
    QTest::newRow("GBK") << false;
    QTest::newRow("UTF-8 with a byte-order mark") << true;
}

void SettingsTest::changedValuesAreWrittenAndReadBack()
{
    QFETCH(bool, utf8);
    start(utf8);
    const QString folder = m_module->folder.file("备份盘");
    QVERIFY(QDir().mkpath(folder));
    ScriptedFileDialogs dialogs;
    dialogs.answerNext(folder);

    QStringList shown;
    bool stillOpen = true;
    runSettings([&](SettingsDialog* window) {
        for (const char* name : {"officeNameEdit", "serverNameEdit", "settlementDayEdit", "charge1CaptionEdit",
                                 "charge3CaptionEdit", "charge4CaptionEdit", "backupFolderEdit", "backupsKeptEdit"})
            shown << childOf<QLineEdit>(window, name)->text();
        saveScreenshot(window, QStringLiteral("settings"));
        typeAndLeave(window, "officeNameEdit", QStringLiteral("江东纺织厂宿舍办"));
        typeAndLeave(window, "serverNameEdit", QStringLiteral("新服务器"));
        typeAndLeave(window, "settlementDayEdit", QStringLiteral("10"));
        typeAndLeave(window, "charge3CaptionEdit", QStringLiteral("网费"));
        typeAndLeave(window, "backupsKeptEdit", QStringLiteral("60"));
        typeAndLeave(window, "databaseUrlEdit", QStringLiteral(" postgresql://clerk@dorm-server:5432/qitang "));
        QVERIFY(clickButton(window, "browseButton"));
        QVERIFY(clickButton(window, "saveButton"));
        stillOpen = window->isVisible();
    });
    QCOMPARE(shown, (QStringList{"", "旧服务器", "25", "水费", "", "卫生费", "", "30"}));
    QVERIFY(m_module->messages.shown().isEmpty());
    QVERIFY(!stillOpen);
    QCOMPARE(dialogs.asked().size(), 1);
    QVERIFY(dialogs.asked().constFirst().kind == ScriptedFileDialogs::Kind::Folder);

    // Only the changed keys are written; every other line keeps its bytes, the file its encoding.
    const QString login = QStringLiteral("; 宿舍办公室的设置\r\n[login1]\r\nip=新服务器\r\njsr=10\r\n\r\n"
                                         "[其他]\r\n备注=不动\r\n[office]\r\nname=江东纺织厂宿舍办\r\nbackupfolder=") +
                          folder +
                          QStringLiteral("\r\nbackupkeep=60\r\n[database]\r\n"
                                         "url=postgresql://clerk@dorm-server:5432/qitang\r\n");
    QCOMPARE(m_module->folder.readBytes("login_sd.ini"), encoded(login, utf8));
    QCOMPARE(
        m_module->folder.readBytes("fields.ini"),
        encoded(QString(kFieldsText).replace(QStringLiteral("field3=\r\n"), QStringLiteral("field3=网费\r\n")), utf8));

    // Read again at once: the shared values, the status bar, the papers' head.
    QCOMPARE(Shared().settlementDay, QStringLiteral("10"));
    QCOMPARE(Shared().fieldCaption(3), QStringLiteral("网费"));
    QCOMPARE(Shared().officeName, QStringLiteral("江东纺织厂宿舍办"));
    QCOMPARE(Shared().backupFolder(), folder + u'/');
    QCOMPARE(Shared().backupsKept(), 60);
    QCOMPARE(Shared().databaseUrl, QStringLiteral("postgresql://clerk@dorm-server:5432/qitang"));
    QCOMPARE(frame().panelText(3), QStringLiteral("服务器：新服务器"));
    // The change is in the record of changes, one event naming each changed value.
    QCOMPARE(m_module->folder.rows("select kind, detail from changes"),
             QStringList{QStringLiteral("SETTINGS|单位名称： → 江东纺织厂宿舍办；服务器名称：旧服务器 → 新服务器；"
                                        "服务器地址： → postgresql://clerk@dorm-server:5432/qitang；结算日：25 → 10；"
                                        "自定义费3： → 网费；备份文件夹： → %1；保留份数： → 60")
                             .arg(folder)});

    // Opened again, the window shows what the files now hold.
    shown.clear();
    runSettings([&](SettingsDialog* window) {
        for (const char* name : {"officeNameEdit", "settlementDayEdit", "charge3CaptionEdit", "backupsKeptEdit"})
            shown << childOf<QLineEdit>(window, name)->text();
    });
    QCOMPARE(shown, (QStringList{"江东纺织厂宿舍办", "10", "网费", "60"}));
}

void SettingsTest::wrongValuesAreRefused_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("named"); // in the message
    QTest::newRow("settlement day 32") << "settlementDayEdit"
                                       << "32"
                                       << "结算日";
    QTest::newRow("settlement day not a number") << "settlementDayEdit"
                                                 << "十"
                                                 << "结算日";
    QTest::newRow("settlement day empty") << "settlementDayEdit"
                                          << ""
                                          << "结算日";
    QTest::newRow("settlement day negative") << "settlementDayEdit"
                                             << "-1"
                                             << "结算日";
    QTest::newRow("no backups kept") << "backupsKeptEdit"
                                     << "0"
                                     << "保留自动备份份数";
    QTest::newRow("a negative count") << "backupsKeptEdit"
                                      << "-5"
                                      << "保留自动备份份数";
    QTest::newRow("backups kept not a number") << "backupsKeptEdit"
                                               << "3.5"
                                               << "保留自动备份份数";
    QTest::newRow("a password in the server's address") << "databaseUrlEdit"
                                                        << "postgresql://clerk:secret@dorm-server/qitang"
                                                        << "密码";
    QTest::newRow("a password as a parameter") << "databaseUrlEdit"
                                               << "postgresql://clerk@dorm-server/qitang?password=secret"
                                               << "密码";
    QTest::newRow("a file instead of a server") << "databaseUrlEdit"
                                                << "D:/宿舍/ss.mdb"
                                                << "postgresql://";
    // A GBK file cannot hold it: it would come back as a question mark.
    QTest::newRow("a character GBK has not") << "officeNameEdit"
                                             << "栖棠😀宿舍"
                                             << "单位名称";
}

void SettingsTest::wrongValuesAreRefused()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, named);
    start(false);
    bool stillOpen = false;
    runSettings([&](SettingsDialog* window) {
        typeAndLeave(window, "serverNameEdit", QStringLiteral("新服务器"));
        typeAndLeave(window, "charge1CaptionEdit", QStringLiteral("热水费"));
        typeAndLeave(window, edit, typed);
        QVERIFY(clickButton(window, "saveButton"));
        stillOpen = window->isVisible();
    });
    QVERIFY(stillOpen);
    QCOMPARE(m_module->messages.shown().size(), 1);
    QVERIFY2(m_module->messages.lastText().contains(named), qPrintable(m_module->messages.lastText()));
    QCOMPARE(m_module->folder.readBytes("login_sd.ini"), m_loginBytes);
    QCOMPARE(m_module->folder.readBytes("fields.ini"), m_fieldsBytes);
    QCOMPARE(Shared().serverName, QStringLiteral("旧服务器"));
    QCOMPARE(frame().panelText(3), QStringLiteral("服务器：旧服务器"));
    QCOMPARE(m_module->folder.rows("select kind from changes"), QStringList());
}

void SettingsTest::unwritableFileIsNamedAndNothingIsSaved_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::newRow("the second file: the first is put back") << "fields.ini";
    QTest::newRow("the first file") << "login_sd.ini";
}

void SettingsTest::unwritableFileIsNamedAndNothingIsSaved()
{
    QFETCH(QString, blocked);
    start(false);
    // A folder where the file was: nothing can be written in its place (as for every user).
    const QString path = m_module->folder.file(blocked);
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkdir(path));
    const QString other = blocked == u"fields.ini" ? QStringLiteral("login_sd.ini") : QStringLiteral("fields.ini");
    const QByteArray otherBytes = other == u"fields.ini" ? m_fieldsBytes : m_loginBytes;

    bool stillOpen = false;
    runSettings([&](SettingsDialog* window) {
        typeAndLeave(window, "serverNameEdit", QStringLiteral("新服务器"));
        typeAndLeave(window, "charge1CaptionEdit", QStringLiteral("热水费"));
        QVERIFY(clickButton(window, "saveButton"));
        stillOpen = window->isVisible();
    });
    QVERIFY(stillOpen);
    QCOMPARE(m_module->messages.shown().size(), 1);
    QVERIFY2(m_module->messages.lastText().contains(path), qPrintable(m_module->messages.lastText()));
    QCOMPARE(m_module->folder.readBytes(other), otherBytes);
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    QCOMPARE(Shared().serverName, QStringLiteral("旧服务器"));
    QCOMPARE(Shared().chargeCaption1, QStringLiteral("水费"));
}

QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
