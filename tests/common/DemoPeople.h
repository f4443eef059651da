#pragma once

#include "support/IdentityNumbers.h"

#include <QDate>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <utility>

// Draws for the demonstration office: a seeded generator, so that the same seed gives the same
// draws in the same order, and the people it makes up (names, identity numbers, telephones).
namespace DemoPeople {

class Draw {
public:
    explicit Draw(quint32 seed) : m_random(seed) {}

    // A whole number from low to high, both included.
    int between(int low, int high) { return low + int(m_random.bounded(quint32(high - low + 1))); }
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <class T> const T& pick(const QList<T>& items) { return items[between(0, int(items.size()) - 1)]; }
    // One of the items, each as likely as its weight.
    template <class T> const T& weighted(const QList<std::pair<T, int>>& items)
    {
        int total = 0;
        for (const auto& item : items)
            total += item.second;
        int left = between(1, total);
        for (const auto& item : items) {
            left -= item.second;
            if (left <= 0)
                return item.first;
        }
        return items.last().first;
    }
    QString digits(int count);

private:
    QRandomGenerator m_random;
};

enum class Sex { Male, Female };

// A family name by how common it is, and a given name of one or two characters.
QString personName(Draw& draw, Sex sex);

// The county-level regions of the table, each with the place name a check-in shows for it.
struct Region {
    QString code;
    QString name;
};
// Counties of the provinces that most residents come from, each province as often as its weight;
// the table is the installation's region file.
QList<std::pair<QList<Region>, int>> homeRegions(const RegionEntries& table);

// An 18-character identity number of the region, birth day and sex, with its check character.
QString identityNumber(Draw& draw, const QString& regionCode, const QDate& birth, Sex sex);

// A mobile telephone number and a salary card number.
QString mobileNumber(Draw& draw);
QString cardNumber(Draw& draw);

} // namespace DemoPeople
