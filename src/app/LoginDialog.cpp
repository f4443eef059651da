#include "app/LoginDialog.h"

#include "controls/Guarded.h"
#include "data/DataModule.h"
#include "data/OperatorRoles.h"
#include "data/QueryRunner.h"
#include "data/engine/WorkingOperator.h"
#include "support/IniAndLogFiles.h"
#include "support/MessageService.h"
#include "support/ProgramLock.h"
#include "support/SharedHelpers.h"
#include "support/SharedValues.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>

namespace {
// The section and key the last operator's code has always been kept under in zedud_.ini.
const QString kSection = QStringLiteral("TLoadForm");
const QString kKey = QStringLiteral("code9_Text");
} // namespace

QString LoginDialog::operatorCodeFile()
{
    return Shared().rootFolder + QStringLiteral("zedud_.ini");
}

LoginDialog::LoginDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LoginDialog"));
    setWindowTitle(QStringLiteral("系统登陆"));
    // A fixed dialog frame without buttons in the title bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(315, 147);

    credentialsBox = new QGroupBox(this);
    credentialsBox->setObjectName(QStringLiteral("credentialsBox"));
    credentialsBox->setGeometry(12, 10, 206, 96);
    credentialsBox->setStyleSheet(QStringLiteral(
        "QGroupBox#credentialsBox { background: white; border: 1px solid #9fb9d3; border-radius: 3px; }"));

    operatorCodeLabel = new QLabel(QStringLiteral("操作员："), credentialsBox);
    operatorCodeLabel->setObjectName(QStringLiteral("operatorCodeLabel"));
    operatorCodeLabel->setGeometry(10, 14, 56, 22);
    operatorCodeEdit = new QLineEdit(credentialsBox);
    operatorCodeEdit->setObjectName(QStringLiteral("operatorCodeEdit"));
    operatorCodeEdit->setGeometry(66, 14, 128, 22);

    passwordLabel = new QLabel(QStringLiteral("密码："), credentialsBox);
    passwordLabel->setObjectName(QStringLiteral("passwordLabel"));
    passwordLabel->setGeometry(10, 44, 56, 22);
    passwordEdit = new QLineEdit(credentialsBox);
    passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setGeometry(66, 44, 128, 22);

    passwordHintLabel = new QLabel(QStringLiteral("初始密码为空！"), credentialsBox);
    passwordHintLabel->setObjectName(QStringLiteral("passwordHintLabel"));
    passwordHintLabel->setStyleSheet(QStringLiteral("color: blue;"));
    passwordHintLabel->setGeometry(66, 70, 128, 20);
    // On a server an operator's own role always has a password.
    passwordHintLabel->setVisible(!DataModule::operatorsHaveRoles());

    loginButton = new QPushButton(QStringLiteral("确定"), this);
    loginButton->setObjectName(QStringLiteral("loginButton"));
    loginButton->setGeometry(70, 114, 70, 25);
    loginButton->setDefault(true);
    loginButton->setAutoDefault(true);
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setGeometry(150, 114, 70, 25);
    cancelButton->setAutoDefault(false);

    // The password comes first, so that it has the focus when the dialog opens.
    setTabOrder(passwordEdit, loginButton);
    setTabOrder(loginButton, cancelButton);
    setTabOrder(cancelButton, operatorCodeEdit);
    setTabOrder(operatorCodeEdit, passwordEdit);
    passwordEdit->setFocus();

    connect(loginButton, &QPushButton::clicked, this, guarded([this] { logIn(); }));
    connect(cancelButton, &QPushButton::clicked, this, guarded([this] { cancel(); }));

    // No file, or a file without the code, offers the built-in operator.
    const QString remembered = SharedHelpers::get<IniAndLogFiles>().readIniString(operatorCodeFile(), kSection, kKey);
    operatorCodeEdit->setText(remembered.isEmpty() ? QStringLiteral("system") : remembered);
}

LoginDialog::~LoginDialog()
{
    rememberOperatorCode();
}

void LoginDialog::rememberOperatorCode() const
{
    SharedHelpers::get<IniAndLogFiles>().writeIniString(operatorCodeFile(), kSection, kKey, operatorCodeEdit->text());
}

void LoginDialog::logIn()
{
    Shared().loginCancelled = false;
    close();
}

void LoginDialog::cancel()
{
    Shared().loginCancelled = true;
    close();
}

void LoginDialog::reject()
{
    cancelButton->click();
}

void LoginDialog::closeEvent(QCloseEvent* event)
{
    bool allowed = false;
    runGuarded([&] { allowed = finishLogin(); });
    if (!allowed) {
        event->ignore();
        return;
    }
    event->accept();
    QDialog::done(Shared().loginCancelled ? QDialog::Rejected : QDialog::Accepted);
}

bool LoginDialog::finishLogin()
{
    SharedValues& shared = Shared();
    if (shared.loginCancelled) {
        QCoreApplication::quit(); // does nothing when no event loop runs (tests)
        return true;
    }
    if (operatorCodeEdit->text().isEmpty()) {
        showInfo(QStringLiteral("请选择登录用户！"));
        operatorCodeEdit->setFocus();
        return false;
    }
    if (DataModule::operatorsHaveRoles())
        return finishRoleLogin();
    if (!sharedDataModule->connectDatabase(shared.serverName)) {
        // On a server the reason tells the clerk what to ask for (the address, the password
        // file, the network); the local file's failures stay as they always were.
        showInfo(QStringLiteral("连接不上数据库！") +
                 (shared.databaseUrl.isEmpty() ? QString() : QStringLiteral("\n") + sharedDataModule->connectFailure));
        return false;
    }
    QueryRunner& queries = SharedHelpers::get<QueryRunner>();
    queries.openQuery(QStringLiteral("select * from baseinfo where flag=") + flagText(FlagKind::Operator),
                      sharedDataModule->lookups);
    if (sharedDataModule->lookups.isEmpty()) {
        // A database without operators: the program runs without a name, and whoever opens it
        // must be able to add the first operators.
        shared.operatorIsAdministrator = true;
        return true;
    }
    const DataModule::LoginCheck check =
        sharedDataModule->checkLogin(operatorCodeEdit->text().trimmed(), passwordEdit->text().trimmed());
    switch (check.outcome) {
    case DataModule::LoginCheck::Outcome::WrongPassword:
        showInfo(QStringLiteral("密码错误，请重新登录！"));
        return false;
    case DataModule::LoginCheck::Outcome::Disabled:
        showInfo(QStringLiteral("该操作员已停用，不能登录！"));
        return false;
    case DataModule::LoginCheck::Outcome::Found: break;
    }
    loggedIn(operatorCodeEdit->text().trimmed(), check.name, check.administrator);
    return true;
}

bool LoginDialog::finishRoleLogin()
{
    // The server checks the password and whether the operator may log in: the code is the
    // operator's own role.
    SharedValues& shared = Shared();
    const QString role = OperatorRoles::roleName(operatorCodeEdit->text());
    if (!sharedDataModule->connectDatabase(shared.serverName, role, passwordEdit->text().trimmed())) {
        switch (sharedDataModule->connectFailureKind) {
        case DatabaseError::Kind::WrongPassword: showInfo(QStringLiteral("密码错误，请重新登录！")); break;
        case DatabaseError::Kind::LoginDisabled: showInfo(QStringLiteral("该操作员已停用，不能登录！")); break;
        default: showInfo(QStringLiteral("连接不上数据库！\n") + sharedDataModule->connectFailure);
        }
        return false;
    }
    const OperatorRoles::Session session = OperatorRoles::session(sharedDataModule->connection);
    if (!session.isOperator) {
        sharedDataModule->connection.disconnect();
        showInfo(QStringLiteral("%1 不是本数据库的操作员，不能登录！").arg(role));
        return false;
    }
    loggedIn(session.role, session.name, session.administrator);
    return true;
}

void LoginDialog::loggedIn(const QString& code, const QString& name, bool administrator)
{
    SharedValues& shared = Shared();
    shared.operatorName = name;
    WorkingOperator::setCode(code);
    shared.operatorIsAdministrator = administrator;
    m_result = LoginResult{shared.operatorName, shared.serverName, QDateTime::currentDateTime()};
    sharedDataModule->writeOperationLog(shared.operatorName, QStringLiteral("用户上线"));
    // A second start on the folder names who has it open.
    ProgramLock::recordOperator(shared.applicationFolder, shared.operatorName);
}

void LoginDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QSvgRenderer picture(QStringLiteral(":/pictures/login.svg"));
    picture.render(&painter, rect());
}
