#pragma once

#include "importer/ListImport.h"
#include "importer/OldDataImport.h"
#include "maintenance/LiveDatabase.h"
#include "support/LongWork.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

// 导入数据: records of elsewhere brought into the program. A list of beds or residents (.csv,
// .xlsx) is checked record by record and shown before anything is written, then added to the
// records in one transaction; an old installation's database (.mdb) or its backup (.jbk) is shown
// table by table, then replaces the whole database through the restore's own step, the replaced
// one kept as a dated safety copy (on a server, under a dated name there, once no other clerk is
// connected), and the program ends to be started on it. The report of what
// was read, written and refused stays in the window to be read and copied.
class ImportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ImportDialog(QWidget* parent = nullptr);
    ~ImportDialog() override;

    void chooseFile();
    void importFile();

    // Esc or the close button do nothing while the work runs.
    void reject() override;
    // After an old database was put in place, closing the window ends the program.
    void done(int result) override;

signals:
    // An old database has replaced the program's: the program ends, to be started on it anew.
    void programEndRequested();

private:
    enum class Source { None, List, Database };

    // Reads the chosen file without writing anything and shows what an import would do.
    void preview(const QString& file);
    void importList();
    void importDatabase();
    // On a server: the built database put in the live one's place; none when the window went
    // meanwhile.
    std::optional<LiveDatabase::Replaced> replaceOnServer(const QString& built);
    // Runs the work off the user-interface thread with the progress bar shown; false when the
    // window went meanwhile. What the work threw is in `error`.
    bool runWork(const std::function<void(WorkControl&)>& work, QString& error);
    void setWorking(bool working);
    void clearPreview();
    void showReport(const QStringList& lines);

    Source m_source = Source::None;
    QString m_file;
    ListImport::Outcome m_listPreview;
    bool m_programEnds = false;

    QLineEdit* fileEdit;
    QPushButton* browseButton;
    QLabel* summaryLabel;
    QTableWidget* previewGrid;
    QCheckBox* skipRefusedCheck;
    QProgressBar* workProgress;
    QPlainTextEdit* reportMemo;
    QPushButton* importButton;
    QPushButton* closeButton;
};
