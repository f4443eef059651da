#include "app/MainWindow.h"

#include "app/FunctionTable.h"
#include "app/HomePage.h"
#include "app/LoginResult.h"
#include "controls/AppFont.h"
#include "data/DataModule.h"
#include "data/dataset/OtherWritesWatch.h"
#include "maintenance/BackupAgeLabel.h"
#include "support/OfficeSettings.h"
#include "support/SharedValues.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("栖棠居务"));
    setFont(programFont());
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    m_mdi->setBackground(QColor(0xC9, 0xD3, 0xDD));
    setCentralWidget(m_mdi);

    for (const FunctionEntry& entry : FunctionTable::entries()) {
        auto* act = new QAction(QIcon(entry.icon), entry.actionCaption, this);
        act->setObjectName(entry.actionName);
        act->setProperty("category", entry.category);
        if (!entry.shortcut.isEmpty()) {
            act->setShortcut(QKeySequence(entry.shortcut));
            act->setShortcutContext(Qt::ApplicationShortcut);
        }
        m_actions << act;
        addAction(act);
    }
    buildToolbar();
    buildStatusBar();
    // A server name changed in 系统设置 shows at once.
    connect(&settingsNotice(), &SettingsNotice::reread, this, [this] { showServer(Shared().serverName); });
    // On a database server the clerks see how many of them work at once.
    m_serverWatch = new QTimer(this);
    m_serverWatch->setInterval(30000);
    connect(m_serverWatch, &QTimer::timeout, this, [this] { showServer(Shared().serverName); });
}

MainWindow::~MainWindow()
{
    FormDestroy();
}

QAction* MainWindow::action(const QString& name) const
{
    for (QAction* act : m_actions)
        if (act->objectName() == name)
            return act;
    return nullptr;
}

void MainWindow::buildToolbar()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(QSize(32, 32));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolbar->setStyleSheet(QStringLiteral("QToolBar#ToolBar1 { background: rgb(240,251,255); border: none;"
                                            " border-bottom: 1px solid #c5d7e6; spacing: 0px; padding: 2px; }"
                                            "QToolButton { min-width: 67px; max-width: 67px; min-height: 51px;"
                                            " max-height: 51px; border: 1px solid transparent; border-radius: 3px; }"
                                            "QToolButton:hover { background: #dcecf8; border-color: #a9c7e2; }"
                                            "QToolButton:pressed { background: #c8def2; }"
                                            "QToolButton:disabled { color: #9aa5b1; }"));
    addToolBar(Qt::TopToolBarArea, m_toolbar);

    // btnStart carries the home page action; it is never visible and pressed by the program.
    btnStart = new QToolButton(m_toolbar);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setDefaultAction(action(QStringLiteral("act_base_maintp")));
    m_toolbar->addWidget(btnStart)->setVisible(false);

    // The toolbar's groups, a separator between two groups; the overview closes the query group.
    const QList<QStringList> groups = {
        {"act_change_pwd", "act_bm"},
        {"act_client_fw", "act_client_into"},
        {"act_other_khsj", "act_wy_fwgs"},
        {"act_qry_rz", "act_qry_tf1", "act_qry_overview"},
        {"act_databack", "act_datarestore", "act_import", "act_settings", "act_operators"},
        {"act_help", "act_help_about", "act_close"}};
    for (const QStringList& group : groups) {
        if (&group != &groups.first())
            m_toolbar->addSeparator();
        for (const QString& name : group) {
            m_toolbar->addAction(action(name));
            if (auto* button = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(action(name))))
                button->setObjectName(QStringLiteral("btn_") + name);
        }
    }
}

void MainWindow::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    bar->setStyleSheet(
        QStringLiteral("QStatusBar#StatusBar1 { background: rgb(240,251,255); border-top: 1px solid #c5d7e6; }"
                       "QStatusBar::item { border: none; }"
                       "QLabel { border-right: 1px solid #c5d7e6; padding: 0 6px; }"));
    const QList<QPair<int, QString>> panels = {{300, QStringLiteral("当前窗体：")},
                                               {150, QStringLiteral("操作员：")},
                                               {250, QStringLiteral("登录时间：")},
                                               {150, QStringLiteral("服务器：")}};
    for (int i = 0; i < panels.size(); ++i) {
        auto* label = new QLabel(panels[i].second, bar);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        label->setFixedWidth(panels[i].first);
        bar->addWidget(label);
        m_panels << label;
    }
    m_backupAge = new BackupAgeLabel(bar);
    bar->addPermanentWidget(m_backupAge);
}

void MainWindow::setPanelText(int panel, const QString& text)
{
    if (panel >= 0 && panel < m_panels.size())
        m_panels[panel]->setText(text);
}

QString MainWindow::panelText(int panel) const
{
    return panel >= 0 && panel < m_panels.size() ? m_panels[panel]->text() : QString();
}

void MainWindow::showLogin(const LoginResult& login)
{
    setPanelText(0, QStringLiteral("当前窗体：主窗体"));
    setPanelText(1, QStringLiteral("操作员：") + login.operatorName);
    setPanelText(2, QStringLiteral("登录日期：") + login.when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    showServer(login.serverName);
}

void MainWindow::showServer(const QString& serverName)
{
    const bool onServer = sharedDataModule && sharedDataModule->connection.connected() &&
                          sharedDataModule->connection.dialect() != SqlDialect::Sqlite;
    const int clients = onServer ? sharedDataModule->connection.clientsConnected() : -1;
    const QString text = QStringLiteral("服务器：") + serverName +
                         (clients > 0 ? QStringLiteral("（%1 人在线）").arg(clients) : QString());
    setPanelText(3, text);
    QLabel* panel = m_panels[3];
    panel->setFixedWidth(qMax(150, panel->fontMetrics().horizontalAdvance(text) + 16));
    // The age of this computer's backups says nothing about a server's database.
    m_backupAge->setVisible(!onServer);
    if (onServer)
        m_serverWatch->start();
    else
        m_serverWatch->stop();
    // The open lists follow the other clerks' writes, but never under a question, a progress or
    // a file dialog that a window's handler is waiting on (its rows stay as the handler knows
    // them until it is answered), nor under an open menu. The windows themselves are modal.
    if (onServer && !m_otherWrites) {
        m_otherWrites = new OtherWritesWatch(sharedDataModule->connection, this);
        m_otherWrites->setGate([] {
            const QWidget* modal = QApplication::activeModalWidget();
            const bool handlerWaits =
                qobject_cast<const QMessageBox*>(modal) || qobject_cast<const QProgressDialog*>(modal) ||
                qobject_cast<const QFileDialog*>(modal) || qobject_cast<const QInputDialog*>(modal);
            return !handlerWaits && !QApplication::activePopupWidget();
        });
    }
    if (m_otherWrites && onServer)
        m_otherWrites->start();
    else if (m_otherWrites)
        m_otherWrites->stop();
}

void MainWindow::showFunction(const QString& caption)
{
    setPanelText(0, QStringLiteral("当前窗体：") + caption);
}

void MainWindow::openHomePage(const QString& caption)
{
    if (m_child)
        m_child->close();
    auto* page = new HomePage;
    QMdiSubWindow* child = m_mdi->addSubWindow(page, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    child->setObjectName(QStringLiteral("frmMain_tp"));
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->setWindowTitle(caption);
    child->setWindowIcon(QIcon(QStringLiteral(":/icons/home.svg")));
    m_child = child; // cleared by QPointer when the child goes
    child->showMaximized();
}

void MainWindow::startHomePage()
{
    btnStart->defaultAction()->trigger();
}

void MainWindow::closeAllWindows()
{
    const QList<QMdiSubWindow*> children = m_mdi->subWindowList();
    for (QMdiSubWindow* child : children)
        child->close();
    close();
}

void MainWindow::FormDestroy()
{
    if (!sharedDataModule || !sharedDataModule->connection.connected())
        return;
    try {
        sharedDataModule->writeOperationLog(Shared().operatorName, QStringLiteral("用户下线"));
    } catch (...) {
    }
}
