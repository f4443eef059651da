#pragma once

#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;

// 系统设置: the office's settings in one dialog (the organisation's name on the papers, the
// server name of the status bar, the settlement day, the custom charges' captions, where
// automatic backups go and how many are kept). 保存 checks every value, writes the settings files
// all or nothing, and reads them again into the shared values.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget* parent = nullptr);

    void prepareForShow();
    void save();
    void chooseBackupFolder();

private:
    QLineEdit* officeNameEdit = nullptr;
    QLineEdit* serverNameEdit = nullptr;
    QLineEdit* databaseUrlEdit = nullptr;
    QLineEdit* settlementDayEdit = nullptr;
    QList<QLineEdit*> chargeCaptionEdits; // the four custom charges' captions
    QLineEdit* backupFolderEdit = nullptr;
    QLineEdit* backupsKeptEdit = nullptr;
    QPushButton* browseButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
