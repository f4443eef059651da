#include "bench_startup.h"

#include "BenchReport.h"
#include "app/ProgramFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <cstdio>

namespace {

constexpr int kRounds = 11;
constexpr int kTimeoutMs = 30000;

struct Start {
    double ms = 0;
    bool ok = false;
};

// A home of its own, so that the program's data folder is a new one under it.
QProcessEnvironment childEnvironment(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.insert(QStringLiteral("QITANG_STARTUP_PROBE"), QStringLiteral("1"));
    return environment;
}

// Milliseconds from starting the process to the line it prints, or to its end when no line is
// awaited. The rest of its run is waited for outside the time; it must end with exit code 0.
Start timeStart(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                const QByteArray& line = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(QProcess::nullDevice());
    Start start;
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (line.isEmpty()) {
        start.ok = process.waitForFinished(kTimeoutMs);
        start.ms = timer.nsecsElapsed() / 1e6;
    } else {
        QByteArray output;
        while (!start.ok && timer.elapsed() < kTimeoutMs && process.waitForReadyRead(kTimeoutMs)) {
            output += process.readAllStandardOutput();
            start.ms = timer.nsecsElapsed() / 1e6;
            start.ok = output.contains(line);
        }
        start.ok = process.waitForFinished(kTimeoutMs) && start.ok;
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    start.ok = start.ok && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!start.ok)
        std::printf("%s %s: did not start as expected\n", qPrintable(program), qPrintable(arguments.join(' ')));
    return start;
}

// Microseconds of the program's own look-up and preparation of its data folder, when the
// folder is there already (every start but the first).
double lookUpMicroseconds(const QString& home)
{
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", home.toUtf8());
    qunsetenv("XDG_DATA_HOME");
    std::vector<double> times;
    bool ok = true;
    for (int run = 0; run < 101; ++run) {
        QStringList arguments{QStringLiteral(QITANG_PROGRAM)};
        ProgramFolders folders;
        QString problem;
        QElapsedTimer timer;
        timer.start();
        ok = setUpProgramFolders(arguments, QFileInfo(QStringLiteral(QITANG_PROGRAM)).path(), folders, problem) && ok;
        times.push_back(timer.nsecsElapsed() / 1e3);
    }
    qputenv("HOME", oldHome);
    if (oldXdg.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldXdg);
    return ok ? medianOf(times) : -1;
}

} // namespace

void runStartupBench()
{
    const QString home = benchFolder() + QStringLiteral("startup-home");
    QDir().mkpath(home);
    const QProcessEnvironment environment = childEnvironment(home);
    const QString program = QStringLiteral(QITANG_PROGRAM);
    const QString dataFolder = home + QStringLiteral("/.local/share/qitang");
    const QByteArray loginShown("login dialog shown");

    // The first start makes the data folder and its new database.
    const Start first = timeStart(program, {}, environment, loginShown);
    if (!first.ok || !QFileInfo::exists(dataFolder + QStringLiteral("/ss.mdb"))) {
        printFigure(QStringLiteral("start to login dialog"), 0, QStringLiteral("ms"), QStringLiteral("a run"), false);
        return;
    }
    std::printf("first start, new database made: %.0f ms\n", first.ms);
    timeStart(QStringLiteral(QITANG_EMPTY_DIALOG), {}, environment, "dialog shown");
    timeStart(QStringLiteral(QITANG_ADMIN), {QStringLiteral("--help")}, environment);

    std::vector<double> found, given, admin, dialog, chinese, ratios;
    bool ok = true;
    for (int round = 0; round < kRounds; ++round) {
        const Start a = timeStart(program, {}, environment, loginShown);
        const Start b = timeStart(program, {QStringLiteral("--data"), dataFolder}, environment, loginShown);
        const Start c = timeStart(QStringLiteral(QITANG_ADMIN), {QStringLiteral("--help")}, environment);
        const Start d = timeStart(QStringLiteral(QITANG_EMPTY_DIALOG), {}, environment, "dialog shown");
        const Start e =
            timeStart(QStringLiteral(QITANG_EMPTY_DIALOG), {QStringLiteral("--chinese")}, environment, "dialog shown");
        ok = ok && a.ok && b.ok && c.ok && d.ok && e.ok;
        found.push_back(a.ms);
        given.push_back(b.ms);
        admin.push_back(c.ms);
        dialog.push_back(d.ms);
        chinese.push_back(e.ms);
        ratios.push_back(a.ms / (c.ms + d.ms));
    }
    std::printf("start to login dialog %.1f ms, qitang-admin --help %.1f ms, empty Qt dialog %.1f ms "
                "(medians of %d rounds)\n",
                medianOf(found), medianOf(admin), medianOf(dialog), kRounds);
    // For reference: what a dialog with a Chinese caption and button costs (the font database and
    // the CJK font's first glyphs), which the empty dialog leaves out.
    std::printf("a Qt dialog with Chinese text %.1f ms\n", medianOf(chinese));
    const double ratio = medianOf(ratios);
    printFigure(QStringLiteral("start to login dialog / (qitang-admin --help + empty Qt dialog)"), ratio,
                QStringLiteral("x"), QStringLiteral("<= 1.5x"), ok && ratio <= 1.5);

    // The look-up: the same start with the folder given by --data, and the look-up's own time.
    std::printf("start to login dialog: data folder looked up %.1f ms, given by --data %.1f ms\n", medianOf(found),
                medianOf(given));
    const double lookUp = lookUpMicroseconds(home);
    const double share = lookUp / 1000.0 / medianOf(found) * 100.0;
    printFigure(QStringLiteral("data folder look-up (%1 us) share of the start").arg(lookUp, 0, 'f', 0), share,
                QStringLiteral("%"), QStringLiteral("< 1%"), lookUp >= 0 && share < 1.0);
}
