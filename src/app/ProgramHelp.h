#pragma once

#include <QObject>
#include <QString>

class QWidget;
class HelpWindow;

// F1 in any window of the program, and the "帮助" function: the user manual opens at the page
// of what the operator is doing, in a help window over the window where F1 was pressed. A
// function window is modal and blocks every other window; a help window that belongs to it is
// not blocked, so it is usable while the function window is open, and goes with it.
class ProgramHelp : public QObject {
    Q_OBJECT
public:
    // Looks for the manual beside the program in `programFolder` (DataFolder::manualFolder).
    explicit ProgramHelp(const QString& programFolder);
    ~ProgramHelp() override;

    void setProgramFolder(const QString& folder) { m_programFolder = folder; }

    // Opens the page in the help window of `from`'s window (a new one when it has none). When
    // the manual is not there, a message names the folders looked in; returns null then.
    HelpWindow* open(QWidget* from, const QString& page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_programFolder;
};
