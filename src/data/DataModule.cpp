/*
 * Owns the one connection and ten query objects, giving most of them their statement in the
 * constructor. Construction copies the folders into the shared values, reads the settings files
 * and only then registers the module as the process-wide one, so a failed read leaves dataModule()
 * throwing. It does not connect. connectDatabase closes every query object and then connects,
 * either to the configured server or to the local file. After a successful connect it records the
 * server name in login.ini and opens the tag-0 objects. The destructor closes all objects before
 * disconnecting.
 */
#include "data/DataModule.h"

#include "data/engine/DatabaseError.h"
#include "data/postgres/PostgresEngine.h"
#include "support/IniAndLogFiles.h"
#include "support/MessageService.h"
#include "support/SettingsFiles.h"
#include "support/SharedHelpers.h"
#include "support/SharedValues.h"

DataModule* sharedDataModule = nullptr;

DataModule& dataModule()
{
    // Any call before the constructor has finished, or after the destructor, ends up here.
    if (!sharedDataModule)
        throw DatabaseError(QStringLiteral("数据模块尚未创建"));
    return *sharedDataModule;
}

const QString DataModule::databasePassword = QStringLiteral("栖棠居务数据密钥");

// Members are built in header order, so the connection exists before the datasets that take it.
// The third argument is the tag; only the tag-0 objects (operators, beds, operationLog,
// departments) are opened by openSharedDatasets.
DataModule::DataModule(const QString& applicationFolder, const QString& rootFolder, QObject* parent)
    : QObject(parent), operators(connection, QStringLiteral("operators"), 0),
      lookups(connection, QStringLiteral("lookups"), 1), scratch(connection, QStringLiteral("scratch"), 1),
      beds(connection, QStringLiteral("beds"), 0), residents(connection, QStringLiteral("residents"), 1),
      checkOuts(connection, QStringLiteral("checkOuts"), 1),
      operationLog(connection, QStringLiteral("operationLog"), 0),
      departments(connection, QStringLiteral("departments"), 0), contacts(connection, QStringLiteral("contacts"), 1),
      events(connection, QStringLiteral("events"), 1), operatorsSource(&operators), bedsSource(&beds),
      residentsSource(&residents), checkOutsSource(&checkOuts), operationLogSource(&operationLog),
      departmentsSource(&departments), contactsSource(&contacts), eventsSource(&events),
      m_applicationFolder(applicationFolder), m_rootFolder(rootFolder)
{
    setObjectName(QStringLiteral("dataModule"));
    operators.setSql(QStringLiteral("select * from baseinfo where flag = ") + flagText(FlagKind::Operator));
    // This is a placeholder statement. changeOperatorPassword replaces it before running scratch.
    scratch.setSql(QStringLiteral("select * from baseinfo where id=0"));
    beds.setSql(QStringLiteral("select * from baseinfo where flag=") + flagText(FlagKind::Bed));
    residents.setSql(QStringLiteral("select * from client_into where istrue=1"));
    checkOuts.setSql(QStringLiteral("select * from tf1"));
    operationLog.setSql(QStringLiteral("select * from log"));
    departments.setSql(QStringLiteral("select * from baseinfo where flag=") + flagText(FlagKind::Department));
    contacts.setSql(QStringLiteral("select * from baseinfo where flag=") + flagText(FlagKind::Contact));
    events.setSql(QStringLiteral("select * from baseinfo where flag=") + flagText(FlagKind::Event));
    // This order is the order in which objects are opened and closed. lookups gets no statement
    // here.
    m_datasets = {&operators, &lookups,      &scratch,     &beds,     &residents,
                  &checkOuts, &operationLog, &departments, &contacts, &events};

    SharedValues& shared = Shared();
    shared.applicationFolder = applicationFolder;
    shared.rootFolder = rootFolder;
    SettingsFiles::read(shared, applicationFolder);
    // Set last, so the global never points at a half-built module.
    sharedDataModule = this;
}

// Ten seconds. It is applied to the engine on each successful connect.
int DataModule::serverAnswerMs = 10000;

QString DataModule::codesKey(FlagKind flag)
{
    // A kind whose toInt is 3 gives "codes of kind 3".
    return QStringLiteral("codes of kind %1").arg(toInt(flag));
}

DataModule::~DataModule()
{
    for (Dataset* dataset : m_datasets)
        dataset->close();
    connection.disconnect();
    // Cleared only when it still points here, so destroying a second module leaves the registered
    // one in place.
    if (sharedDataModule == this)
        sharedDataModule = nullptr;
}

QString DataModule::connectionStringFor(const QString& databaseFile) const
{
    // The file path goes through quotedConnectionValue so that a ";" in it cannot end the value.
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=") +
           Connection::quotedConnectionValue(databaseFile) +
           QStringLiteral(";User ID=Admin;Jet OLEDB:Database Password=") + databasePassword;
}

bool DataModule::operatorsHaveRoles()
{
    const QString& server = Shared().databaseUrl;
    return !server.isEmpty() && !PostgresEngine::namesUser(server);
}

bool DataModule::connectDatabase(const QString& serverName, const QString& role, const QString& password)
{
    // Every object is closed before the old connection goes away, so none is left reading from it.
    for (Dataset* dataset : m_datasets)
        dataset->close();
    connection.disconnect();
    const QString& server = Shared().databaseUrl;
    connection.setConnectionString(
        connectionStringFor(server.isEmpty() ? m_applicationFolder + QStringLiteral("ss.mdb") : server));
    connection.setServerLogin(role, password);
    connection.setOperatorsAsRoles(!role.isEmpty());
    // Reset before each attempt, so a reason left from an earlier failure never survives a later
    // one.
    connectFailure.clear();
    connectFailureKind = DatabaseError::Kind::Refused;
    try {
        connection.connect();
        // Inside the try, so a failure to set the deadline also disconnects and reports false.
        connection.engine().setAnswerDeadline(serverAnswerMs);
    } catch (const DatabaseError& error) {
        connection.disconnect();
        connectFailure = error.message();
        connectFailureKind = error.kind();
        return false;
    }
    SharedHelpers::get<IniAndLogFiles>().writeIniString(m_applicationFolder + QStringLiteral("login.ini"),
                                                        QStringLiteral("login1"), QStringLiteral("ip"), serverName);
    // A dataset that fails to open only shows its message; connectDatabase still returns true.
    openSharedDatasets();
    return true;
}

void DataModule::openSharedDatasets()
{
    for (Dataset* dataset : m_datasets) {
        if (dataset->tag() != 0)
            continue;
        // Closing first makes an already open object run its statement again.
        dataset->close();
        try {
            dataset->open();
        } catch (const DatabaseError&) {
            showInfo(dataset->name() + QStringLiteral("数据集错误！"));
            // Objects earlier in the list stay open; the later ones are not opened at all.
            return;
        }
    }
}
