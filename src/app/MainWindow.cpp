/*
 * The main window: an MDI workspace, a toolbar built from the function table, and a status bar
 * with four text panels and a backup-age label. The constructor creates one QAction per table
 * entry, with its object name set to the action name that the dispatcher reads, and then builds
 * the toolbar and status bar from those actions. showLogin and showServer fill the panels. When
 * connected to a server, showServer also runs a 30-second refresh timer, a watch on other clerks'
 * writes and a reconnection monitor, creating the last two on first need. The destructor logs the
 * operator's departure.
 */
#include "app/MainWindow.h"

#include "app/FunctionTable.h"
#include "app/HomePage.h"
#include "app/LoginResult.h"
#include "controls/AppFont.h"
#include "data/DataModule.h"
#include "data/dataset/OtherWritesWatch.h"
#include "data/postgres/PostgresReconnection.h"
#include "maintenance/BackupAgeLabel.h"
#include "support/MessageService.h"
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
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("栖棠居务"));
    setFont(programFont());
    workspace = new QMdiArea(this);
    workspace->setObjectName(QStringLiteral("workspace"));
    workspace->setBackground(QColor(0xC9, 0xD3, 0xDD));
    setCentralWidget(workspace);

    // Actions are created in table order, and action() relies on this list to find them by name.
    for (const FunctionEntry& entry : FunctionTable::entries()) {
        auto* act = new QAction(QIcon(entry.icon), entry.actionCaption, this);
        act->setObjectName(entry.actionName);
        act->setProperty("category", entry.category);
        // An application-wide shortcut fires whenever any window of the program is active, not
        // only the main window.
        if (!entry.shortcut.isEmpty()) {
            act->setShortcut(QKeySequence(entry.shortcut));
            act->setShortcutContext(Qt::ApplicationShortcut);
        }
        m_actions << act;
        // Adding each action to the window keeps its shortcut working even when the action sits on
        // no visible button, as with the home page action.
        addAction(act);
    }
    buildToolbar();
    buildStatusBar();
    // A server name changed in 系统设置 shows at once.
    connect(&settingsNotice(), &SettingsNotice::reread, this, [this] { showServer(Shared().serverName); });
    // On a database server the clerks see how many of them work at once.
    m_serverWatch = new QTimer(this);
    // 30000 ms. The timer runs only while showServer finds a server connection.
    m_serverWatch->setInterval(30000);
    connect(m_serverWatch, &QTimer::timeout, this, [this] { showServer(Shared().serverName); });
}

MainWindow::~MainWindow()
{
    // Runs in the destructor so that a departure is logged however the window goes away.
    logDeparture();
}

QAction* MainWindow::action(const QString& name) const
{
    // A linear search by object name that returns null for an unknown name.
    for (QAction* act : m_actions)
        if (act->objectName() == name)
            return act;
    return nullptr;
}

void MainWindow::buildToolbar()
{
    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setIconSize(QSize(32, 32));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    // Each button as wide as its caption, between 52 and 60 pixels: all twenty-one fit a
    // 1280-pixel screen.
    toolBar->setStyleSheet(QStringLiteral("QToolBar#toolBar { background: rgb(240,251,255); border: none;"
                                          " border-bottom: 1px solid #c5d7e6; spacing: 0px; padding: 2px; }"
                                          "QToolButton { min-width: 52px; max-width: 60px; min-height: 51px;"
                                          " max-height: 51px; border: 1px solid transparent; border-radius: 3px; }"
                                          "QToolButton:hover { background: #dcecf8; border-color: #a9c7e2; }"
                                          "QToolButton:pressed { background: #c8def2; }"
                                          "QToolButton:disabled { color: #9aa5b1; }"));
    addToolBar(Qt::TopToolBarArea, toolBar);

    // A hidden button carries the home page action; the program presses it after the login.
    homePageButton = new QToolButton(toolBar);
    homePageButton->setObjectName(QStringLiteral("homePageButton"));
    homePageButton->setDefaultAction(action(QStringLiteral("homePageAction")));
    toolBar->addWidget(homePageButton)->setVisible(false);

    // The toolbar's groups, a separator between two groups; the charges and the money paid close
    // the query group.
    const QList<QStringList> groups = {
        {"passwordAction", "departmentsAction"},
        {"bedsAction", "residentsAction"},
        {"eventsAction", "contactsAction"},
        {"checkInBrowseAction", "checkOutBrowseAction", "overviewAction", "chargeSheetAction", "paymentAction",
         "arrearsAction"},
        {"backupAction", "restoreAction", "importAction", "settingsAction", "operatorsAction", "changesAction"},
        {"helpAction", "aboutAction", "exitAction"}};
    for (const QStringList& group : groups) {
        // Compares addresses so that no separator comes before the first group. This works because
        // the loop variable refers into the same list.
        if (&group != &groups.first())
            toolBar->addSeparator();
        for (const QString& name : group) {
            toolBar->addAction(action(name));
            // Renames each toolbar button after its action, for example bedsAction becomes
            // bedsButton. replace changes every occurrence of "Action", and in these names that is
            // only the suffix.
            if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action(name))))
                button->setObjectName(QString(name).replace(QLatin1String("Action"), QLatin1String("Button")));
        }
    }
}

void MainWindow::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setSizeGripEnabled(true);
    bar->setStyleSheet(
        QStringLiteral("QStatusBar#statusBar { background: rgb(240,251,255); border-top: 1px solid #c5d7e6; }"
                       "QStatusBar::item { border: none; }"
                       "QLabel { border-right: 1px solid #c5d7e6; padding: 0 6px; }"));
    // Panel indexes are fixed by the order below: 0 for the current window, 1 for the operator, 2
    // for the login time and 3 for the server. showLogin, showServer and showFunction use these
    // indexes.
    struct Panel {
        const char* name;
        int width;
        QString text;
    };
    const QList<Panel> panels = {{"currentWindowLabel", 300, QStringLiteral("当前窗体：")},
                                 {"operatorLabel", 150, QStringLiteral("操作员：")},
                                 {"loginTimeLabel", 250, QStringLiteral("登录时间：")},
                                 {"serverLabel", 150, QStringLiteral("服务器：")}};
    for (const Panel& panel : panels) {
        auto* label = new QLabel(panel.text, bar);
        label->setObjectName(QString::fromLatin1(panel.name));
        label->setFixedWidth(panel.width);
        bar->addWidget(label);
        m_panels << label;
    }
    backupAgeLabel = new BackupAgeLabel(bar);
    // A permanent widget sits at the right end of the status bar, after the four panels.
    bar->addPermanentWidget(backupAgeLabel);
}

void MainWindow::setPanelText(int panel, const QString& text)
{
    // Out-of-range indexes are ignored rather than asserted.
    if (panel >= 0 && panel < m_panels.size())
        m_panels[panel]->setText(text);
}

QString MainWindow::panelText(int panel) const
{
    // An out-of-range index gives an empty string.
    return panel >= 0 && panel < m_panels.size() ? m_panels[panel]->text() : QString();
}

void MainWindow::showLogin(const LoginResult& login)
{
    setPanelText(0, QStringLiteral("当前窗体：主窗体"));
    setPanelText(1, QStringLiteral("操作员：") + login.operatorName);
    // 24-hour time with seconds.
    setPanelText(2, QStringLiteral("登录日期：") + login.when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    showServer(login.serverName);
}

void MainWindow::showServer(const QString& serverName)
{
    // Without a data module this counts as not being on a server, which hides nothing and stops
    // all three watchers.
    const bool onServer = sharedDataModule && sharedDataModule->connection.onServer();
    const bool lost = onServer && m_reconnection && m_reconnection->lost();
    // -1 means the clients were not counted. Only a positive count is shown: for a server db1 with
    // 3 clients the text is 服务器：db1（3 人在线）.
    const int clients = onServer && !lost ? sharedDataModule->connection.clientsConnected() : -1;
    const QString text = lost ? QStringLiteral("服务器连接中断，正在重新连接…")
                              : QStringLiteral("服务器：") + serverName +
                                    (clients > 0 ? QStringLiteral("（%1 人在线）").arg(clients) : QString());
    setPanelText(3, text);
    // Index 3 relies on buildStatusBar having created four panels.
    QLabel* panel = m_panels[3];
    panel->setStyleSheet(lost ? QStringLiteral("QLabel { color: #c00000; font-weight: bold; }") : QString());
    // The width is at least 150 pixels, otherwise the text's width plus 16 pixels for the label's
    // padding and border. This lets the longer lost-connection message fit.
    panel->setFixedWidth(qMax(150, panel->fontMetrics().horizontalAdvance(text) + 16));
    // The age of this computer's backups says nothing about a server's database.
    backupAgeLabel->setVisible(!onServer);
    if (onServer)
        m_serverWatch->start();
    else
        m_serverWatch->stop();
    // The open lists follow the other clerks' writes, but never under a question, a progress or
    // a file dialog that a window's handler is waiting on (its rows stay as the handler knows
    // them until it is answered), nor under an open menu. The windows themselves are modal.
    if (onServer && !m_otherWrites) {
        m_otherWrites = new OtherWritesWatch(sharedDataModule->connection, this);
        // The gate is false while the active modal widget is a message box, progress dialog, file
        // dialog or input dialog, or while a popup such as a menu is open. Other modal windows do
        // not block it.
        m_otherWrites->setGate([] {
            const QWidget* modal = QApplication::activeModalWidget();
            const bool handlerWaits =
                qobject_cast<const QMessageBox*>(modal) || qobject_cast<const QProgressDialog*>(modal) ||
                qobject_cast<const QFileDialog*>(modal) || qobject_cast<const QInputDialog*>(modal);
            return !handlerWaits && !QApplication::activePopupWidget();
        });
    }
    // Each call starts the watch on a server and stops it elsewhere, so a change of connection is
    // followed on the next refresh.
    if (m_otherWrites && onServer)
        m_otherWrites->start();
    else if (m_otherWrites)
        m_otherWrites->stop();
    // A lost connection comes back by itself; the status bar says so meanwhile, and the open
    // lists are read again once it is back (the other clerks' notices were lost).
    if (onServer && !m_reconnection) {
        // The null check keeps the signals connected only once, even though showServer is called
        // again from the timer and from these very signals.
        m_reconnection = new PostgresReconnection(sharedDataModule->connection, this);
        connect(m_reconnection, &PostgresReconnection::connectionLost, this,
                [this] { showServer(Shared().serverName); });
        // After the connection is restored, the panel is redrawn and any message from the
        // reconnection is shown. An empty message is shown to no one.
        connect(m_reconnection, &PostgresReconnection::connectionRestored, this, [this](const QString& news) {
            showServer(Shared().serverName);
            if (!news.isEmpty())
                showInfo(news);
        });
    }
    if (m_reconnection && onServer)
        m_reconnection->start();
    else if (m_reconnection)
        m_reconnection->stop();
}

void MainWindow::showFunction(const QString& caption)
{
    setPanelText(0, QStringLiteral("当前窗体：") + caption);
}

void MainWindow::openHomePage(const QString& caption)
{
    // m_child is a QPointer, so it is null once the previous home page has been deleted on close.
    // This keeps at most one home page open through this path.
    if (m_child)
        m_child->close();
    // No parent is given here; addSubWindow moves the page into the new subwindow.
    auto* page = new HomePage;
    QMdiSubWindow* child =
        workspace->addSubWindow(page, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    child->setObjectName(QStringLiteral("homePageWindow"));
    // Closing deletes the subwindow and its page, which clears m_child.
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->setWindowTitle(caption);
    child->setWindowIcon(QIcon(QStringLiteral(":/icons/home.svg")));
    m_child = child; // cleared by QPointer when the child goes
    child->showMaximized();
}

void MainWindow::startHomePage()
{
    // Triggering the action runs whatever is connected to its triggered signal, just as a press of
    // a visible button would.
    homePageButton->defaultAction()->trigger();
}

void MainWindow::closeAllWindows()
{
    // The list is copied first, because each child deleted on close drops out of the workspace's
    // list.
    const QList<QMdiSubWindow*> children = workspace->subWindowList();
    for (QMdiSubWindow* child : children)
        child->close();
    close();
}

void MainWindow::logDeparture()
{
    // Nothing is logged when there is no data module or no open connection.
    if (!sharedDataModule || !sharedDataModule->connection.connected())
        return;
    // Any exception is swallowed because this runs from the destructor, where a thrown exception
    // would end the program.
    try {
        sharedDataModule->writeOperationLog(Shared().operatorName, QStringLiteral("用户下线"));
    } catch (...) {
    }
}
