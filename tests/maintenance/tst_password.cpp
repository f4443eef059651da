// The change of password on the maintenance dialog, the hashed passwords it stores, and the
// login against them.
#include "app/LoginDialog.h"
#include "app/StartUp.h"
#include "common/ConnectedModule.h"
#include "common/RefusedCommits.h"
#include "common/TestEngines.h"
#include "common/WindowSteps.h"
#include "data/OperatorPassword.h"
#include "maintenance/MaintenanceDialog.h"
#include "support/SharedValues.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QtTest>

namespace {

// Turns a value into an SQL literal: a null QVariant becomes the keyword null, and anything else
// is single-quoted with each quote doubled, so "it's" becomes 'it''s'.
QString sqlValue(const QVariant& value)
{
    return value.isNull() ? QStringLiteral("null") : "'" + value.toString().replace("'", "''") + "'";
}

} // namespace

class PasswordTest : public QObject {
    Q_OBJECT

private slots:
    // These global data rows make every test below run once for each row TestEngines::addRows
    // adds.
    void initTestCase_data() { TestEngines::addRows(); }
    void initTestCase() { initProgramResources(); }
    // Each test function, for each engine row, gets a fresh ConnectedModule, so a password changed
    // or hashed by one test never reaches the next.
    void init()
    {
        QITANG_ENGINE_OR_SKIP();
        m_module = std::make_unique<ConnectedModule>(
            [](TestFolder& folder) {
                // Row 5 is the operator wang with the plain text password Secret in expand1; row 6
                // shares the code with another flag, to show that only the operator's row is
                // touched.
                folder.exec(
                    "insert into baseinfo(id, flag, code, name, expand1) values(5, 9, 'wang', '王五', 'Secret')");
                // A bed that happens to carry the operator's code.
                folder.exec("insert into baseinfo(id, flag, code, expand1) values(6, 4, 'wang', 'bed')");
            },
            TestEngines::current());
        // The password task is current and beds was the one before;
        // thePreviousFunctionIsCurrentAgainWhenItGoes checks that beds comes back when the dialog
        // goes.
        Shared().previousFunctionCode = FunctionCode::Beds;
        Shared().currentFunctionCode = FunctionCode::Password;
    }
    void cleanup() { m_module.reset(); }

    void changeThroughTheDialog_data()
    {
        QTest::addColumn<QVariant>("stored"); // wang's expand1 before
        QTest::addColumn<QString>("oldTyped");
        QTest::addColumn<QString>("newTyped");
        QTest::addColumn<QString>("confirmTyped");
        QTest::addColumn<QString>("message");
        // The rows show the rules: old and new are trimmed, the check of the confirmation is
        // case-sensitive, the check of the old password is not, and a hashed password still
        // matches in any case.
        QTest::addColumn<QString>("opensAfter"); // a password that logs in afterwards
        const QString done = QStringLiteral("密码修改成功！");
        const QString mismatch = QStringLiteral("新密码和确认密码不一致！");
        const QString wrong = QStringLiteral("密码错误，请重新输入！");
        QTest::newRow("missing stored password, empty old") << QVariant() << ""
                                                            << "abc"
                                                            << "abc" << done << "abc";
        QTest::newRow("empty new and confirmation") << QVariant("x") << "x"
                                                    << ""
                                                    << "" << done << "";
        QTest::newRow("blanks around the new one") << QVariant("x") << " x "
                                                   << " abc "
                                                   << "abc" << done << "abc";
        QTest::newRow("confirmation in other case") << QVariant("x") << "x"
                                                    << "abc"
                                                    << "ABC" << mismatch << "x";
        QTest::newRow("confirmation differs") << QVariant("x") << "x"
                                              << "abc"
                                              << "abd" << mismatch << "x";
        QTest::newRow("old one wrong") << QVariant("x") << "y"
                                       << "abc"
                                       << "abc" << wrong << "x";
        QTest::newRow("old one missing when one is stored") << QVariant("x") << ""
                                                            << "abc"
                                                            << "abc" << wrong << "x";
        QTest::newRow("old one in other case") << QVariant("Secret") << "sECRET"
                                               << "abc"
                                               << "abc" << done << "abc";
        // The new password "n" later opens as "N", so the new hash also matches without regard to
        // case.
        QTest::newRow("hashed old one in other case") << QVariant(OperatorPassword::stored("Secret")) << "SECRET"
                                                      << "n"
                                                      << "n" << done << "N";
        // "Secre" fails against the hash of Secret, and the unchanged hash then opens with
        // lowercase "secret".
        QTest::newRow("hashed old one wrong") << QVariant(OperatorPassword::stored("Secret")) << "Secre"
                                              << "n"
                                              << "n" << wrong << "secret";
        QTest::newRow("quote in the passwords") << QVariant("it's") << "it's"
                                                << "o'k"
                                                << "o'k" << done << "o'k";
    }
    void changeThroughTheDialog()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, oldTyped);
        QFETCH(QString, newTyped);
        QFETCH(QString, confirmTyped);
        QFETCH(QString, message);
        QFETCH(QString, opensAfter);
        // The stored value is set per row, and may be null, before the dialog is built, so the
        // dialog reads it fresh.
        folder().exec("update baseinfo set expand1 = " + sqlValue(stored) + " where id = 5");
        MaintenanceDialog form;
        form.show();
        // With the password task current, the dialog must open on page 0.
        QCOMPARE(childOf<QStackedWidget>(&form, "taskPages")->currentIndex(), 0);
        auto* operatorCombo = childOf<QComboBox>(&form, "operatorCombo");
        // findText gives -1 when wang is missing, which the next check catches.
        operatorCombo->setCurrentIndex(operatorCombo->findText("wang"));
        QVERIFY(operatorCombo->currentIndex() >= 0);
        type(form, oldTyped, newTyped, confirmTyped);
        QVERIFY(clickButton(&form, "okButton"));
        // Every row, right or wrong, shows exactly one message, and the dialog stays open
        // afterwards.
        QCOMPARE(m_module->messages.texts(), QStringList{message});
        QCOMPARE(m_module->messages.shown().first().title, QStringLiteral("提示信息"));
        QVERIFY(form.isVisible());
        // Whether the change went through is read back from the message text, so it must equal the
        // success text of the data rows.
        const bool changed = message == QStringLiteral("密码修改成功！");
        // Emptied after a change, kept as typed otherwise.
        for (auto [box, typed] : {std::pair{"oldPasswordEdit", oldTyped},
                                  {"newPasswordEdit", newTyped},
                                  {"confirmPasswordEdit", confirmTyped}})
            QCOMPARE(childOf<QLineEdit>(&form, box)->text(), changed ? QString() : typed);
        QCOMPARE(operatorCombo->currentText(), QStringLiteral("wang"));
        QVERIFY(opens("wang", opensAfter));
        // Only a non-empty expected password also gets the check that a longer wrong one is
        // refused.
        if (!opensAfter.isEmpty())
            QVERIFY(!opens("wang", opensAfter + "x"));
        // Rows of other kinds with the same code keep their value.
        QCOMPARE(folder().scalar("select expand1 from baseinfo where id = 6").toString(), QStringLiteral("bed"));
        // After a change, a blank new password is stored as an empty value and any other one as a
        // hash, never as plain text.
        const QString now = folder().scalar("select expand1 from baseinfo where id = 5").toString();
        if (changed)
            QVERIFY(newTyped.trimmed().isEmpty() ? now.isEmpty() : OperatorPassword::isHashed(now));
    }

    // A second change must give the new password as the old one: "Secret" is refused once "first"
    // is stored, and the three messages come in this order.
    void aSecondChangeNeedsTheNewPassword()
    {
        MaintenanceDialog form;
        form.show();
        auto* operatorCombo = childOf<QComboBox>(&form, "operatorCombo");
        operatorCombo->setCurrentIndex(operatorCombo->findText("wang"));
        type(form, "Secret", "first", "first");
        QVERIFY(clickButton(&form, "okButton"));
        type(form, "Secret", "second", "second");
        QVERIFY(clickButton(&form, "okButton"));
        type(form, "first", "second", "second");
        QVERIFY(clickButton(&form, "okButton"));
        QCOMPARE(m_module->messages.texts(),
                 (QStringList{QStringLiteral("密码修改成功！"), QStringLiteral("密码错误，请重新输入！"),
                              QStringLiteral("密码修改成功！")}));
        QVERIFY(opens("wang", "second"));
    }

    void aRefusedUpdateIsNotReportedAsAChange()
    {
        // While refused exists, an update of expand1 in baseinfo fails with "locked".
        RefusedWrites refused(m_module->dm->connection, "baseinfo", "UPDATE OF expand1", QStringLiteral("locked"));
        MaintenanceDialog form;
        form.show();
        auto* operatorCombo = childOf<QComboBox>(&form, "operatorCombo");
        operatorCombo->setCurrentIndex(operatorCombo->findText("wang"));
        type(form, "Secret", "first", "first");
        QVERIFY(clickButton(&form, "okButton"));
        // A failed write gives only the failure message, never the success message as well.
        QCOMPARE(m_module->messages.texts().size(), 1);
        QVERIFY2(m_module->messages.lastText().startsWith(QStringLiteral("密码修改失败：")),
                 qPrintable(m_module->messages.lastText()));
        // The password is checked only after drop, so that the checks run without the refusal.
        refused.drop();
        QVERIFY(opens("wang", "Secret"));
        QVERIFY(!opens("wang", "first"));
    }

    void theStoredValueIsASaltedHash()
    {
        // From the calls, the arguments are the code, the new password and the old one; the second
        // call gives "mima" as the old one because the first stored it.
        QVERIFY(!m_module->dm->changeOperatorPassword("wang", "mima", "Secret"));
        const QString first = folder().scalar("select expand1 from baseinfo where id = 5").toString();
        QVERIFY(!first.contains("mima"));
        // The stored text starts with the scheme name and the iteration count, each followed by a
        // dollar sign.
        QVERIFY(first.startsWith("pbkdf2-sha256$" + QString::number(OperatorPassword::iterations()) + "$"));
        QVERIFY(!m_module->dm->changeOperatorPassword("wang", "mima", "mima"));
        const QString second = folder().scalar("select expand1 from baseinfo where id = 5").toString();
        QVERIFY(first != second); // a new salt each time
        // Matching ignores case but does not trim, so "mima " with a blank is refused.
        QVERIFY(OperatorPassword::matches(second, "MIMA"));
        QVERIFY(!OperatorPassword::matches(second, "mima "));
        // A damaged or foreign stored text opens nothing.
        QVERIFY(!OperatorPassword::matches("pbkdf2-sha256$0$AAAA$AAAA", ""));
        QVERIFY(!OperatorPassword::matches("pbkdf2-sha256$99999999999$AAAA$AAAA", "x"));
        QVERIFY(!OperatorPassword::matches(second.left(second.size() - 4), "mima"));
    }

    void aPlainTextRowLogsInAndIsHashedAfterwards()
    {
        QCOMPARE(folder().scalar("select expand1 from baseinfo where id = 5").toString(), QStringLiteral("Secret"));
        // The code is trimmed and matched in any case; a failed login leaves the plain text stored
        // as it was.
        QVERIFY(login(" wang ", "wrong").contains(QStringLiteral("密码错误，请重新登录！")));
        QCOMPARE(folder().scalar("select expand1 from baseinfo where id = 5").toString(), QStringLiteral("Secret"));
        // The first successful login replaces the plain text with a hash, which later logins use.
        QVERIFY(login("WANG", "sECRET").isEmpty());
        QCOMPARE(Shared().operatorName, QStringLiteral("王五"));
        const QString hashed = folder().scalar("select expand1 from baseinfo where id = 5").toString();
        QVERIFY(OperatorPassword::isHashed(hashed));
        QVERIFY(login("wang", "secret").isEmpty());
        QVERIFY(login("wang", "Secre").contains(QStringLiteral("密码错误，请重新登录！")));
        // A failed login against the hash also leaves it unchanged.
        QCOMPARE(folder().scalar("select expand1 from baseinfo where id = 5").toString(), hashed);
        QCOMPARE(folder().scalar("select expand1 from baseinfo where id = 6").toString(), QStringLiteral("bed"));
    }

    void anEmptyPasswordStaysEmpty()
    {
        folder().exec("update baseinfo set expand1 = null where id = 5");
        // An empty password logs in against a null one and is not turned into a hash.
        QVERIFY(login("wang", "").isEmpty());
        QVERIFY(folder().scalar("select expand1 from baseinfo where id = 5").isNull());
    }

    // The inner block destroys the dialog before the check, so the function is restored when it
    // goes and not just when it hides.
    void thePreviousFunctionIsCurrentAgainWhenItGoes()
    {
        {
            MaintenanceDialog form;
            form.show();
            // The combo holds only the two operators, system and wang; row 6 shares wang's code
            // but is not one.
            QCOMPARE(childOf<QComboBox>(&form, "operatorCombo")->count(), 2); // system and wang
            QVERIFY(clickButton(&form, "cancelButton"));
            QVERIFY(!form.isVisible());
        }
        QCOMPARE(Shared().currentFunctionCode, FunctionCode::Beds);
    }

private:
    TestFolder& folder() { return m_module->folder; }

    // Whether findOperator accepts the code and password, judged by whether it filled in the date;
    // name and id are not read.
    bool opens(const QString& code, const QString& password)
    {
        QString date, name;
        int id = 0;
        m_module->dm->findOperator(code, password, date, name, id);
        return !date.isEmpty();
    }

    // The messages a login with the code and password shows (none when it succeeds).
    QStringList login(const QString& code, const QString& password)
    {
        // Cleared first, so the result holds only this login's messages.
        m_module->messages.clear();
        LoginDialog form;
        form.show();
        auto* codeEdit = childOf<QLineEdit>(&form, "operatorCodeEdit");
        // Cleared so that keyClicks does not add to any code already in the box.
        codeEdit->clear();
        QTest::keyClicks(codeEdit, code);
        QTest::keyClicks(childOf<QLineEdit>(&form, "passwordEdit"), password);
        // A button that could not be clicked gives a message that no real check expects, so the
        // test fails instead of passing as a good login.
        if (!clickButton(&form, "loginButton"))
            return {"not clicked"};
        return m_module->messages.texts();
    }

    // Each box must mask its input as a password; it is cleared and then typed into key by key, so
    // text left from an earlier press of OK is replaced.
    static void type(MaintenanceDialog& form, const QString& oldTyped, const QString& newTyped, const QString& confirm)
    {
        for (auto [box, text] : {std::pair{"oldPasswordEdit", oldTyped},
                                 {"newPasswordEdit", newTyped},
                                 {"confirmPasswordEdit", confirm}}) {
            auto* edit = childOf<QLineEdit>(&form, box);
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            edit->clear();
            QTest::keyClicks(edit, text);
        }
    }

    // Made in init and destroyed in cleanup; folder(), opens and login all use it, so they are
    // only valid while a test runs.
    std::unique_ptr<ConnectedModule> m_module;
};

QTEST_MAIN(PasswordTest)
#include "tst_password.moc"
