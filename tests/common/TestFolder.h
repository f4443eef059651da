#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

class ServerDatabase;

// A temporary application folder for one test: the installation's files, a new ss.mdb, and
// optional settings files written in GBK. Removed when the object goes.
class TestFolder {
public:
    // withDatabase: create ss.mdb with every table and the operator "system".
    explicit TestFolder(bool withDatabase = true);
    ~TestFolder();

    // Moves the database onto a fresh database of the test server: the program's tables there
    // and every row ss.mdb holds now (the fixture rows written so far). From then on exec(),
    // scalar(), rows() and databaseSource() address the server; ss.mdb stays as it was.
    // Throws DatabaseError when the server or the copy fails.
    void moveToServer();
    // The server database after moveToServer(), else null.
    const ServerDatabase* server() const { return m_server.get(); }
    // What a connection string's Data Source names: ss.mdb's path, or the server's URI.
    QString databaseSource() const;

    QString path() const; // ends with "/"
    QString file(const QString& name) const { return path() + name; }
    void writeGbk(const QString& name, const QString& text) const;
    void writeBytes(const QString& name, const QByteArray& bytes) const;
    QByteArray readBytes(const QString& name) const;

    // Runs one statement of the program's dialect against the database (through its own
    // connection).
    void exec(const QString& jetSql) const;
    // Runs SQL untranslated (for fixtures the program's dialect has no words for): SQLite's,
    // or on the server what both engines read alike.
    void execSqlite(const QString& sql) const;
    // The first column of the first row of a select, or an invalid value when there is none.
    QVariant scalar(const QString& jetSql) const;
    // Every row of a select, columns joined with "|".
    QStringList rows(const QString& jetSql) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerDatabase> m_server;
};
