#pragma once

#include <QProcess>
#include <QString>

// Another running program holding a folder's lock, as another copy of this program would: a
// real process of this computer (a `sleep`) named in the lock file in the form Qt's lock files
// have, so that the lock is neither stale nor this test's own. The process ends with the object.
class OtherProgram {
public:
    // `lockName`: the lock file in `folder`; `operatorName` goes into the program's record of
    // who holds a data folder (empty: none written).
    OtherProgram(const QString& folder, const QString& lockName, const QString& operatorName = QString());
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};
