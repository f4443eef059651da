#pragma once

#include "support/DatabaseInstall.h"
#include "support/SharedValues.h"

#include <QDialog>
#include <functional>

class BackupAnimation;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

// The maintenance dialog: one small window for the change of password (function code 40),
// the backup (42) and the restore (43) of the database; the restore offers the automatic
// backups, newest first, besides a file of the user's choice. The current function code when it
// opens picks the page it shows; the previous code is current again when it goes.
class MaintenanceDialog : public QDialog {
    Q_OBJECT
public:
    explicit MaintenanceDialog(QWidget* parent = nullptr);
    ~MaintenanceDialog() override;

    void prepareForShow();
    void confirm();
    // Each returns false when the dialog was destroyed while the work ran: the caller must not
    // touch it then.
    bool backUp();
    // Restores the automatic backup picked in the list, else a file the user chooses.
    bool restore();
    // Restores a file the user chooses, whether or not a backup is picked in the list.
    bool restoreFromChosenFile();
    void toggleAnimation();

    // Esc or the close button do nothing while a backup or restore runs.
    void reject() override;

signals:
    // A restore has put a new database in place: the program ends, to be started on it anew.
    void programEndRequested();

private:
    void changePassword();
    void fillOperators();
    void fillAutomaticBackups();
    void layOutRestorePage();
    void setWorking(bool working);
    bool restoreFile(const QString& chosen, const QString& question);
    // On a database server: the server's archive or a file backup restored into a new database
    // that then takes the live one's place.
    bool restoreOnServer(const QString& chosen);
    // The worker's preparation of a restore, with the progress bar; false when the dialog went
    // meanwhile. `ready` is false when the file cannot be restored, which has been told.
    template <class Worker> bool prepareRestore(Worker& worker, bool& ready);
    // The live database replaced by the prepared one (LiveDatabase::replace): the clerk is told
    // `doneMessage` of where the old one stays, the restore of `chosen` is recorded in the new
    // one and the program ends; a failure is told with the state of the old database.
    void switchToRestored(const QString& chosen, const std::function<DatabaseInstall::Outcome()>& install,
                          const std::function<QString(const QString& kept)>& doneMessage);
    QString serverAddress() const;

    RestoreFunctionCodeOnExit m_restoreCode;
    FunctionCode m_code;

    QStackedWidget* taskPages;
    QComboBox* operatorCombo;
    QLineEdit* oldPasswordEdit;
    QLineEdit* newPasswordEdit;
    QLineEdit* confirmPasswordEdit;
    QLineEdit* backupOperatorEdit;
    QLineEdit* currentMonthEdit;
    QLineEdit* backupTimeEdit;
    QLabel* backupNoteLabel;
    QLabel* restoreNoteLabel;
    QLabel* automaticBackupsLabel;
    QTreeWidget* automaticBackupsGrid;
    QPushButton* chooseFileButton;
    BackupAnimation* backupAnimation;
    QProgressBar* workProgress;
    QPushButton* okButton;
    QPushButton* cancelButton;
};
