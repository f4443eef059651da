#include "app/LoginDialog.h"

#include "controls/Guarded.h"
#include "data/DataModule.h"
#include "data/QueryRunner.h"
#include "support/IniAndLogFiles.h"
#include "support/MessageService.h"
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
    setObjectName(QStringLiteral("LoadForm"));
    setWindowTitle(QStringLiteral("系统登陆"));
    // A fixed dialog frame without buttons in the title bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(315, 147);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(12, 10, 206, 96);
    GroupBox1->setStyleSheet(
        QStringLiteral("QGroupBox#GroupBox1 { background: white; border: 1px solid #9fb9d3; border-radius: 3px; }"));

    Label1 = new QLabel(QStringLiteral("操作员："), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(10, 14, 56, 22);
    code9 = new QLineEdit(GroupBox1);
    code9->setObjectName(QStringLiteral("code9"));
    code9->setGeometry(66, 14, 128, 22);

    Label2 = new QLabel(QStringLiteral("密码："), GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(10, 44, 56, 22);
    name9 = new QLineEdit(GroupBox1);
    name9->setObjectName(QStringLiteral("name9"));
    name9->setEchoMode(QLineEdit::Password);
    name9->setGeometry(66, 44, 128, 22);

    Label4 = new QLabel(QStringLiteral("初始密码为空！"), GroupBox1);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setStyleSheet(QStringLiteral("color: blue;"));
    Label4->setGeometry(66, 70, 128, 20);

    btnLogin = new QPushButton(QStringLiteral("确定"), this);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnLogin->setGeometry(70, 114, 70, 25);
    btnLogin->setDefault(true);
    btnLogin->setAutoDefault(true);
    btnClose = new QPushButton(QStringLiteral("取消"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(150, 114, 70, 25);
    btnClose->setAutoDefault(false);

    // The password comes first, so that it has the focus when the dialog opens.
    setTabOrder(name9, btnLogin);
    setTabOrder(btnLogin, btnClose);
    setTabOrder(btnClose, code9);
    setTabOrder(code9, name9);
    name9->setFocus();

    connect(btnLogin, &QPushButton::clicked, this, guarded([this] { btnLoginClick(); }));
    connect(btnClose, &QPushButton::clicked, this, guarded([this] { btnCloseClick(); }));

    // No file, or a file without the code, offers the built-in operator.
    const QString remembered = SharedHelpers::get<IniAndLogFiles>().readIniString(operatorCodeFile(), kSection, kKey);
    code9->setText(remembered.isEmpty() ? QStringLiteral("system") : remembered);
}

LoginDialog::~LoginDialog()
{
    rememberOperatorCode();
}

void LoginDialog::rememberOperatorCode() const
{
    SharedHelpers::get<IniAndLogFiles>().writeIniString(operatorCodeFile(), kSection, kKey, code9->text());
}

void LoginDialog::btnLoginClick()
{
    Shared().loginCancelled = false;
    close();
}

void LoginDialog::btnCloseClick()
{
    Shared().loginCancelled = true;
    close();
}

void LoginDialog::reject()
{
    btnClose->click();
}

void LoginDialog::closeEvent(QCloseEvent* event)
{
    bool allowed = false;
    runGuarded([&] { allowed = FormCloseQuery(); });
    if (!allowed) {
        event->ignore();
        return;
    }
    event->accept();
    QDialog::done(Shared().loginCancelled ? QDialog::Rejected : QDialog::Accepted);
}

bool LoginDialog::FormCloseQuery()
{
    SharedValues& shared = Shared();
    if (shared.loginCancelled) {
        QCoreApplication::quit(); // does nothing when no event loop runs (tests)
        return true;
    }
    if (code9->text().isEmpty()) {
        showInfo(QStringLiteral("请选择登录用户！"));
        code9->setFocus();
        return false;
    }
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
    const DataModule::LoginCheck check = sharedDataModule->checkLogin(code9->text().trimmed(), name9->text().trimmed());
    switch (check.outcome) {
    case DataModule::LoginCheck::Outcome::WrongPassword:
        showInfo(QStringLiteral("密码错误，请重新登录！"));
        return false;
    case DataModule::LoginCheck::Outcome::Disabled:
        showInfo(QStringLiteral("该操作员已停用，不能登录！"));
        return false;
    case DataModule::LoginCheck::Outcome::Found: break;
    }
    shared.operatorName = check.name;
    shared.operatorIsAdministrator = check.administrator;
    m_result = LoginResult{shared.operatorName, shared.serverName, QDateTime::currentDateTime()};
    sharedDataModule->writeOperationLog(shared.operatorName, QStringLiteral("用户上线"));
    return true;
}

void LoginDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QSvgRenderer picture(QStringLiteral(":/pictures/login.svg"));
    picture.render(&painter, rect());
}
