#pragma once

#include "data/connection/Connection.h"
#include "premises/BatchBeds.h"

#include <QDialog>
#include <optional>

class BitButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The batch bed creation dialog: a list of bed numbers and one set of charges become one bed
// per number. A single instance serves the whole run, so what was typed stays for the next use.
class BatchBedsDialog : public QDialog {
    Q_OBJECT
public:
    // The one instance, created on first use and freed when the application object goes.
    static BatchBedsDialog& instance();

    void prepareForShow();
    void addBeds();

protected:
    void showEvent(QShowEvent* event) override;

private:
    explicit BatchBedsDialog(QWidget* parent = nullptr);
    QLineEdit* addChargeBox(const QString& name, int x, int y);
    // The batch written on a worker with progress; nothing when the dialog went away meanwhile.
    std::optional<BatchOutcome> createAside(const ConnectionTarget& database, const QStringList& numbers,
                                            const BedCharges& charges);

    QLabel* bedNumbersLabel;
    QPlainTextEdit* bedNumbersMemo;
    QLineEdit* depositEdit;
    QLineEdit* rentEdit;
    QLabel* charge1Label;
    QLabel* charge2Label;
    QLabel* charge3Label;
    QLabel* charge4Label;
    QLineEdit* charge1Edit;
    QLineEdit* charge2Edit;
    QLineEdit* charge3Edit;
    QLineEdit* charge4Edit;
    QLineEdit* descriptionEdit;
    BitButton* okButton;
    QLabel* hintLabel;
};
