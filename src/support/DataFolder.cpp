/*
 * Decides where the program's data lives and gets that folder ready. choose() prefers a --data
 * option, then a program folder holding ss.mdb, then the user's XDG data folder; takeDataOption
 * removes that option from the arguments first. installedFolder and manualFolder look beside the
 * program and then under ../share/qitang. prepare creates the data folder and copies the template
 * settings files it lacks, and dataOrInstalledFile prefers those copies over the installed ones.
 */
#include "support/DataFolder.h"

#include "support/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DataFolder {

UserHome UserHome::fromEnvironment()
{
    // HOME falls back to QDir::homePath() when it is unset.
    return {qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("HOME", QDir::homePath())};
}

QString userFolder(const UserHome& user)
{
    // The XDG rule: a relative XDG_DATA_HOME is invalid and ignored.
    const QString base = !user.xdgDataHome.isEmpty() && QDir::isAbsolutePath(user.xdgDataHome)
                             ? user.xdgDataHome
                             : AppPaths::withTrailingSeparator(user.home) + QStringLiteral(".local/share");
    // With XDG_DATA_HOME "/data" this gives "/data/qitang/". With it unset and HOME "/home/x", it
    // gives "/home/x/.local/share/qitang/".
    return AppPaths::withTrailingSeparator(AppPaths::withTrailingSeparator(base) + QStringLiteral("qitang"));
}

Choice choose(const QString& dataOption, const QString& programFolder, const UserHome& user)
{
    // A relative option is resolved against the current directory and cleaned: "--data ../d" run
    // from "/srv/app" gives "/srv/d/".
    if (!dataOption.isEmpty())
        return {AppPaths::withTrailingSeparator(QDir::cleanPath(QDir::current().absoluteFilePath(dataOption))),
                Source::Option};
    const QString program = AppPaths::withTrailingSeparator(programFolder);
    // A program folder that already holds ss.mdb becomes the data folder itself.
    if (QFileInfo(program + QStringLiteral("ss.mdb")).isFile())
        return {program, Source::Portable};
    return {userFolder(user), Source::User};
}

QString takeDataOption(QStringList& arguments, QString* error)
{
    const QString option = QStringLiteral("--data");
    // Starts at 1 so the program's own name is never taken. Only the first --data is taken out of
    // the list.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == option) {
            // "--data" given last, or followed by an empty argument, sets the error, removes only
            // the option and returns an empty folder.
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                if (error)
                    *error = QStringLiteral("选项 --data 后面要给出数据文件夹");
                arguments.remove(i);
                return {};
            }
            const QString folder = arguments[i + 1];
            arguments.remove(i, 2);
            return folder;
        }
        // The "--data=folder" form; "--data=" sets the error and returns an empty folder.
        if (argument.startsWith(option + '=')) {
            const QString folder = argument.mid(option.size() + 1);
            arguments.remove(i);
            if (folder.isEmpty() && error)
                *error = QStringLiteral("选项 --data 后面要给出数据文件夹");
            return folder;
        }
    }
    return {};
}

QString installedFolder(const QString& programFolder)
{
    const QString program = AppPaths::withTrailingSeparator(programFolder);
    // A program folder holding regioncode.dat is the installed folder. Otherwise "/usr/bin/" leads
    // to "/usr/share/qitang/".
    if (QFileInfo(program + QStringLiteral("regioncode.dat")).isFile())
        return program;
    return AppPaths::withTrailingSeparator(QDir::cleanPath(program + QStringLiteral("../share/qitang")));
}

QString manualFolder(const QString& programFolder, QStringList* searched)
{
    const QString program = AppPaths::withTrailingSeparator(programFolder);
    const QStringList folders = {
        program + QStringLiteral("manual/"),
        AppPaths::withTrailingSeparator(QDir::cleanPath(program + QStringLiteral("../share/qitang/manual")))};
    // Both candidates are handed back even when neither holds index.html.
    if (searched)
        *searched = folders;
    for (const QString& folder : folders)
        if (QFileInfo(folder + QStringLiteral("index.html")).isFile())
            return folder;
    return {};
}

const QStringList& templateFiles()
{
    static const QStringList files = {QStringLiteral("login_sd.ini"), QStringLiteral("fields.ini")};
    return files;
}

bool prepare(const QString& folder, const QString& installed, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("无法创建数据文件夹 %1").arg(QDir::toNativeSeparators(folder)));
    for (const QString& name : templateFiles()) {
        const QString target = folder + name;
        // A settings file already in the data folder is never replaced by its template.
        if (QFileInfo::exists(target))
            continue;
        const QString source = installed + name;
        if (!QFileInfo(source).isFile())
            return fail(QStringLiteral("找不到设置文件的模板 %1").arg(QDir::toNativeSeparators(source)));
        // Copied under a passing name and renamed, so that a settings file is never half there.
        const QString partial = target + QStringLiteral(".part");
        // A leftover ".part" is removed first, since QFile::copy does not write over an existing
        // file.
        QFile::remove(partial);
        if (!QFile::copy(source, partial) || !QFile::rename(partial, target)) {
            QFile::remove(partial);
            return fail(QStringLiteral("无法把设置文件 %1 复制到 %2").arg(name, QDir::toNativeSeparators(folder)));
        }
        // The installed template may be read-only; the office's copy is theirs to change.
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return true;
}

QString dataOrInstalledFile(const QString& folder, const QString& installed, const QString& name)
{
    const QString own = folder + name;
    // With "fields.ini" missing from the data folder, the installed folder's "fields.ini" path is
    // returned, whether or not that file exists.
    return QFileInfo(own).isFile() ? own : installed + name;
}

} // namespace DataFolder
