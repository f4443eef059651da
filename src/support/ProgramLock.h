#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

class FolderLock;

// One program at a time on a data folder. The program holds the folder's lock for its whole run,
// so that a second start on the same folder is refused, and a restore or an import never
// replaces a database that another copy still writes into. Beside the lock, a small record says
// who holds it (the computer, the operator once logged in, since when), for the refusal's words;
// both go when the holder ends.
class ProgramLock {
public:
    explicit ProgramLock(QString dataFolder);
    ~ProgramLock();
    ProgramLock(const ProgramLock&) = delete;
    ProgramLock& operator=(const ProgramLock&) = delete;

    // Takes the lock; false with the reason in Chinese when another program holds the folder.
    // A folder where no lock can be written (read-only) is used without one.
    bool take(QString* problem);

    // Who holds a data folder, as the record says.
    struct Holder {
        QString computer;
        QString operatorName;
        QDateTime since;
    };
    // Another program holds the folder's lock: who, as far as known. None when the folder is free
    // or this program holds it.
    static std::optional<Holder> heldByAnother(const QString& dataFolder);
    // "另一个栖棠居务程序正在使用数据文件夹 …（电脑 …，操作员 …，… 起）", for refusals.
    static QString inUse(const QString& dataFolder, const Holder& holder);
    // The operator who logged in, for the record of the holder.
    static void recordOperator(const QString& dataFolder, const QString& operatorName);

private:
    QString m_dataFolder;
    std::unique_ptr<FolderLock> m_lock;
};
