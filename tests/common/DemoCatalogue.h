#pragma once

#include "common/DemoPeople.h"

#include <QList>
#include <QString>
#include <utility>

// The fixed parts of the demonstration office: its beds, the company's department tree, what
// the residents do and for which units, and the office's events and contacts.
namespace DemoCatalogue {

struct Bed {
    QString number; // "A101-1": building, floor, room, place
    QChar building;
    DemoPeople::Sex sex; // of those who live in its room
    int deposit;
    int rent;
    QList<int> charges; // 水费, 电费, 网费, 管理费 a month
    QString note;
    qint64 id = 0;
    bool occupied = false;
};
// Building A and C for the workers (men and women), B for the staff.
QList<Bed> beds();

// A department of the tree, under the one named as its parent (none at the top).
struct Department {
    QString name;
    QString parent;
    qint64 id = 0;
    int level = 1;
};
QList<Department> departments();

// What people of one department do (a position as often as it is listed).
struct Role {
    QString department;
    QList<QString> positions;
};
// The roles of the workers or of the staff, each with how many of them have it.
const QList<std::pair<Role, int>>& roles(bool staff);

// The unit that employs the office's main workforce, a unit drawn for a worker or one of the
// staff, and the prefix of a unit's staff numbers.
QString mainUnit();
QString unit(DemoPeople::Draw& draw, bool staff);
QString staffPrefix(const QString& unit);
// Units that hire out labour: their people are classed 计.
bool hiresOutLabour(const QString& unit);
// The schooling of a worker or of one of the staff.
QString education(DemoPeople::Draw& draw, bool staff);

struct Event {
    int daysAgo;
    QString title, content, handling;
};
QList<Event> events();

struct Contact {
    int daysAgo;
    QString name, person, phone, address, note;
};
QList<Contact> contacts();

} // namespace DemoCatalogue
