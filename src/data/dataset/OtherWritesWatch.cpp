#include "data/dataset/OtherWritesWatch.h"

#include "data/connection/Connection.h"
#include "data/dataset/Dataset.h"
#include "data/engine/DatabaseError.h"

OtherWritesWatch::OtherWritesWatch(Connection& connection, QObject* parent) : QObject(parent), m_connection(connection)
{
    connect(&m_timer, &QTimer::timeout, this, &OtherWritesWatch::check);
}

void OtherWritesWatch::check()
{
    if (!m_connection.connected()) {
        m_due.clear();
        return;
    }
    const QStringList tables = m_connection.engine().takeChangedTables();
    // A list whose opening the lost connection cut off is opened once the connection is back.
    if (!m_connection.engine().connectionLost() && (!m_mayRefreshNow || m_mayRefreshNow())) {
        for (Dataset* dataset : m_connection.datasets()) {
            if (dataset->active() || !dataset->reopenWanted() || !dataset->shown())
                continue;
            try {
                dataset->open();
            } catch (const DatabaseError&) {
                // Still out of reach, or refused now: the clerk asks again.
            }
        }
    }
    for (Dataset* dataset : m_connection.datasets()) {
        if (!dataset->active() || !dataset->shown() || m_due.contains(dataset))
            continue;
        for (const QString& table : tables)
            if (dataset->readsTable(table)) {
                m_due << dataset;
                break;
            }
    }
    if (m_due.isEmpty() || (m_mayRefreshNow && !m_mayRefreshNow()))
        return;
    const QList<QPointer<Dataset>> due = std::exchange(m_due, {});
    for (const QPointer<Dataset>& dataset : due) {
        if (!dataset || !dataset->active())
            continue;
        if (dataset->isEditing())
            m_due << dataset; // once the record is saved or cancelled
        else
            dataset->refreshRows();
    }
}
