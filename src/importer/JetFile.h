// An old installation's database file (Jet 3 or Jet 4, the format of its ss.mdb), read through
// libmdb table by table and row by row, so that memory stays flat however large the file is.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

struct JetHandle;
struct S_MdbTableDef;

// The kinds of values a Jet column gives.
enum class JetKind { YesNo, Integer, Number, DateTime, Text, Memo, Binary };

struct JetColumn {
    QString name;
    JetKind kind = JetKind::Text;
};

class JetTable;

class JetFile {
public:
    // Opens the file for reading. A database password does not stop the reading: Jet keeps it
    // only for its own engine to ask. Throws DatabaseError, in Chinese, when the file is not a
    // Jet database or cannot be read. A Jet 3 file keeps its texts in the code page of the
    // Windows that wrote it (936, GBK, in a Chinese office); Jet 4 keeps Unicode.
    explicit JetFile(const QString& path, int jet3CodePage = kChineseCodePage);
    ~JetFile();
    JetFile(const JetFile&) = delete;
    JetFile& operator=(const JetFile&) = delete;

    // "Jet 3" or "Jet 4" (or the later format the header names).
    QString formatName() const { return m_formatName; }
    // The tables the database's users made (not its system tables), in catalogue order.
    QStringList tableNames() const;
    // The table of that name (letter case ignored); throws DatabaseError when there is none.
    std::unique_ptr<JetTable> table(const QString& name) const;

    // Why the first bytes of a file show it is no Jet database; empty when they may be one.
    static QString headerProblem(const QByteArray& head, qint64 fileSize);

    static constexpr int kChineseCodePage = 936;
    // A Jet 3 text as the library hands it over, each byte one character (read as Latin-1),
    // decoded in the code page; none when the bytes are no text of it.
    static std::optional<QString> decodeJet3Text(const QString& bytesAsLatin1, int codePage);

private:
    std::shared_ptr<JetHandle> m_handle;
    QString m_path;
    QString m_formatName;
};

class JetTable {
public:
    ~JetTable();
    JetTable(const JetTable&) = delete;
    JetTable& operator=(const JetTable&) = delete;

    const QString& name() const { return m_name; }
    const QList<JetColumn>& columns() const { return m_columns; }
    // The rows the table's header counts.
    qint64 rowCount() const;

    // Reads the next row into `values`, one per column in column order: an invalid QVariant
    // for a null, else bool, qlonglong, double, QDateTime (the clock as stored, in UTC, to the
    // second), QString or
    // QByteArray. False after the last row.
    bool next(QVariantList& values);

private:
    friend class JetFile;
    JetTable(std::shared_ptr<JetHandle> handle, S_MdbTableDef* table);

    std::shared_ptr<JetHandle> m_handle; // the file stays open while a table of it is read
    S_MdbTableDef* m_table;
    QString m_name;
    QList<JetColumn> m_columns;
};
