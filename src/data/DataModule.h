#pragma once

#include "data/connection/Connection.h"
#include "data/dataset/DataSource.h"
#include "data/dataset/Dataset.h"
#include "data/engine/DatabaseError.h"
#include "support/FunctionCodes.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

// The data module: the one connection and the shared query objects with their data sources,
// owned for the whole run. Creating it takes the application folder and reads the settings
// files; it does not connect.
class DataModule : public QObject {
    Q_OBJECT
public:
    // applicationFolder ends with "/"; rootFolder holds the daily error log and machine files.
    DataModule(const QString& applicationFolder, const QString& rootFolder, QObject* parent = nullptr);
    ~DataModule() override;

    // The password of the database file: eight characters, part of the connection string.
    static const QString databasePassword;
    QString connectionStringFor(const QString& databaseFile) const;

    // Connects to the server the settings name (Shared().databaseUrl), else to application
    // folder + "ss.mdb"; false when it cannot, with the reason in connectFailure and its kind
    // (a wrong password, a role that may not log in) in connectFailureKind. On a server whose
    // address names no user, each operator logs in as their own role: `role` and `password`
    // are the login's (operatorsHaveRoles()).
    bool connectDatabase(const QString& serverName, const QString& role = {}, const QString& password = {});
    QString connectFailure;
    DatabaseError::Kind connectFailureKind = DatabaseError::Kind::Refused;
    // Whether operators log in to the server as roles of their own: the settings name a server
    // and its address no user.
    static bool operatorsHaveRoles();
    // The longest a window waits for the server to answer one of its statements.
    static int serverAnswerMs;
    // Opens every shared query object of tag 0 in the module's order; the first that fails
    // shows its name + "数据集错误！" and the rest stay closed.
    void openSharedDatasets();

    // --- Data-access routines shared by the windows ---
    // A new identifier for rows of the table: one more than the last handed out, 1 at first;
    // every call adds a row to maxvalue.
    int allocateId(const QString& tableName);
    // The same for count identifiers at once: returns the first; the rest follow it, and each
    // has its row in maxvalue. Throws DatabaseError when they cannot be recorded.
    static qint64 allocateIds(Connection& connection, const QString& tableName, int count);
    // Takes back identifiers first..last handed out and not used, when no later ones were handed
    // out since (the series goes on without a gap); otherwise they stay unused.
    static void giveBackIds(Connection& connection, const QString& tableName, qint64 first, qint64 last);
    // The codes among `codes` that rows of the kind have already, folded as the database compares
    // them (foldedAsDatabase); asked five thousand at a time.
    static QSet<QString> takenCodes(Connection& connection, FlagKind flag, const QStringList& codes);
    // Adds a row to the operation log; nothing without a connection.
    void writeOperationLog(const QString& operatorName, const QString& event);
    // The key (Connection::lockKey) under which the codes of a kind of row are checked and
    // written, so that two clerks never both find a code free and both save it.
    static QString codesKey(FlagKind flag);
    // No row of the flag kind has the code.
    bool isCodeFree(FlagKind flag, const QString& code);
    // No row of the flag kind has the new code, apart from rows with the old code.
    bool isCodeFreeExcept(FlagKind flag, const QString& newCode, const QString& oldCode);
    // No row of the flag kind names the node as its parent.
    bool hasNoChildNodes(const QString& nodeId, const QString& flag);
    bool hasNoChildNodes(const QString& nodeId, FlagKind kind) { return hasNoChildNodes(nodeId, flagText(kind)); }
    // Mode 0 inserts a tree node, mode 1 renames it; failures are ignored as by execQuery.
    void saveTreeNode(int id, const QString& code, const QString& name, const QString& level, int parentId,
                      FlagKind flag, int mode, int bmId);
    // foundDate becomes today as "yyyy-MM-dd" when the operator exists, empty otherwise; name
    // and id are filled only when found. Codes compare without regard to case, and so do the
    // letters A-Z of a password (OperatorPassword); a plain-text password that matches is
    // stored hashed.
    void findOperator(const QString& code, const QString& password, QString& foundDate, QString& name, int& id);
    // The login's check of an operator: found (with the name and whether an administrator), a
    // wrong code or password, or the right password of a disabled operator, which changes
    // nothing. A found operator's plain-text password is stored hashed, as by findOperator.
    struct LoginCheck {
        enum class Outcome { Found, WrongPassword, Disabled };
        Outcome outcome = Outcome::WrongPassword;
        QString name;
        bool administrator = false;
    };
    LoginCheck checkLogin(const QString& code, const QString& password);
    // True when the old password is wrong (nothing changed); false after the change, which
    // stores the new password hashed in every operator row of the code.
    bool changeOperatorPassword(const QString& code, const QString& newPassword, const QString& oldPassword);
    // Posts or cancels nothing else: cancels every pending edit of the tag-0 shared objects.
    void cancelSharedEdits();
    // Opens every open shared query object again with its statement, so that rows another
    // connection wrote (an import) show; a pending edit is cancelled.
    void reopenSharedDatasets();

    const QString& applicationFolder() const { return m_applicationFolder; }
    const QString& rootFolder() const { return m_rootFolder; }
    // The shared query objects in the module's order.
    const QList<Dataset*>& sharedDatasets() const { return m_datasets; }

    Connection connection;
    Dataset operators;
    Dataset lookups;
    Dataset scratch;
    Dataset beds;
    Dataset residents;
    Dataset checkOuts;
    Dataset operationLog;
    Dataset departments;
    Dataset contacts;
    Dataset events;

    DataSource operatorsSource;
    DataSource bedsSource;
    DataSource residentsSource;
    DataSource checkOutsSource;
    DataSource operationLogSource;
    DataSource departmentsSource;
    DataSource contactsSource;
    DataSource eventsSource;

private:
    // Leaves lookups on the first operator row of the code whose password matches.
    bool findOperatorRow(const QString& code, const QString& password);
    // Stores the typed password hashed when lookups's row keeps it in plain text.
    void keepPasswordHashed(const QString& code, const QString& password);

    QString m_applicationFolder;
    QString m_rootFolder;
    QList<Dataset*> m_datasets;
};

// The process-wide data module; null before it is created.
extern DataModule* sharedDataModule;
// The data module, or a DatabaseError when it is not created yet.
DataModule& dataModule();
