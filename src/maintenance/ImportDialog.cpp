#include "maintenance/ImportDialog.h"

#include "controls/AppFont.h"
#include "controls/Guarded.h"
#include "controls/WindowHelpers.h"
#include "data/DataModule.h"
#include "importer/ListReader.h"
#include "maintenance/ImportPreview.h"
#include "maintenance/LiveDatabase.h"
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

template <class Control> Control* named(Control* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

const QString kFilter = QStringLiteral("旧数据库 (*.mdb);;备份 (*.jbk *.Jbk);;列表 (*.csv *.txt *.xlsx);;所有文件 (*)");
const int kSampleRecords = 50;

// The program's database file, as its connection names it.
QString databaseFile()
{
    return QFileInfo(Connection::dataSourceOf(dataModule().connection.connectionString())).absoluteFilePath();
}

// A list checked or added through a connection of its own to the program's database: the work
// runs off the user-interface thread, which keeps the program's connection.
ListImport::Outcome listIntoDatabase(const QString& file, const QString& connectionString,
                                     const ListImport::Options& options, WorkControl& control)
{
    Connection connection;
    connection.setConnectionString(connectionString);
    connection.connect();
    const std::unique_ptr<ListReader> reader = ListImport::openList(file);
    return ListImport::intoDatabase(connection, *reader, options,
                                    [&control](double fractionRead) { control.report(int(fractionRead * 100)); });
}

// The list import's options with the custom charges' captions of the settings, read on the
// user-interface thread before the work starts.
ListImport::Options listOptions()
{
    ListImport::Options options;
    for (int i = 1; i <= 4; ++i)
        options.chargeCaptions << Shared().fieldCaption(i);
    return options;
}

// Beds and residents the program's database holds now.
QString heldRecords()
{
    Connection& connection = dataModule().connection;
    const qint64 beds =
        connection.firstValue(QStringLiteral("SELECT count(*) FROM baseinfo WHERE flag = ?1"), {toInt(FlagKind::Bed)})
            .toLongLong();
    const qint64 residents = connection.firstValue(QStringLiteral("SELECT count(*) FROM client_into")).toLongLong();
    if (beds == 0 && residents == 0)
        return {};
    return QStringLiteral("现在的数据库已有 %1 个铺位、%2 条入住记录。").arg(beds).arg(residents);
}

} // namespace

ImportDialog::ImportDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("导入数据"));
    setFont(programFont());

    edtFile = named(new QLineEdit(this), "edtFile");
    edtFile->setReadOnly(true);
    edtFile->setPlaceholderText(QStringLiteral("旧版的 ss.mdb、它的 .jbk 备份，或铺位、住户名单（.csv、.xlsx）"));
    btnBrowse = named(new QPushButton(QStringLiteral("浏览…"), this), "btnBrowse");
    btnBrowse->setAutoDefault(false);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(captionLabel(QStringLiteral("文件："), this, edtFile));
    fileRow->addWidget(edtFile, 1);
    fileRow->addWidget(btnBrowse);

    lblSummary = named(new QLabel(QStringLiteral("请选择要导入的文件。"), this), "lblSummary");
    lblSummary->setWordWrap(true);
    gridPreview = named(new QTableWidget(this), "gridPreview");
    gridPreview->verticalHeader()->hide();
    gridPreview->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridPreview->setMinimumSize(720, 240);

    chkAllowRefused = named(new QCheckBox(QStringLiteral("跳过有问题的记录，导入其余记录"), this), "chkAllowRefused");
    ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
    txtReport = named(new QPlainTextEdit(this), "txtReport");
    txtReport->setReadOnly(true);
    txtReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtReport->setPlaceholderText(QStringLiteral("导入的结果显示在这里，可以复制。"));
    txtReport->setMinimumHeight(120);

    btnImport = named(new QPushButton(QStringLiteral("导入"), this), "btnImport");
    btnImport->setAutoDefault(false);
    btnImport->setEnabled(false);
    btnClose = named(new QPushButton(QStringLiteral("关闭"), this), "btnClose");
    btnClose->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkAllowRefused);
    buttons->addStretch(1);
    buttons->addWidget(btnImport);
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(lblSummary);
    layout->addWidget(gridPreview, 2);
    layout->addWidget(ProgressBar1);
    auto* lblReport = named(new QLabel(QStringLiteral("导入结果："), this), "lblReport");
    lblReport->setBuddy(txtReport);
    layout->addWidget(lblReport);
    layout->addWidget(txtReport, 1);
    layout->addLayout(buttons);

    connect(btnBrowse, &QPushButton::clicked, this, guarded([this] { btnBrowseClick(); }));
    connect(btnImport, &QPushButton::clicked, this, guarded([this] { btnImportClick(); }));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

ImportDialog::~ImportDialog() = default;

void ImportDialog::btnBrowseClick()
{
    const QString start = m_file.isEmpty() ? Shared().applicationFolder : QFileInfo(m_file).absolutePath();
    const QString chosen = fileDialogs().openFileName(QStringLiteral("导入数据"), start, kFilter);
    if (!chosen.isEmpty())
        preview(chosen);
}

void ImportDialog::clearPreview()
{
    m_source = Source::None;
    m_file.clear();
    m_listPreview = {};
    edtFile->clear();
    lblSummary->setText(QStringLiteral("请选择要导入的文件。"));
    gridPreview->clear();
    gridPreview->setRowCount(0);
    gridPreview->setColumnCount(0);
    txtReport->clear();
    btnImport->setEnabled(false);
}

void ImportDialog::preview(const QString& file)
{
    clearPreview();
    const bool list = ListImport::isListFile(file);
    const QString connectionString = dataModule().connection.connectionString();
    const QString folder = QFileInfo(databaseFile()).absolutePath();
    ListImport::Options options = listOptions();
    options.dryRun = true;
    options.sampleRecords = kSampleRecords;
    ListImport::Outcome listOutcome;
    OldDataImport::Contents contents;
    QString error;
    const bool stays = runWork(
        [&](WorkControl& control) {
            if (list)
                listOutcome = listIntoDatabase(file, connectionString, options, control);
            else
                contents = OldDataImport::contentsOf(file, folder);
        },
        error);
    if (!stays)
        return;
    if (!error.isEmpty()) {
        showInfo(QStringLiteral("不能导入所选的文件 %1。\n原因：%2").arg(QDir::toNativeSeparators(file), error));
        return;
    }
    m_file = file;
    edtFile->setText(QDir::toNativeSeparators(file));
    if (list) {
        m_source = Source::List;
        m_listPreview = std::move(listOutcome);
        lblSummary->setText(ImportPreview::listSummary(m_listPreview));
        ImportPreview::showList(gridPreview, m_listPreview);
    } else {
        m_source = Source::Database;
        lblSummary->setText(ImportPreview::databaseSummary(contents));
        ImportPreview::showDatabase(gridPreview, contents);
    }
    btnImport->setEnabled(true);
}

void ImportDialog::btnImportClick()
{
    switch (m_source) {
    case Source::List: importList(); break;
    case Source::Database: importDatabase(); break;
    case Source::None: break;
    }
}

void ImportDialog::importList()
{
    const ImportPreview::ListCounts counts = ImportPreview::countsOf(m_listPreview);
    const bool allowRefused = chkAllowRefused->isChecked();
    if (counts.refused > 0 && !allowRefused) {
        showInfo(QStringLiteral("名单中有 %1 条记录有问题（表中红字的行），没有写入任何记录。\n"
                                "改正名单后重新选择它；或者勾选“%2”，只导入没有问题的记录。")
                     .arg(counts.refused)
                     .arg(chkAllowRefused->text()));
        return;
    }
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
    const QString file = m_file;
    const QString connectionString = dataModule().connection.connectionString();
    ListImport::Options options = listOptions();
    options.allowRefused = allowRefused;
    if (!runWork([&](WorkControl& control) { outcome = listIntoDatabase(file, connectionString, options, control); },
                 error))
        return;
    if (!error.isEmpty()) {
        showInfo(QStringLiteral("导入失败，没有写入任何记录。\n原因：") + error);
        return;
    }
    showReport(outcome.report.lines());
    if (!outcome.written) {
        showInfo(QStringLiteral("名单中有记录有问题，没有写入任何记录；详情见导入结果。"));
        return;
    }
    // The rows came through another connection: the program's query objects read them again.
    dataModule().reopenSharedDatasets();
    btnImport->setEnabled(false); // the same list again would only be refused as already there
    showInfo(QStringLiteral("导入完毕！写入 %1 条%2记录。")
                 .arg(ImportPreview::countsOf(outcome).acceptable)
                 .arg(ImportPreview::kindName(outcome.kind)));
}

void ImportDialog::importDatabase()
{
    const QString database = databaseFile();
    const QString held = heldRecords();
    QString question = held.isEmpty() ? QString() : held + u'\n';
    question += QStringLiteral("导入会用 %1 中的记录替换现在的整个数据库（铺位、住户、退房、操作员和操作日志）；"
                               "现在的数据库保留为安全副本 %2（在 %3 中）。\n"
                               "导入后程序会退出，重新启动后请用旧版的操作员和密码登录。\n确定要导入吗？")
                    .arg(QFileInfo(m_file).fileName(), QStringLiteral("ss-before-restore-日期-时间.mdb"),
                         QDir::toNativeSeparators(QFileInfo(database).absolutePath()));
    if (!askYesNo(question))
        return;

    const bool allowRefused = chkAllowRefused->isChecked();
    const QString file = m_file;
    const QString folder = QFileInfo(database).absolutePath();
    std::unique_ptr<OldDataImport::NewDatabase> built;
    QString error;
    if (!runWork(
            [&](WorkControl& control) {
                built =
                    std::make_unique<OldDataImport::NewDatabase>(file, folder, [&control](qint64 done, qint64 total) {
                        control.report(total > 0 ? int(done * 100 / total) : 0);
                    });
                if (built->report().refused.isEmpty() || allowRefused)
                    built->sync();
            },
            error))
        return;
    if (!error.isEmpty()) {
        showInfo(QStringLiteral("导入失败，现在的数据库没有任何改动。\n原因：") + error);
        return;
    }
    showReport(built->report().lines());
    if (!built->report().refused.isEmpty() && !allowRefused) {
        showInfo(QStringLiteral("有 %1 行记录不能导入（见导入结果），现在的数据库没有任何改动。\n"
                                "要导入其余的记录，请勾选“%2”再导入。")
                     .arg(built->report().refused.size())
                     .arg(chkAllowRefused->text()));
        return;
    }
    const LiveDatabase::Replaced replaced = LiveDatabase::replace([&] { return built->install(database); });
    if (!replaced.done) {
        showInfo(QStringLiteral("导入失败，原数据库%1。\n原因：").arg(LiveDatabase::oldDatabaseState(replaced)) +
                 replaced.failure);
        return;
    }
    // The program has no connection now: the window stays for the report, and closing it ends
    // the program.
    m_programEnds = true;
    btnBrowse->setEnabled(false);
    btnImport->setEnabled(false);
    chkAllowRefused->setEnabled(false);
    btnClose->setText(QStringLiteral("退出程序"));
    QString done = QStringLiteral("导入完毕！");
    if (!replaced.safetyCopy.isEmpty())
        done += QStringLiteral("\n原数据库已保存为 %1").arg(QDir::toNativeSeparators(replaced.safetyCopy));
    done += QStringLiteral("\n关闭本窗口后程序将退出；重新启动后请用旧版的操作员和密码登录。");
    showInfo(done);
}

bool ImportDialog::runWork(const std::function<void(WorkControl&)>& work, QString& error)
{
    setWorking(true);
    const bool stays = LongWork::run(
        this,
        [&work, &error](WorkControl& control) {
            try {
                work(control);
            } catch (const DatabaseError& failure) {
                error = failure.message();
            } catch (const std::exception& failure) {
                error = QString::fromLocal8Bit(failure.what());
            }
        },
        [this](int percent) { ProgressBar1->setValue(percent); });
    if (stays)
        setWorking(false);
    return stays;
}

void ImportDialog::setWorking(bool working)
{
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(working);
    btnBrowse->setEnabled(!working && !m_programEnds);
    btnImport->setEnabled(!working && m_source != Source::None && !m_programEnds);
    btnClose->setEnabled(!working);
    chkAllowRefused->setEnabled(!working && !m_programEnds);
}

void ImportDialog::showReport(const QStringList& lines)
{
    txtReport->setPlainText(lines.join(u'\n'));
}

void ImportDialog::reject()
{
    if (btnClose->isEnabled())
        QDialog::reject();
}

void ImportDialog::done(int result)
{
    QDialog::done(result);
    if (m_programEnds) {
        emit programEndRequested();
        QCoreApplication::quit(); // does nothing when no event loop runs (tests)
    }
}
