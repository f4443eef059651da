/*
 * Shared argument handling for the subcommands. takeOption pulls an option and its value out of
 * the list so the rest can be checked as positional arguments, and connectTo turns a folder or
 * address into an open Connection.
 */
#include "tools/ToolArguments.h"

#include "data/connection/Connection.h"
#include "data/engine/DatabaseError.h"
#include "importer/ListImport.h"
#include "support/ServerAddress.h"

#include <QDir>
#include <QFileInfo>

namespace ToolArguments {

bool takeOption(QStringList& args, const QString& option, QString& value)
{
    const qsizetype at = args.indexOf(option);
    if (at < 0)
        return true;
    // An option given last, with no value after it, is refused.
    if (at + 1 >= args.size())
        return false;
    value = args[at + 1];
    args.remove(at, 2);
    return true;
}

void connectTo(Connection& connection, const QString& place)
{
    const QString database = ListImport::databaseOf(place);
    if (!ServerAddress::isServerAddress(database) && !QFileInfo::exists(database))
        throw DatabaseError(QStringLiteral("文件夹 %1 中没有数据库 ss.mdb").arg(QDir::toNativeSeparators(place)));
    connection.setConnectionString(QStringLiteral("Data Source=") + Connection::quotedConnectionValue(database));
    connection.connect();
}

} // namespace ToolArguments
