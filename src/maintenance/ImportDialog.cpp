/*
 * Lets the user pick a list or an old database, shows a preview built without writing anything,
 * and then imports it. Choosing a file runs a dry run off the user-interface thread: a list goes
 * through its own connection, while an old database only has its contents read. The result sets
 * m_source and m_file, and the import button dispatches on m_source. A list import runs the same
 * list again for real and then reopens the shared datasets. A database import builds a new
 * database in the work folder and puts it in the live one's place, locally through
 * LiveDatabase::replace or on a server through ServerBackup; after that, closing the window ends
 * the program. Every long step goes through runWork: callers return at once when it answers false,
 * and read what the work threw from its error string.
 */
#include "maintenance/ImportDialog.h"

#include "controls/AppFont.h"
#include "controls/Guarded.h"
#include "controls/WindowHelpers.h"
#include "data/DataModule.h"
#include "importer/ListReader.h"
#include "maintenance/ImportPreview.h"
#include "maintenance/LiveDatabase.h"
#include "maintenance/ServerBackup.h"
#include "support/FileDialogService.h"
#include "support/MessageService.h"
#include "support/SharedValues.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Sets the object name and hands the same control back, so a control can be made and named in one
// expression.
template <class Control> Control* named(Control* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// Filters for the open-file dialog, separated by ";;" as Qt's file dialogs expect. The last one
// admits any file; preview() then decides its kind with ListImport::isListFile.
const QString kFilter = QStringLiteral("旧数据库 (*.mdb);;备份 (*.jbk *.Jbk);;列表 (*.csv *.txt *.xlsx);;所有文件 (*)");
// Passed as sampleRecords to the preview's dry run. listSummary notes when more records were read
// than the sample holds.
const int kSampleRecords = 50;

// The program's database file, as its connection names it.
QString databaseFile()
{
    // Turns the data source named in the connection string into an absolute path. The safety-copy
    // folder shown in importDatabase's question is taken from it.
    return QFileInfo(Connection::dataSourceOf(dataModule().connection.connectionString())).absoluteFilePath();
}

// Where an old database is read and built: beside the database file, or on a server the data
// folder (its leftovers after a crash are swept there at the next start).
QString workFolder()
{
    return dataModule().connection.onServer() ? Shared().applicationFolder : QFileInfo(databaseFile()).absolutePath();
}

// A list checked or added through a connection of its own to the program's database: the work
// runs off the user-interface thread, which keeps the program's connection.
ListImport::Outcome listIntoDatabase(const QString& file, const ConnectionTarget& database,
                                     const ListImport::Options& options, WorkControl& control)
{
    // A new connection to the program's target, because the worker thread must leave the program's
    // own connection alone. The target itself is read on the user-interface thread and passed in.
    Connection connection;
    connection.setTarget(database);
    connection.connect();
    const std::unique_ptr<ListReader> reader = ListImport::openList(file);
    // A copy of the options with the list file set. Within this function the local name hides the
    // named() template above.
    ListImport::Options named = options;
    named.listFile = file;
    // Progress arrives as a fraction read and is reported in percent, so 0.42 reports 42.
    return ListImport::intoDatabase(connection, *reader, named,
                                    [&control](double fractionRead) { control.report(int(fractionRead * 100)); });
}

// The list import's options with the custom charges' captions of the settings, read on the
// user-interface thread before the work starts.
ListImport::Options listOptions()
{
    ListImport::Options options;
    // Four captions, for custom fields 1 to 4 in that order. They are read from Shared() here, on
    // the user-interface thread.
    for (int i = 1; i <= 4; ++i)
        options.chargeCaptions << Shared().fieldCaption(i);
    return options;
}

// Beds and residents the program's database holds now.
QString heldRecords()
{
    Connection& connection = dataModule().connection;
    // Counts only baseinfo rows whose flag is the bed kind, with ?1 bound to toInt(FlagKind::Bed).
    const qint64 beds =
        connection.firstValue(QStringLiteral("SELECT count(*) FROM baseinfo WHERE flag = ?1"), {toInt(FlagKind::Bed)})
            .toLongLong();
    const qint64 residents = connection.firstValue(QStringLiteral("SELECT count(*) FROM client_into")).toLongLong();
    // With no beds and no residents the text is empty, so importDatabase's question leaves out the
    // line about existing records.
    if (beds == 0 && residents == 0)
        return {};
    return QStringLiteral("现在的数据库已有 %1 个铺位、%2 条入住记录。").arg(beds).arg(residents);
}

} // namespace

ImportDialog::ImportDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(QStringLiteral("导入数据"));
    setFont(programFont());

    fileEdit = named(new QLineEdit(this), "fileEdit");
    // Read-only: only a successful preview() sets the text, so it stays in step with m_file.
    fileEdit->setReadOnly(true);
    fileEdit->setPlaceholderText(QStringLiteral("旧版的 ss.mdb、它的 .jbk 备份，或铺位、住户名单（.csv、.xlsx）"));
    browseButton = named(new QPushButton(QStringLiteral("浏览…"), this), "browseButton");
    browseButton->setAutoDefault(false);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(captionLabel(QStringLiteral("文件："), this, fileEdit));
    fileRow->addWidget(fileEdit, 1);
    fileRow->addWidget(browseButton);

    summaryLabel = named(new QLabel(QStringLiteral("请选择要导入的文件。"), this), "summaryLabel");
    summaryLabel->setWordWrap(true);
    previewGrid = named(new QTableWidget(this), "previewGrid");
    previewGrid->verticalHeader()->hide();
    previewGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    previewGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    previewGrid->setMinimumSize(720, 240);

    skipRefusedCheck = named(new QCheckBox(QStringLiteral("跳过有问题的记录，导入其余记录"), this), "skipRefusedCheck");
    workProgress = named(new QProgressBar(this), "workProgress");
    workProgress->setRange(0, 100);
    workProgress->hide();
    reportMemo = named(new QPlainTextEdit(this), "reportMemo");
    reportMemo->setReadOnly(true);
    reportMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    reportMemo->setPlaceholderText(QStringLiteral("导入的结果显示在这里，可以复制。"));
    reportMemo->setMinimumHeight(120);

    importButton = named(new QPushButton(QStringLiteral("导入"), this), "importButton");
    importButton->setAutoDefault(false);
    // Stays off until a preview succeeds. setWorking also keeps it off while m_source is None.
    importButton->setEnabled(false);
    closeButton = named(new QPushButton(QStringLiteral("关闭"), this), "closeButton");
    closeButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(skipRefusedCheck);
    buttons->addStretch(1);
    buttons->addWidget(importButton);
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(summaryLabel);
    layout->addWidget(previewGrid, 2);
    layout->addWidget(workProgress);
    auto* reportLabel = named(new QLabel(QStringLiteral("导入结果："), this), "reportLabel");
    reportLabel->setBuddy(reportMemo);
    layout->addWidget(reportLabel);
    layout->addWidget(reportMemo, 1);
    layout->addLayout(buttons);

    connect(browseButton, &QPushButton::clicked, this, guarded([this] { chooseFile(); }));
    connect(importButton, &QPushButton::clicked, this, guarded([this] { importFile(); }));
    // Close goes through reject(), which does nothing while setWorking has the close button
    // disabled.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

ImportDialog::~ImportDialog() = default;

void ImportDialog::chooseFile()
{
    // Starts in the folder of the file chosen last, or in the application folder before any file
    // was chosen.
    const QString start = m_file.isEmpty() ? Shared().applicationFolder : QFileInfo(m_file).absolutePath();
    const QString chosen = fileDialogs().openFileName(QStringLiteral("导入数据"), start, kFilter);
    // An empty name means the dialog was cancelled; the current preview then stays.
    if (!chosen.isEmpty())
        preview(chosen);
}

void ImportDialog::clearPreview()
{
    // Source::None keeps the import button off, so a failed preview leaves nothing of the previous
    // file that could be imported.
    m_source = Source::None;
    m_file.clear();
    m_listPreview = {};
    fileEdit->clear();
    summaryLabel->setText(QStringLiteral("请选择要导入的文件。"));
    previewGrid->clear();
    previewGrid->setRowCount(0);
    previewGrid->setColumnCount(0);
    reportMemo->clear();
    importButton->setEnabled(false);
}

void ImportDialog::preview(const QString& file)
{
    // Cleared first, so an abandoned or failed preview cannot leave the earlier file's source
    // behind.
    clearPreview();
    const bool list = ListImport::isListFile(file);
    // The target, folder and options are all taken here, on the user-interface thread. The work
    // below uses only these copies.
    const ConnectionTarget database = dataModule().connection.target();
    const QString folder = workFolder();
    ListImport::Options options = listOptions();
    options.dryRun = true;
    options.sampleRecords = kSampleRecords;
    ListImport::Outcome listOutcome;
    OldDataImport::Contents contents;
    QString error;
    // The work fills the local listOutcome or contents through reference captures. They are read
    // only after runWork has returned true.
    const bool stays = runWork(
        [&](WorkControl& control) {
            if (list)
                listOutcome = listIntoDatabase(file, database, options, control);
            else
                contents = OldDataImport::contentsOf(file, folder);
        },
        error);
    // The window went meanwhile: no member or widget is touched.
    if (!stays)
        return;
    // On failure m_file stays empty and m_source stays None, both as clearPreview left them.
    if (!error.isEmpty()) {
        showInfo(QStringLiteral("不能导入所选的文件 %1。\n原因：%2").arg(QDir::toNativeSeparators(file), error));
        return;
    }
    m_file = file;
    fileEdit->setText(QDir::toNativeSeparators(file));
    if (list) {
        m_source = Source::List;
        // Kept so that importList can check its counts without reading the list again.
        m_listPreview = std::move(listOutcome);
        summaryLabel->setText(ImportPreview::listSummary(m_listPreview));
        ImportPreview::showList(previewGrid, m_listPreview);
    } else {
        m_source = Source::Database;
        summaryLabel->setText(ImportPreview::databaseSummary(contents));
        ImportPreview::showDatabase(previewGrid, contents);
    }
    // runWork's setWorking(false) ran while m_source was still None and left the button off, so it
    // is turned on here.
    importButton->setEnabled(true);
}

void ImportDialog::importFile()
{
    switch (m_source) {
    case Source::List: importList(); break;
    case Source::Database: importDatabase(); break;
    case Source::None: break;
    }
}

void ImportDialog::importList()
{
    // These counts come from the preview's dry run; the real run below checks every record again.
    const ImportPreview::ListCounts counts = ImportPreview::countsOf(m_listPreview);
    const bool allowRefused = skipRefusedCheck->isChecked();
    // Refused records without the checkbox ticked: the user is told, and the import does not
    // start.
    if (counts.refused > 0 && !allowRefused) {
        showInfo(QStringLiteral("名单中有 %1 条记录有问题（表中红字的行），没有写入任何记录。\n"
                                "改正名单后重新选择它；或者勾选“%2”，只导入没有问题的记录。")
                     .arg(counts.refused)
                     .arg(skipRefusedCheck->text()));
        return;
    }
    // Reached with refused records only when the checkbox allows them; with nothing acceptable
    // there is nothing to write.
    if (counts.acceptable == 0) {
        showInfo(QStringLiteral("名单中没有可以导入的记录。"));
        return;
    }
    QString question = QStringLiteral("要把 %1 中的 %2 条%3记录添加到现有的记录中吗？")
                           .arg(QFileInfo(m_file).fileName())
                           .arg(counts.acceptable)
                           .arg(ImportPreview::kindName(m_listPreview.kind));
    if (counts.refused > 0)
        question += QStringLiteral("\n有问题的 %1 条记录不导入。").arg(counts.refused);
    if (!askYesNo(question))
        return;

    ListImport::Outcome outcome;
    QString error;
    // Local copies taken before the work, so the worker thread never reads the dialog's members.
    const QString file = m_file;
    const ConnectionTarget database = dataModule().connection.target();
    ListImport::Options options = listOptions();
    options.allowRefused = allowRefused;
    if (!runWork([&](WorkControl& control) { outcome = listIntoDatabase(file, database, options, control); }, error))
        return;
    if (!error.isEmpty()) {
        showInfo(QStringLiteral("导入失败，没有写入任何记录。\n原因：") + error);
        return;
    }
    showReport(outcome.report.lines());
    // When the run found refusals it may not skip, nothing is written; the report just shown gives
    // the reasons.
    if (!outcome.written) {
        showInfo(QStringLiteral("名单中有记录有问题，没有写入任何记录；详情见导入结果。"));
        return;
    }
    // The rows came through another connection: the program's query objects read them again.
    dataModule().reopenSharedDatasets();
    importButton->setEnabled(false); // the same list again would only be refused as already there
    // Counts of the real run, which may differ from the preview's.
    showInfo(QStringLiteral("导入完毕！写入 %1 条%2记录。")
                 .arg(ImportPreview::countsOf(outcome).acceptable)
                 .arg(ImportPreview::kindName(outcome.kind)));
}

void ImportDialog::importDatabase()
{
    // Local databases are checked here for another running program holding the data folder's lock.
    // LiveDatabase::replace looks again just before the file goes.
    const bool server = dataModule().connection.onServer();
    if (!server)
        if (const QString refused = LiveDatabase::refusal(); !refused.isEmpty()) {
            showInfo(QStringLiteral("现在不能导入：") + refused + QStringLiteral("。"));
            return;
        }
    const QString database = databaseFile();
    const QString held = heldRecords();
    // The line about held records, when there is one, comes before the question proper.
    QString question = held.isEmpty() ? QString() : held + u'\n';
    const QString whole = QStringLiteral("（铺位、住户、退房、操作员和操作日志）");
    if (server)
        question += QStringLiteral("导入会用 %1 中的记录替换服务器上的整个数据库%2；现在的数据库在服务器上改名保留。\n"
                                   "其他操作员须先退出程序。")
                        .arg(QFileInfo(m_file).fileName(), whole);
    else
        question +=
            QStringLiteral("导入会用 %1 中的记录替换现在的整个数据库%2；现在的数据库保留为安全副本 %3（在 %4 中）。")
                .arg(QFileInfo(m_file).fileName(), whole, QStringLiteral("ss-before-restore-日期-时间.mdb"),
                     QDir::toNativeSeparators(QFileInfo(database).absolutePath()));
    question += QStringLiteral("\n导入后程序会退出，重新启动后请用旧版的操作员和密码登录。\n确定要导入吗？");
    if (!askYesNo(question))
        return;

    // The checkbox is read before the work starts; the worker lambda uses only this copy.
    const bool allowRefused = skipRefusedCheck->isChecked();
    const QString file = m_file;
    const QString folder = workFolder();
    std::unique_ptr<OldDataImport::NewDatabase> built;
    QString error;
    if (!runWork(
            [&](WorkControl& control) {
                // The new database is built from the file in the work folder. Progress is done *
                // 100 / total, so 30 of 120 reports 25; an unknown total of 0 reports 0.
                built =
                    std::make_unique<OldDataImport::NewDatabase>(file, folder, [&control](qint64 done, qint64 total) {
                        control.report(total > 0 ? int(done * 100 / total) : 0);
                    });
                // Only sync() when nothing was refused or refusals may be skipped. Otherwise the
                // build is left unsynced, and the check below tells the user.
                if (built->report().refused.isEmpty() || allowRefused)
                    built->sync();
            },
            error))
        return;
    // A thrown error means the live database was never reached.
    if (!error.isEmpty()) {
        showInfo(QStringLiteral("导入失败，现在的数据库没有任何改动。\n原因：") + error);
        return;
    }
    showReport(built->report().lines());
    // The same condition as at sync(): the unsynced build is given up, and the report already
    // shows the refused rows.
    if (!built->report().refused.isEmpty() && !allowRefused) {
        showInfo(QStringLiteral("有 %1 行记录不能导入（见导入结果），现在的数据库没有任何改动。\n"
                                "要导入其余的记录，请勾选“%2”再导入。")
                     .arg(built->report().refused.size())
                     .arg(skipRefusedCheck->text()));
        return;
    }
    std::optional<LiveDatabase::Replaced> onServerReplaced;
    if (server) {
        // Nothing means the window went while the server work ran.
        onServerReplaced = replaceOnServer(built->path());
        if (!onServerReplaced)
            return;
    }
    // Locally, replace() closes the program's datasets and connection and then calls install with
    // the live database's path.
    const LiveDatabase::Replaced replaced =
        server ? *onServerReplaced : LiveDatabase::replace([&] { return built->install(database); });
    if (!replaced.done) {
        // untouched means the live database was not reached. Otherwise oldDatabaseState says
        // whether the old file came back with a connection.
        if (replaced.untouched) {
            showInfo(QStringLiteral("导入失败，现在的数据库没有任何改动。\n原因：") + replaced.failure);
            return;
        }
        showInfo(QStringLiteral("导入失败，原数据库%1。\n原因：").arg(LiveDatabase::oldDatabaseState(replaced)) +
                 replaced.failure);
        return;
    }
    // The program has no connection now: the window stays for the report, and closing it ends
    // the program.
    m_programEnds = true;
    // setWorking will keep these off from now on, because of m_programEnds; only the close button,
    // now ending the program, stays usable.
    browseButton->setEnabled(false);
    importButton->setEnabled(false);
    skipRefusedCheck->setEnabled(false);
    closeButton->setText(QStringLiteral("退出程序"));
    QString done = QStringLiteral("导入完毕！");
    // On a server, safetyCopy is the name the old database took there. Locally it is a path, shown
    // only when one was made.
    if (server)
        done += QStringLiteral("\n原数据库已在服务器上改名为 %1").arg(replaced.safetyCopy);
    else if (!replaced.safetyCopy.isEmpty())
        done += QStringLiteral("\n原数据库已保存为 %1").arg(QDir::toNativeSeparators(replaced.safetyCopy));
    done += QStringLiteral("\n关闭本窗口后程序将退出；重新启动后请用旧版的操作员和密码登录。");
    showInfo(done);
}

std::optional<LiveDatabase::Replaced> ImportDialog::replaceOnServer(const QString& built)
{
    // The built file goes onto the server as a file backup's rows do in a restore: into a new
    // database beside the live one, which takes the live one's name only once it is complete.
    const Connection& live = dataModule().connection;
    // Restores the built file onto the server the program is connected to, using the program's own
    // server user and password.
    ServerBackup worker(Connection::dataSourceOf(live.connectionString()), built, ServerBackup::RestoreMode,
                        live.serverUser(), live.serverPassword());
    bool ready = false;
    QString error;
    // The window went: nothing is returned, so importDatabase returns without a message.
    if (!runWork([&](WorkControl& control) { ready = worker.run(control); }, error))
        return std::nullopt;
    LiveDatabase::Replaced refused;
    // Each refusal below comes before the live database is replaced, so it is marked as untouched.
    refused.untouched = true;
    if (!ready) {
        // What the work threw wins over the worker's own failure text.
        refused.failure = error.isEmpty() ? worker.failure() : error;
        return refused;
    }
    // Other clerks' windows would go on writing into the replaced database.
    if (const QStringList others = worker.otherOperators(dataModule().connection.engine().sessionId());
        !others.isEmpty()) {
        refused.failure = QStringLiteral("还有其他操作员连接着数据库，请他们退出程序后再导入：\n") + others.join(u'\n');
        return refused;
    }
    // replace() closes the program's connection before the worker installs the new database, and
    // reconnects when the install fails.
    return LiveDatabase::replace(
        [&worker] { return LiveDatabase::installedBy(worker, [&worker] { return worker.keptDatabase(); }); });
}

bool ImportDialog::runWork(const std::function<void(WorkControl&)>& work, QString& error)
{
    // Disables the close button too, so reject() ignores Esc until the work ends.
    setWorking(true);
    const bool stays = LongWork::run(
        this,
        [&work, &error](WorkControl& control) {
            // Exceptions are caught on the worker thread and turned into text: a DatabaseError's
            // message, or a std::exception's what() read as local 8-bit.
            try {
                work(control);
            } catch (const DatabaseError& failure) {
                error = failure.message();
            } catch (const std::exception& failure) {
                error = QString::fromLocal8Bit(failure.what());
            }
        },
        [this](int percent) { workProgress->setValue(percent); });
    // When the window went, its widgets are left alone.
    if (stays)
        setWorking(false);
    return stays;
}

void ImportDialog::setWorking(bool working)
{
    // The progress bar starts from 0 on each run. Once m_programEnds is set, only the close button
    // is turned back on.
    workProgress->setValue(0);
    workProgress->setVisible(working);
    browseButton->setEnabled(!working && !m_programEnds);
    importButton->setEnabled(!working && m_source != Source::None && !m_programEnds);
    closeButton->setEnabled(!working);
    skipRefusedCheck->setEnabled(!working && !m_programEnds);
}

void ImportDialog::showReport(const QStringList& lines)
{
    reportMemo->setPlainText(lines.join(u'\n'));
}

void ImportDialog::reject()
{
    // The close button is off while work runs, so Esc and window closing are ignored then.
    if (closeButton->isEnabled())
        QDialog::reject();
}

void ImportDialog::done(int result)
{
    // The base class closes the window first. After an old database was installed, the program is
    // then asked to end.
    QDialog::done(result);
    if (m_programEnds) {
        emit programEndRequested();
        QCoreApplication::quit(); // does nothing when no event loop runs (tests)
    }
}
