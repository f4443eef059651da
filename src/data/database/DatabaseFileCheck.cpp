// Whether a file is a sound database of this program, and the SQLite helpers the backup and restore share.
#include "data/database/DatabaseFileCheck.h"

#include "data/sqlite/SqliteReason.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <chrono>
#include <sqlite3.h>

namespace DatabaseFileCheck {

namespace {

const QStringList kTables = {QStringLiteral("baseinfo"), QStringLiteral("client_into"), QStringLiteral("tf1"),
                             QStringLiteral("maxvalue"), QStringLiteral("log")};
// The columns every window relies on, per table.
const QHash<QString, QStringList> kColumns = {
    {QStringLiteral("baseinfo"), {"id", "flag", "code", "name", "expand1"}},
    {QStringLiteral("client_into"), {"id", "istrue", "fwcode", "xm"}},
    {QStringLiteral("tf1"), {"xm", "fwcode", "tfrq"}},
    {QStringLiteral("maxvalue"), {"tablename", "id"}},
    {QStringLiteral("log"), {"code", "gn", "oprdate"}},
};

// The time-based estimate of a check that has no progress of its own: from the time it has
// taken against what reading the file takes at about 1 GB a second.
struct CheckTicker {
    std::function<void(int)> progress;
    QElapsedTimer checking;
    QElapsedTimer sinceReport;
    double expectedMs = 1;
};

int tick(void* data)
{
    auto* t = static_cast<CheckTicker*>(data);
    if (t->sinceReport.elapsed() >= 20) {
        t->sinceReport.restart();
        t->progress(qMin(99, int(100 * t->checking.elapsed() / t->expectedMs)));
    }
    return 0;
}

// Why the open database is not a sound database of this program; empty when it is.
//
// `PRAGMA quick_check` reads every page and proves the structure: every b-tree page and cell
// in range, no page used twice or lost, the free list whole, every record well formed and
// NOT NULL kept. What it leaves out against integrity_check is the comparison of each index
// with its table's rows (index damage that `REINDEX` mends and that loses no record); that
// comparison costs three times the rest on a large file. A file shorter than its header says
// (a copy cut off) is refused by SQLite itself as the first read begins.
QString contentProblem(sqlite3* db, qint64 fileSize, Reading reading, const std::function<void(int)>& progress)
{
    int rc = SQLITE_OK;
    if (reading == Reading::Mapped)
        sqlite3_exec(db, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
    CheckTicker ticker;
    if (progress) {
        ticker.progress = progress;
        ticker.checking.start();
        ticker.sinceReport.start();
        ticker.expectedMs = 1 + fileSize / (1000.0 * 1024);
        progress(0);
        sqlite3_progress_handler(db, 4000, tick, &ticker);
    }
    QStringList values;
    const bool checked = column(db, "PRAGMA quick_check", values, rc);
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    if (!checked)
        return sqliteReason(db, rc);
    if (values != QStringList{QStringLiteral("ok")})
        return QStringLiteral("数据库文件已损坏：%1").arg(values.mid(0, 3).join(QStringLiteral("；")));
    for (const QString& table : kTables) {
        QStringList columns;
        const QByteArray sql = "SELECT name FROM pragma_table_info('" + table.toLatin1() + "')";
        if (!column(db, sql.constData(), columns, rc))
            return sqliteReason(db, rc);
        if (columns.isEmpty())
            return QStringLiteral("不是本程序的数据库文件（没有表 %1）").arg(table);
        for (const QString& name : kColumns.value(table)) {
            if (!columns.contains(name, Qt::CaseInsensitive))
                return QStringLiteral("不是本程序的数据库文件（表 %1 没有列 %2）").arg(table, name);
        }
    }
    if (progress)
        progress(100);
    return {};
}

} // namespace

Db::~Db()
{
    sqlite3_close_v2(handle);
}

bool column(sqlite3* db, const char* sql, QStringList& values, int& rc)
{
    sqlite3_stmt* statement = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK)
        return false;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        return false;
    rc = SQLITE_OK;
    return true;
}

QString headerProblem(const QByteArray& head)
{
    if (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB")
        return QStringLiteral("这是旧版程序的数据库文件（Access 格式），不能直接恢复；请用 qitang-admin import "
                              "把它导入（见手册“从旧版程序导入”），"
                              "或选择本程序做的备份");
    if (!head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return QStringLiteral("不是本程序的数据库文件");
    if (head.size() < 100)
        return QStringLiteral("数据库文件不完整");
    return {};
}

CheckAlongside::CheckAlongside(sqlite3* db, qint64 fileSize, Reading reading)
    : m_db(db), m_thread([this, fileSize, reading] {
          m_problem = contentProblem(m_db, fileSize, reading, [this](int percent) { m_percent.store(percent); });
          m_done.store(true);
      })
{
}

CheckAlongside::~CheckAlongside()
{
    if (m_thread.joinable()) {
        sqlite3_interrupt(m_db);
        m_thread.join();
    }
}

QString CheckAlongside::finish(const std::function<void()>& waiting)
{
    while (!m_done.load()) {
        waiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_thread.join();
    return m_problem;
}

} // namespace DatabaseFileCheck

QString databaseFileProblem(const QString& path, const std::function<void(int)>& progress)
{
    using namespace DatabaseFileCheck;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取文件：%1").arg(file.errorString());
    const QString header = headerProblem(file.read(100));
    file.close();
    if (!header.isEmpty())
        return header;

    Db db;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db.handle, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        return sqliteReason(db.handle, rc);
    QStringList values;
    // A copy left in write-ahead-log mode would bring a log file along with it; the checked
    // file stands alone. Leaving that mode writes what a log beside the copy holds into it.
    if (!column(db.handle, "PRAGMA journal_mode=DELETE", values, rc))
        return sqliteReason(db.handle, rc);
    // Only files the program has just written beside the database or its backup come here.
    return contentProblem(db.handle, QFileInfo(path).size(), Reading::Mapped, progress);
}
