/*
 * Finds the server's pg_dump and pg_restore for its major version and runs them as child
 * processes. find() checks a candidate by running it with --version and refuses one older than the
 * server. run() polls the process every 100 ms, passes each whole error-output line to a callback,
 * kills the process when a stop is asked, and on failure turns the gathered error text into a
 * Chinese reason through reasonOf().
 */
#include "maintenance/ServerTools.h"

#include "support/LongWork.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace ServerTools {

// When empty, find() looks in the versioned folder and then on the search path; when set, it looks
// only here.
QString folderOverride;

namespace {

// The major version a program of the server's reports with --version ("pg_dump (PostgreSQL)
// 15.4 (Debian 15.4-1)"); 0 when it cannot be told.
int majorVersionOf(const QString& program)
{
    QProcess process;
    process.start(program, {QStringLiteral("--version")});
    // A program that does not start, runs past 10 seconds, crashes or exits nonzero counts as
    // version 0, which find() refuses.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return 0;
    static const QRegularExpression version(QStringLiteral(R"(\(PostgreSQL\)\s+(\d+))"));
    // Example: "pg_dump (PostgreSQL) 15.4 (Debian 15.4-1)" gives 15.
    const QRegularExpressionMatch m = version.match(QString::fromUtf8(process.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Keeps at most the last three non-empty lines, so a long error output adds only its final words
// to a reason; empty text gives an empty string.
QString lastLines(const QString& text)
{
    QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() > 3)
        lines = lines.mid(lines.size() - 3);
    return lines.join(u'\n').trimmed();
}

} // namespace

QString find(const QString& name, int serverMajor, QString& reason)
{
    QString program;
    if (!folderOverride.isEmpty()) {
        const QFileInfo own(QDir(folderOverride).filePath(name));
        // With the override set, a program missing from that folder is not looked for on the
        // search path.
        program = own.isExecutable() ? own.filePath() : QString();
    } else {
        const QFileInfo ofVersion(QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(serverMajor).arg(name));
        program = ofVersion.isExecutable() ? ofVersion.filePath() : QStandardPaths::findExecutable(name);
    }
    const QString package = QStringLiteral("postgresql-client-%1").arg(serverMajor);
    if (program.isEmpty()) {
        reason = QStringLiteral("本机没有安装 %1，请先安装软件包 %2").arg(name, package);
        return {};
    }
    const int major = majorVersionOf(program);
    if (major == 0) {
        reason = QStringLiteral("本机的 %1 不能运行或说不出它的版本，请重新安装软件包 %2").arg(program, package);
        return {};
    }
    // A newer client passes: a version 16 pg_dump works for a 15 server, while a version 14 one is
    // refused.
    if (major < serverMajor) {
        reason = QStringLiteral("本机的 %1 是 %2 版，比数据库服务器（%3 版）旧，不能用；请安装软件包 %4")
                     .arg(name)
                     .arg(major)
                     .arg(serverMajor)
                     .arg(package);
        return {};
    }
    return program;
}

Outcome run(const QString& program, const QStringList& arguments, WorkControl& control,
            const std::function<void(const QString& line)>& line, const QStringList& login)
{
    Outcome outcome;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // Only a two-entry login with a role set changes the environment; otherwise the child inherits
    // this process's environment.
    if (login.size() == 2 && !login[0].isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGUSER"), login[0]);
        environment.insert(QStringLiteral("PGPASSWORD"), login[1]);
        process.setProcessEnvironment(environment);
    }
    process.start();
    if (!process.waitForStarted(30000)) {
        outcome.reason = QStringLiteral("不能运行 %1：%2").arg(program, process.errorString());
        return outcome;
    }
    QString errors;
    QByteArray pending;
    // Error output arrives in arbitrary chunks; pending holds a partial line until its newline
    // comes, so the callback only ever sees whole lines.
    const auto readErrors = [&] {
        pending += process.readAllStandardError();
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString text = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            errors += text + u'\n';
            if (line)
                line(text);
        }
    };
    while (!process.waitForFinished(100)) {
        // waitForFinished also returns false when the process is not running, so the loop ends on
        // the state check rather than waiting forever.
        if (process.state() == QProcess::NotRunning)
            break;
        readErrors();
        if (control.stopRequested()) {
            process.kill();
            // Waited for so the killed process has ended before run() returns.
            process.waitForFinished();
            outcome.reason = QStringLiteral("已中止");
            return outcome;
        }
    }
    readErrors();
    // Text after the last newline goes into the reason but never to the callback.
    errors += QString::fromUtf8(pending);
    outcome.output = QString::fromUtf8(process.readAllStandardOutput());
    outcome.done = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!outcome.done)
        outcome.reason = reasonOf(QFileInfo(program).fileName(), errors);
    return outcome;
}

QString reasonOf(const QString& program, const QString& errors)
{
    const QString said = lastLines(errors);
    QString reason;
    // The checks run in order and the first match wins, so a full disk is reported even when a
    // permission error also appears.
    if (errors.contains(QLatin1String("No space left on device")) ||
        errors.contains(QLatin1String("Disk quota exceeded")))
        reason = QStringLiteral("磁盘已满，没有写完");
    else if (errors.contains(QLatin1String("permission denied"), Qt::CaseInsensitive))
        reason = QStringLiteral("权限不够：你在服务器上的角色不能读取或建立这些数据，请由服务器的管理员来做");
    else if (errors.contains(QLatin1String("does not appear to be a valid archive")) ||
             errors.contains(QLatin1String("did not find magic string")))
        reason = QStringLiteral("所选的文件不是数据库服务器的备份文件");
    else if (errors.contains(QLatin1String("unsupported version")))
        reason = QStringLiteral("这个备份文件由更新版本的 pg_dump 写成，本机的 pg_restore 读不了");
    else if (errors.contains(QLatin1String("no password supplied")) ||
             errors.contains(QLatin1String("password authentication failed")))
        reason = QStringLiteral("数据库服务器要求密码：请把密码写在本机用户的 .pgpass 文件里");
    else
        reason = QStringLiteral("%1 没有完成").arg(program);
    return said.isEmpty() ? reason : reason + QStringLiteral("\n（%1：%2）").arg(program, said);
}

} // namespace ServerTools
