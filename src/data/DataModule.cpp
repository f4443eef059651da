#include "data/DataModule.h"

#include "data/DatabaseError.h"
#include "support/MessageService.h"
#include "support/SettingsFiles.h"
#include "support/SharedValues.h"
#include "support/TclassAllClass.h"
#include "support/TclassFileBase.h"

TDM* DM = nullptr;

TDM& dataModule()
{
    if (!DM)
        throw DatabaseError(QStringLiteral("数据模块尚未创建"));
    return *DM;
}

const QString TDM::DatabasePassword = QStringLiteral("栖棠居务数据密钥");

TDM::TDM(const QString& applicationFolder, const QString& rootFolder, QObject* parent)
    : QObject(parent), cdsOpr(ADO, QStringLiteral("cdsOpr"), 0), cdsPublic(ADO, QStringLiteral("cdsPublic"), 1),
      cdsTemp(ADO, QStringLiteral("cdsTemp"), 1), cdsFw(ADO, QStringLiteral("cdsFw"), 0),
      cdsClient_into(ADO, QStringLiteral("cdsClient_into"), 1), cdsTf(ADO, QStringLiteral("cdsTf"), 1),
      cdsOprlog(ADO, QStringLiteral("cdsOprlog"), 0), cdsDept(ADO, QStringLiteral("cdsDept"), 0),
      cdsFwgs(ADO, QStringLiteral("cdsFwgs"), 1), cdsKhsj(ADO, QStringLiteral("cdsKhsj"), 1), dsOpr(&cdsOpr),
      dsFw(&cdsFw), dsClient_into(&cdsClient_into), dsTf(&cdsTf), dsOprlog(&cdsOprlog), dsDept(&cdsDept),
      dsFwgs(&cdsFwgs), dsKhsj(&cdsKhsj), m_applicationFolder(applicationFolder), m_rootFolder(rootFolder)
{
    setObjectName(QStringLiteral("DM"));
    cdsOpr.setSql(QStringLiteral("select * from baseinfo where flag = ") + flagText(FlagKind::Operator));
    cdsTemp.setSql(QStringLiteral("select * from baseinfo where id=0"));
    cdsFw.setSql(QStringLiteral("select * from baseinfo where flag=") + flagText(FlagKind::Bed));
    cdsClient_into.setSql(QStringLiteral("select * from client_into where istrue=1"));
    cdsTf.setSql(QStringLiteral("select * from tf1"));
    cdsOprlog.setSql(QStringLiteral("select * from log"));
    cdsDept.setSql(QStringLiteral("select * from baseinfo where flag=") + flagText(FlagKind::Department));
    cdsFwgs.setSql(QStringLiteral("select * from baseinfo where flag=") + flagText(FlagKind::Contact));
    cdsKhsj.setSql(QStringLiteral("select * from baseinfo where flag=") + flagText(FlagKind::Event));
    m_datasets = {&cdsOpr, &cdsPublic, &cdsTemp, &cdsFw,   &cdsClient_into,
                  &cdsTf,  &cdsOprlog, &cdsDept, &cdsFwgs, &cdsKhsj};

    SharedValues& shared = Shared();
    shared.applicationFolder = applicationFolder;
    shared.rootFolder = rootFolder;
    SettingsFiles::read(shared, applicationFolder);
    DM = this;
}

TDM::~TDM()
{
    for (Dataset* dataset : m_datasets)
        dataset->close();
    ADO.disconnect();
    if (DM == this)
        DM = nullptr;
}

QString TDM::connectionStringFor(const QString& databaseFile) const
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=") +
           Connection::quotedConnectionValue(databaseFile) +
           QStringLiteral(";User ID=Admin;Jet OLEDB:Database Password=") + DatabasePassword;
}

bool TDM::ConnectDatabase(const QString& serverName)
{
    for (Dataset* dataset : m_datasets)
        dataset->close();
    ADO.disconnect();
    const QString& server = Shared().DatabaseUrl;
    ADO.setConnectionString(
        connectionStringFor(server.isEmpty() ? m_applicationFolder + QStringLiteral("ss.mdb") : server));
    ConnectFailure.clear();
    try {
        ADO.connect();
    } catch (const DatabaseError& error) {
        ConnectFailure = error.message();
        return false;
    }
    TclassAllClass::get<TclassFileBase>().WriteIniString(m_applicationFolder + QStringLiteral("login.ini"),
                                                         QStringLiteral("login1"), QStringLiteral("ip"), serverName);
    OpenSharedDatasets();
    return true;
}

void TDM::OpenSharedDatasets()
{
    for (Dataset* dataset : m_datasets) {
        if (dataset->tag() != 0)
            continue;
        dataset->close();
        try {
            dataset->open();
        } catch (const DatabaseError&) {
            showInfo(dataset->name() + QStringLiteral("数据集错误！"));
            return;
        }
    }
}
