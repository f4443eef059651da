#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Every window of the program remembers where it was and how big: when one is hidden its
// place is written to a settings file (windows.ini in the data folder, UTF-8, a group per
// window class), and when one of that class is shown again it goes back there, provided the
// place is still on a screen. A window of fixed size keeps only its position; the main window
// also whether it was maximised. Qt's own message boxes and file and print dialogs place
// themselves.
class WindowPlaces : public QObject {
    Q_OBJECT
public:
    // Watches every window of the application while it lives.
    explicit WindowPlaces(const QString& settingsFile);
    ~WindowPlaces() override;

    // Whether the window's place is kept; the group it is kept under is its class name.
    static bool remembers(const QWidget* window);

    void restore(QWidget* window) const;
    void save(const QWidget* window) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_file;
};
