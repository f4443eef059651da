// An old installation's Jet database read and imported: every row as the fixtures' writer wrote
// it, the summaries' counts and sums, operators' passwords, the target's rules and damaged files.
#include "common/OtherProgram.h"
#include "common/TestArchives.h"
#include "common/TestFolder.h"
#include "data/OperatorPassword.h"
#include "data/engine/DatabaseError.h"
#include "importer/JetFile.h"
#include "importer/OldDataImport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// QITANG_JET_FIXTURES is pasted in as a string literal, so the build must define it as the fixture
// folder's path.
QString fixture(const QString& name)
{
    return QStringLiteral(QITANG_JET_FIXTURES "/") + name;
}

// Returns an empty object when the file cannot be opened or does not parse. Callers that check
// isEmpty() then fail at once rather than compare against nothing.
QJsonObject json(const QString& name)
{
    QFile file(fixture(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The value as the rows file writes it: dates "yyyy-MM-dd hh:mm:ss", the rest as JSON has them.
QJsonValue asWritten(const QVariant& value)
{
    // A null cell arrives as an invalid QVariant and must match the rows file's JSON null.
    if (!value.isValid())
        return QJsonValue::Null;
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    // QJsonValue holds numbers as doubles, so the integer is widened to compare with the file's
    // numbers.
    case QMetaType::LongLong: return double(value.toLongLong());
    case QMetaType::Double: return value.toDouble();
    // Dates compare at whole seconds in this fixed format, so any fraction of a second is dropped.
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default: return value.toString();
    }
}

// The data folder's database after an import, read with the program's own dialect.
struct Imported {
    QTemporaryDir dir;
    OldDataImport::Outcome outcome;
    TestFolder* folder = nullptr;
};

} // namespace

// Tests for reading a Jet database with JetFile and for OldDataImport: into a folder, from an
// archive, as a preview, under the target's rules, and on bad input.
class tst_jetimport : public QObject {
    Q_OBJECT

private slots:
    void readsEveryRowAsWritten_data();
    void readsEveryRowAsWritten();
    void importsEveryRow_data();
    void importsEveryRow();
    void importsFromArchive_data();
    void importsFromArchive();
    void contentsAndUninstalledBuildLeaveNothing_data();
    void contentsAndUninstalledBuildLeaveNothing();
    void targetRules_data();
    void targetRules();
    void refusesWhatIsNoOldDatabase_data();
    void refusesWhatIsNoOldDatabase();
    void refusesAnOfficeOnAServer_data();
    void refusesAnOfficeOnAServer();
    void survivesScrambledPages();
    void decodesJet3TextsInTheCodePage_data();
    void decodesJet3TextsInTheCodePage();
};

// Two fixtures: one plain and one with a database password. Each must read exactly as its
// .rows.json records it.
void tst_jetimport::readsEveryRowAsWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "old-office";
    QTest::newRow("with a database password") << "old-office-password";
}

// For every table in the rows file, this checks the column count and names in order (the first
// item of each column entry), then every value through asWritten, then that no row is missing.
void tst_jetimport::readsEveryRowAsWritten()
{
    QFETCH(QString, name);
    const QJsonObject tables = json(name + ".rows.json").value("tables").toObject();
    QVERIFY(!tables.isEmpty());
    // JetFile is given only the path, so the password fixture must open without its password too.
    const JetFile file(fixture(name + ".mdb"));
    QCOMPARE(file.formatName(), QStringLiteral("Jet 4"));
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        const QJsonArray columns = it.value().toObject().value("columns").toArray();
        const QJsonArray rows = it.value().toObject().value("rows").toArray();
        std::unique_ptr<JetTable> table = file.table(it.key());
        QCOMPARE(table->columns().size(), columns.size());
        for (int c = 0; c < columns.size(); ++c)
            QCOMPARE(table->columns()[c].name, columns[c].toArray()[0].toString());
        QVariantList values;
        int row = 0;
        while (table->next(values)) {
            // Stops with the table's name before indexing past the written rows if the reader
            // yields more rows.
            QVERIFY2(row < rows.size(), qPrintable(it.key()));
            const QJsonArray expected = rows[row].toArray();
            // On a mismatch, the message names the table, the 1-based row, the column, and both
            // values as compact JSON. Each value is wrapped in an array because a QJsonDocument
            // cannot hold a bare value.
            for (int c = 0; c < columns.size(); ++c)
                QVERIFY2(
                    asWritten(values[c]) == expected[c],
                    qPrintable(QStringLiteral("%1 row %2 %3: %4 read, %5 written")
                                   .arg(it.key())
                                   .arg(row + 1)
                                   .arg(columns[c].toArray()[0].toString(),
                                        QJsonDocument(QJsonArray{asWritten(values[c])}).toJson(QJsonDocument::Compact),
                                        QJsonDocument(QJsonArray{expected[c]}).toJson(QJsonDocument::Compact))));
            ++row;
        }
        QCOMPARE(row, rows.size());
    }
}

// Same two fixtures, so the import is checked against the same data the reader was.
void tst_jetimport::importsEveryRow_data()
{
    readsEveryRowAsWritten_data();
}

void tst_jetimport::importsEveryRow()
{
    QFETCH(QString, name);
    const QJsonObject summary = json(name + ".json");
    TestFolder folder(false);
    // With default options, into a folder that starts empty.
    const OldDataImport::Outcome outcome = OldDataImport::intoFolder(fixture(name + ".mdb"), folder.path(), {});
    QVERIFY(outcome.installed);
    QVERIFY(outcome.report.refused.isEmpty());
    // No safety copy is expected because the folder held no database to replace.
    QVERIFY(outcome.safetyCopy.isEmpty());
    QCOMPARE(outcome.database, folder.file("ss.mdb"));

    // For each table in the summary, the imported row count must match, and the import report must
    // list that table with equal read and written counts.
    const QJsonObject counts = summary.value("row_counts").toObject();
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        QCOMPARE(folder.scalar("select count(*) from " + it.key()).toInt(), it.value().toInt());
        bool reported = false;
        for (const ImportReport::Table& table : outcome.report.tables)
            if (table.name == it.key()) {
                QCOMPARE(table.read, qint64(it.value().toInt()));
                QCOMPARE(table.written, qint64(it.value().toInt()));
                reported = true;
            }
        QVERIFY2(reported, qPrintable(it.key()));
    }
    const QJsonObject sums = summary.value("sums").toObject();
    for (auto table = sums.begin(); table != sums.end(); ++table)
        for (const QString& column : table.value().toObject().keys())
            QCOMPARE(QString::number(
                         folder.scalar(QStringLiteral("select sum(%1) from %2").arg(column, table.key())).toDouble(),
                         'f', 2),
                     table.value().toObject().value(column).toString());
    QCOMPARE(folder.scalar("select count(*) from client_into where istrue=true").toInt(),
             summary.value("current_residents").toInt());
    QStringList beds;
    for (const QJsonValue& code : summary.value("current_bed_codes").toArray())
        beds << code.toString();
    beds.sort();
    // Both lists are sorted because neither the query nor the summary fixes an order.
    QStringList current = folder.rows("select distinct fwcode from client_into where istrue=true");
    current.sort();
    QCOMPARE(current, beds);
    // baseinfo holds rows of several kinds by flag, and the count of each kind must carry over.
    const QJsonObject flags = summary.value("baseinfo_flags").toObject();
    for (auto it = flags.begin(); it != flags.end(); ++it)
        QCOMPARE(folder.scalar("select count(*) from baseinfo where flag=" + it.key()).toInt(), it.value().toInt());
    // New identifiers continue above the old ones.
    const QJsonObject maxvalue = summary.value("maxvalue").toObject();
    for (auto it = maxvalue.begin(); it != maxvalue.end(); ++it)
        QCOMPARE(folder.scalar("select max(id) from maxvalue where tablename='" + it.key() + "'").toInt(),
                 it.value().toInt());
    // The memo_2000 entry names one long memo by table, column and id. It is checked by length and
    // by the SHA-256 of its UTF-8 bytes, so a cut or miscoded text fails without the summary
    // holding the text.
    const QJsonObject memo = summary.value("memo_2000").toObject();
    const QString text = folder
                             .scalar(QStringLiteral("select %1 from %2 where id=%3")
                                         .arg(memo.value("column").toString(), memo.value("table").toString())
                                         .arg(memo.value("id").toInt()))
                             .toString();
    QCOMPARE(text.size(), memo.value("chars").toInt());
    QCOMPARE(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex(),
             memo.value("sha256").toString().toLatin1());
    // The clerks keep their passwords, now stored hashed; an empty one stays empty.
    const QString zhang = folder.scalar("select expand1 from baseinfo where flag=9 and code='zhang'").toString();
    // The stored value must be a hash that accepts the old password and rejects a neighbouring
    // one.
    QVERIFY(OperatorPassword::isHashed(zhang));
    QVERIFY(OperatorPassword::matches(zhang, "Abc1"));
    QVERIFY(!OperatorPassword::matches(zhang, "Abc2"));
    // The system operator's empty password must stay empty rather than become a hash.
    QVERIFY(folder.scalar("select expand1 from baseinfo where flag=9 and code='system'").toString().isEmpty());
    // Nothing of the import's own is left in the folder.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ss.mdb"});
}

// The same backup, written in each of three archive formats.
void tst_jetimport::importsFromArchive_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("zip") << "zip";
    QTest::newRow("7z") << "7z";
    QTest::newRow("tar.gz") << "tar.gz";
}

void tst_jetimport::importsFromArchive()
{
    QFETCH(QString, format);
    TestFolder folder(false);
    QFile old(fixture("old-office-password.mdb"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    const QString backup = folder.file("old.jbk");
    // The password fixture is packed as old.mdb inside a .jbk backup, which intoFolder takes
    // directly.
    QVERIFY(writeArchive(backup, {{"old.mdb", old.readAll()}}, format));
    // The target "office" folder does not exist beforehand. After the import it must hold ss.mdb.
    const OldDataImport::Outcome outcome = OldDataImport::intoFolder(backup, folder.file("office"), {});
    QVERIFY(outcome.installed);
    // value(1) gives a default Table if the report has fewer than two tables, so a short report
    // fails here instead of crashing.
    QCOMPARE(outcome.report.tables.value(1).written, qint64(360));
    QCOMPARE(QDir(folder.file("office")).entryList(QDir::Files | QDir::Hidden), QStringList{"ss.mdb"});
}

void tst_jetimport::contentsAndUninstalledBuildLeaveNothing_data()
{
    QTest::addColumn<bool>("archived");
    QTest::newRow("an old database") << false;
    QTest::newRow("a backup holding one") << true;
}

// What the import window shows first (the tables' rows) and a database built but never put in
// place: neither leaves a file in the data folder.
void tst_jetimport::contentsAndUninstalledBuildLeaveNothing()
{
    // When archived, the fixture is zipped first, so both the plain and the archive routes go
    // through contentsOf and NewDatabase.
    QFETCH(bool, archived);
    TestFolder folder(false);
    QString file = fixture("old-office.mdb");
    if (archived) {
        QFile old(file);
        QVERIFY(old.open(QIODevice::ReadOnly));
        file = folder.file("old.jbk");
        QVERIFY(writeArchive(file, {{"old.mdb", old.readAll()}}, "zip"));
    }
    const QString office = folder.file("office");
    QVERIFY(QDir().mkpath(office));
    const QJsonObject counts = json("old-office.json").value("row_counts").toObject();

    // Each listed table's row count must match the summary. toInteger(-1) turns a table unknown to
    // the summary into a sure mismatch.
    const OldDataImport::Contents contents = OldDataImport::contentsOf(file, office);
    QCOMPARE(contents.format, QStringLiteral("Jet 4"));
    QCOMPARE(contents.tables.size(), counts.size());
    for (const OldDataImport::Contents::Table& table : contents.tables)
        QCOMPARE(table.rows, counts.value(table.name).toInteger(-1));
    QVERIFY(contents.leftOut.isEmpty());
    QCOMPARE(QDir(office).entryList(QDir::Files | QDir::Hidden), QStringList());

    {
        // Its scope ends before the next check, so the destructor has run by then. The folder must
        // still be without files although the build existed while the object lived.
        OldDataImport::NewDatabase built(file, office);
        QVERIFY(QFileInfo::exists(built.path()));
        QCOMPARE(built.report().tables.size(), counts.size());
        QVERIFY(built.report().refused.isEmpty());
    }
    QCOMPARE(QDir(office).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Each row gives SQL run on the target's database (empty leaves it as TestFolder made it), the
// replace option, whether another program holds the folder, and whether the import must install.
void tst_jetimport::targetRules_data()
{
    QTest::addColumn<QString>("fixtureSql"); // what the target's database holds
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<bool>("imported");
    QTest::newRow("a new database is replaced") << "" << false << false << true;
    QTest::newRow("beds are kept without --replace")
        << "insert into baseinfo(id, flag, code) values (1, 4, 'X1')" << false << false << false;
    QTest::newRow("residents are kept without --replace")
        << "insert into client_into(id, xm, istrue) values (1, '某人', 0)" << false << false << false;
    QTest::newRow("beds are replaced with --replace")
        << "insert into baseinfo(id, flag, code) values (1, 4, 'X1')" << true << false << true;
    // Even with replace set, a folder held by another program is refused.
    QTest::newRow("a folder another program has open is kept") << "" << true << true << false;
    // Once opened by the program a database is in write-ahead-log mode: the import's look at it
    // leaves no log behind that would make it look in use.
    QTest::newRow("a database the program has opened, without beds, is replaced")
        << "insert into baseinfo(id, flag, code, name) values (1, 3, '1', '后勤部')" << false << false << true;
}

void tst_jetimport::targetRules()
{
    QFETCH(QString, fixtureSql);
    QFETCH(bool, replace);
    QFETCH(bool, inUse);
    QFETCH(bool, imported);
    // Unlike elsewhere, TestFolder is built with its defaults here. The ss.mdb read below must
    // exist in it.
    TestFolder folder;
    if (!fixtureSql.isEmpty())
        folder.execSqlite(fixtureSql);
    // While the object lives, the folder looks held by the named operator. It lives to the end of
    // the test, so it covers the whole import.
    std::optional<OtherProgram> other;
    if (inUse)
        other.emplace(folder.path(), ".qitang-program.lock", QStringLiteral("王五"));
    // Kept to prove that a refusal leaves the database byte for byte as it was, and that a
    // replacement's safety copy equals it.
    const QByteArray before = folder.readBytes("ss.mdb");
    OldDataImport::Options options;
    options.replace = replace;
    QString refusal;
    OldDataImport::Outcome outcome;
    try {
        outcome = OldDataImport::intoFolder(fixture("old-office-password.mdb"), folder.path(), options);
    } catch (const DatabaseError& error) {
        refusal = error.message();
    }
    QCOMPARE(outcome.installed, imported);
    // Checked in every row, refusals included: no write-ahead log or shared-memory file may remain
    // beside ss.mdb.
    QVERIFY2(!QFileInfo::exists(folder.file("ss.mdb-wal")) && !QFileInfo::exists(folder.file("ss.mdb-shm")),
             "the look at the database left files beside it");
    if (!imported) {
        // The message must mention being in use when another program holds the folder, and
        // otherwise the --replace option. In the first case it must also name the operator given
        // to OtherProgram.
        QVERIFY2(refusal.contains(inUse ? "正在使用" : "--replace"), qPrintable(refusal));
        if (inUse)
            QVERIFY2(refusal.contains(QStringLiteral("操作员 王五")), qPrintable(refusal));
        QCOMPARE(folder.readBytes("ss.mdb"), before);
        return;
    }
    // The password fixture has 360 rows in client_into.
    QCOMPARE(folder.scalar("select count(*) from client_into").toInt(), 360);
    // The replaced database is kept as it was, under a dated name.
    QVERIFY(QFileInfo(outcome.safetyCopy).fileName().startsWith("ss-before-restore-"));
    QFile kept(outcome.safetyCopy);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), before);
}

// Each row gives a file's bytes and a fragment that the refusal's message must contain.
void tst_jetimport::refusesWhatIsNoOldDatabase_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QFile old(fixture("old-office.mdb"));
    old.open(QIODevice::ReadOnly);
    const QByteArray jet = old.readAll();
    QTest::newRow("a text file") << QByteArray("铺位编号,姓名\n") << "不是能识别的压缩文件";
    // Half the database plus 100 bytes, then the first two 4096-byte pages alone, and finally a
    // 100-byte SQLite header (the 16-byte magic followed by zeros).
    QTest::newRow("cut short") << jet.left(jet.size() / 2 + 100) << "不完整";
    QTest::newRow("header only") << jet.left(4096 * 2) << "损坏";
    QTest::newRow("this program's own database")
        << QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\0') << "数据恢复";
}

// Every case must throw DatabaseError, and the office target must gain no file.
void tst_jetimport::refusesWhatIsNoOldDatabase()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    TestFolder folder(false);
    folder.writeBytes("old.mdb", bytes);
    QString refusal;
    OldDataImport::Outcome outcome;
    try {
        outcome = OldDataImport::intoFolder(folder.file("old.mdb"), folder.file("office"), {});
    } catch (const DatabaseError& error) {
        refusal = error.message();
    }
    // A non-empty refusal also proves that an exception was thrown.
    QVERIFY2(!refusal.isEmpty() && refusal.contains(reason), qPrintable(refusal));
    QVERIFY(!outcome.installed);
    QCOMPARE(QDir(folder.file("office")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_jetimport::refusesAnOfficeOnAServer_data()
{
    QTest::addColumn<bool>("addressGiven");
    QTest::newRow("the folder's settings name a server") << false;
    QTest::newRow("a server's address as the target") << true;
}

// The server is named either in the folder's login_sd.ini, in which case the target is the folder,
// or as the target itself.
void tst_jetimport::refusesAnOfficeOnAServer()
{
    // A file built for ss.mdb would replace nothing a server's clerks use: refused, and nothing
    // is written anywhere, nor a folder made of the address.
    QFETCH(bool, addressGiven);
    const QString server = QStringLiteral("postgresql://office-server/qitang");
    TestFolder folder;
    // The settings file is written in GBK with CRLF line ends.
    folder.writeGbk("login_sd.ini", QStringLiteral("[database]\r\nurl=%1\r\n").arg(server));
    const QByteArray before = folder.readBytes("ss.mdb");
    // Directories and hidden entries are included, so a folder made from the address would show up
    // as a change.
    const QStringList entries = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(folder.path()); // where a folder named after the address would be made
    QString refusal;
    try {
        OldDataImport::intoFolder(fixture("old-office.mdb"), addressGiven ? server : folder.path(), {});
    } catch (const DatabaseError& error) {
        refusal = error.message();
    }
    // Restored before the checks, since a failing check returns early and would leave later tests
    // running in the temporary folder.
    QDir::setCurrent(cwd);
    // The refusal must name the server and point to the copy command.
    QVERIFY2(refusal.contains(server) && refusal.contains(QStringLiteral("qitang-admin copy")), qPrintable(refusal));
    QCOMPARE(folder.readBytes("ss.mdb"), before);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
}

void tst_jetimport::survivesScrambledPages()
{
    // Data pages whose bytes are wrong: the reader must neither crash nor read out of bounds
    // (the sanitized run checks that); a refusal leaves nothing in the folder.
    QFile old(fixture("old-office.mdb"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QByteArray scrambled = old.readAll();
    // From offset 12288 onward, every seventh byte is XORed with 0x5a. The first three 4096-byte
    // pages are left as they were.
    for (qsizetype i = 4096 * 3; i < scrambled.size(); i += 7)
        scrambled[i] = char(scrambled[i] ^ 0x5a);
    TestFolder folder(false);
    folder.writeBytes("old.mdb", scrambled);
    try {
        OldDataImport::intoFolder(folder.file("old.mdb"), folder.file("office"), {});
    } catch (const DatabaseError&) {
        // Only a refusal is checked for files. An import that succeeds passes as long as nothing
        // crashed.
        QCOMPARE(QDir(folder.file("office")).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

void tst_jetimport::decodesJet3TextsInTheCodePage_data()
{
    // What the library hands over of a Jet 3 text: its bytes, each read as one Latin-1 character.
    QTest::addColumn<QByteArray>("bytes");
    // A Windows code page number: 936 and 950 are the GBK and Big5 pages.
    QTest::addColumn<int>("codePage");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<QString>("text");
    QTest::newRow("GBK, the default") << QByteArray("\xD5\xC5\xC8\xFD A101") << JetFile::kChineseCodePage << true
                                      << QStringLiteral("张三 A101");
    QTest::newRow("plain letters") << QByteArray("A101-1") << 936 << true << QStringLiteral("A101-1");
    QTest::newRow("Big5, told") << QByteArray("\xB1\x69\xA4\x54") << 950 << true << QStringLiteral("張三");
    // When decodes is false, the call must return no value, and text goes unused.
    QTest::newRow("bytes that are no GBK text") << QByteArray("\x81\x20\xFF") << 936 << false << QString();
    QTest::newRow("an unknown code page") << QByteArray("abc") << 99999 << false << QString();
}

void tst_jetimport::decodesJet3TextsInTheCodePage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, codePage);
    QFETCH(bool, decodes);
    QFETCH(QString, text);
    // QString::fromLatin1 turns each byte into one character at or below U+00FF, which is the form
    // the library hands over.
    const std::optional<QString> decoded = JetFile::decodeJet3Text(QString::fromLatin1(bytes), codePage);
    QCOMPARE(decoded.has_value(), decodes);
    if (decodes)
        QCOMPARE(*decoded, text);
    // Text that the library decoded already is no byte-for-byte text.
    QVERIFY(!JetFile::decodeJet3Text(QStringLiteral("张三"), 936));
}

QTEST_MAIN(tst_jetimport)
#include "tst_jetimport.moc"
