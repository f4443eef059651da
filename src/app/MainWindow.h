#pragma once

#include <QList>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>

class QAction;
class QLabel;
class QMdiArea;
class QToolBar;
class OtherWritesWatch;
class PostgresReconnection;
class QTimer;
class QToolButton;
struct LoginResult;

// The main window: a multiple-document frame with the toolbar of every function and the
// status bar. It shows what it is told: the login's result, the current function's caption,
// the home page as its one child window; destroying it logs the operator's departure. The
// program composes it with the dispatcher and the login (StartUp).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    QMdiArea* mdiArea() const { return workspace; }
    QAction* action(const QString& name) const;
    const QList<QAction*>& functionActions() const { return m_actions; }
    void setPanelText(int panel, const QString& text);
    QString panelText(int panel) const;
    // The child window shown now (the home page), or null.
    QMdiSubWindow* currentChild() const { return m_child; }

    // The status bar after a login: operator, date and server.
    void showLogin(const LoginResult& login);
    // The server panel: the server's name and, on a database server, how many copies of the
    // program are connected (asked again every half minute).
    void showServer(const QString& serverName);
    // The status text of the function that became current.
    void showFunction(const QString& caption);
    // Replaces the child window by the home page under the caption.
    void openHomePage(const QString& caption);
    // Presses the home page's hidden button, as the program does after the login.
    void startHomePage();
    // Closes every child, then the main window, which ends the program.
    void closeAllWindows();

    // Logs the operator's departure (用户下线) while the database is connected; the window
    // does so when it is destroyed.
    void logDeparture();

private:
    void buildToolbar();
    void buildStatusBar();

    QMdiArea* workspace;
    QToolBar* toolBar = nullptr;
    QToolButton* homePageButton = nullptr;
    QList<QAction*> m_actions;
    QList<QLabel*> m_panels;
    QPointer<QMdiSubWindow> m_child;
    QTimer* m_serverWatch = nullptr;
    OtherWritesWatch* m_otherWrites = nullptr;      // made at the first connection to a server
    PostgresReconnection* m_reconnection = nullptr; // likewise
    QLabel* backupAgeLabel = nullptr;
};
