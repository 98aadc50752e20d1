#pragma once

#include <QRandomGenerator>
#include <QString>

namespace maintenance {

// Plausible names, addresses and numbers for a made-up estate. Every value
// comes from the generator handed in, so one seed always gives the same
// estate. The identity card and telephone numbers have the right shape but
// belong to nobody.
class DemoNames {
public:
    explicit DemoNames(QRandomGenerator &random) : m_random(random) {}

    // The i-th area name; after the list runs out the names come again as a
    // later phase of the same estate ("翠湖花园二期").
    static QString areaName(int index);
    QString areaAddress();

    QString personName();
    QString sex();              // "男" or "女"
    // Eighteen characters with a valid check character, born between 1950 and 2000.
    QString identityNumber();
    QString mobileNumber();
    QString phoneNumber();
    QString employer();
    QString trade();

private:
    int pick(int count) { return int(m_random.bounded(count)); }

    QRandomGenerator &m_random;
};

}  // namespace maintenance
