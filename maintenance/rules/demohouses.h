#pragma once

#include <QDate>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace maintenance {

// The shape of one made-up residential area: buildings of equal height with
// two units and two houses on every floor, the last building filled only as
// far as the area's number of houses goes.
struct DemoArea {
    QString code;
    QString name;
    QString address;
    int houses = 0;
    int floors = 6;
    int buildings = 1;

    static constexpr int kUnits = 2;
    static constexpr int kHousesPerFloor = 2;

    QString structure() const;     // "砖混结构" for low buildings, else framed or shear-wall
    // The values of T_XQinfo in the order of DemoArea::columns().
    QVariantList values() const;
    static QStringList columns();
};

// One made-up house with its owner and resident, as the payable fees need it.
struct DemoHouse {
    QString area;
    QString building;      // "3幢"
    QString room;          // "2-0501": unit, floor, number on the floor
    QString owner;         // empty for an unsold house
    double buildArea = 0;
    double residents = 0;  // F_ZHnum: 0 unless somebody lives there

    // The values of T_FCinfo in the order of DemoHouse::columns(); the
    // remaining ones (status, contract, resident ...) are drawn here.
    QVariantList values() const { return m_values; }
    static QStringList columns();

    // Draws the houses of an area, in building, unit, floor and room order.
    static QList<DemoHouse> draw(const DemoArea &area, QRandomGenerator &random);

private:
    QVariantList m_values;
};

// Draws the shape of an area: its height and the buildings its houses need.
DemoArea drawArea(int index, int houses, QRandomGenerator &random);

}  // namespace maintenance
