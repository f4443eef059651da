#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class Connection;
class Dataset;

// Keeps the shown lists of a connection up to date with other clerks' writes: it asks the
// engine a few times a second for the tables written meanwhile (a server names them; a file
// never does, so on a file nothing happens) and reads again the shown datasets whose
// statements read those tables. A dataset with a record being edited or inserted waits until
// it is saved or cancelled, so that nothing typed is lost; nothing is read again while the
// gate says no (a dialog is open over a window whose handler is still running).
class OtherWritesWatch : public QObject {
    Q_OBJECT
public:
    explicit OtherWritesWatch(Connection& connection, QObject* parent = nullptr);

    void setGate(std::function<bool()> mayRefreshNow) { m_mayRefreshNow = std::move(mayRefreshNow); }
    void start(int intervalMs = 300) { m_timer.start(intervalMs); }
    void stop() { m_timer.stop(); }
    // Asks the engine and refreshes what is due (the timer calls it; tests may too).
    void check();

private:
    Connection& m_connection;
    QTimer m_timer;
    std::function<bool()> m_mayRefreshNow;
    QList<QPointer<Dataset>> m_due; // read tables others wrote, not read again yet
};
