/*
 * Turns a requested number of houses into rows for the area table and the house table. drawArea
 * fixes an area's height and building count. DemoHouse::draw then walks buildings, units, floors
 * and door numbers in that order, drawing a type, a size, a sale status and the people of each
 * house until the count is reached. Every random value comes from the one generator passed in, in
 * a fixed order, so reordering any draw changes the estate a given seed yields. Each house keeps
 * its whole row in m_values, position by position with DemoHouse::columns().
 */
#include "maintenance/rules/demohouses.h"

#include "estate/rules/emptydate.h"
#include "estate/rules/housestatus.h"
#include "maintenance/rules/demonames.h"

#include <cmath>

namespace maintenance {

namespace {

// A flat layout and its range of building areas; draw picks from smallest up to, but never
// reaching, largest.
struct HouseType {
    const char16_t *name;
    int smallest;    // building area in square metres
    int largest;
};

// Exactly six entries; draw picks with random.bounded(6), so changing the count means changing
// that bound too.
const HouseType kHouseTypes[] = {
    {u"一室一厅", 42, 60},  {u"两室一厅", 62, 85},   {u"两室两厅", 78, 98},
    {u"三室一厅", 92, 115}, {u"三室两厅", 108, 142}, {u"四室两厅", 138, 180},
};

// The third entry repeats the second, so with random.bounded(7) that orientation comes up two
// times in seven; the 7 in draw must follow the list length.
const char16_t *const kOrientations[] = {u"南北", u"朝南", u"朝南", u"东南", u"西南", u"朝东", u"朝西"};

// Rounds to one decimal place, e.g. 66.534 becomes 66.5, so an area derived by multiplication
// keeps one decimal.
double oneDecimal(double value)
{
    return std::round(value * 10) / 10;
}

QString text(const char16_t *value)
{
    return QString::fromUtf16(value);
}

}  // namespace

// Chooses by floor count: up to seven floors gives the first string, eight to twelve the second,
// more the third; of the heights drawArea uses, 6 and 7 take the first, 11 the second, 18 and 26
// the third.
QString DemoArea::structure() const
{
    if (floors <= 7)
        return QStringLiteral("砖混结构");
    return floors <= 12 ? QStringLiteral("框架结构") : QStringLiteral("剪力墙结构");
}

QStringList DemoArea::columns()
{
    return {QStringLiteral("F_code"),     QStringLiteral("F_name"),     QStringLiteral("F_address"),
            QStringLiteral("F_LDamount"), QStringLiteral("F_DYamount"), QStringLiteral("F_FJamount"),
            QStringLiteral("F_LCjiegou"), QStringLiteral("F_mem1"),     QStringLiteral("F_mem2")};
}

// Buildings go out as a double, units as buildings times kUnits, then the house count, the
// structure, a one-line layout description and an empty last column; 13 buildings give 26 units.
QVariantList DemoArea::values() const
{
    const QString description = QStringLiteral("共%1幢，每幢%2层，每幢%3个单元").arg(buildings).arg(floors).arg(kUnits);
    return {code,           name, address, double(buildings), buildings * kUnits, houses,
            structure(), description, QString()};
}

DemoArea drawArea(int index, int houses, QRandomGenerator &random)
{
    // Five heights; random.bounded(5) must match the list length.
    static const int heights[] = {6, 7, 11, 18, 26};
    DemoNames names(random);
    DemoArea area;
    // Codes are 1-based and padded to three digits: index 0 gives "001", index 41 gives "042".
    area.code = QString::number(index + 1).rightJustified(3, QLatin1Char('0'));
    area.name = DemoNames::areaName(index);
    area.address = names.areaAddress();
    area.houses = houses;
    area.floors = heights[random.bounded(5)];
    // Houses per building are floors × units × houses per floor, so six floors give 24; rounded-up
    // division then gives the buildings, 300 houses needing 13 with 12 in the last. With zero
    // houses the max still keeps one building.
    const int perBuilding = area.floors * DemoArea::kUnits * DemoArea::kHousesPerFloor;
    area.buildings = std::max(1, (houses + perBuilding - 1) / perBuilding);
    return area;
}

QStringList DemoHouse::columns()
{
    return {QStringLiteral("F_XQname"),    QStringLiteral("F_LDcode"),    QStringLiteral("F_DYcode"),
            QStringLiteral("F_code"),      QStringLiteral("F_FXtype"),    QStringLiteral("F_LouCeng"),
            QStringLiteral("F_chaoXiang"), QStringLiteral("F_buildArea"), QStringLiteral("F_useArea"),
            QStringLiteral("F_chanquan"),  QStringLiteral("F_curStatus"), QStringLiteral("F_FZname"),
            QStringLiteral("F_FZsex"),     QStringLiteral("F_SFZcode"),   QStringLiteral("F_FZunit"),
            QStringLiteral("F_FZphone"),   QStringLiteral("F_handphone"), QStringLiteral("F_HTcode"),
            QStringLiteral("F_HTprice"),   QStringLiteral("F_HTdate"),    QStringLiteral("F_HTtype"),
            QStringLiteral("F_ZHname"),    QStringLiteral("F_ZHphone"),   QStringLiteral("F_ZHhandphone"),
            QStringLiteral("F_RZdate"),    QStringLiteral("F_ZHSFZcode"), QStringLiteral("F_ZHwork"),
            QStringLiteral("F_ZHnum")};
}

// The early return in the innermost loop stops at area.houses, leaving the last building
// part-filled.
QList<DemoHouse> DemoHouse::draw(const DemoArea &area, QRandomGenerator &random)
{
    DemoNames names(random);
    QList<DemoHouse> houses;
    houses.reserve(area.houses);
    // Counts contracts within this call only, so each area's contract codes start again at 00001.
    int contract = 0;
    for (int b = 1; b <= area.buildings; ++b) {
        for (int unit = 1; unit <= DemoArea::kUnits; ++unit) {
            for (int floor = 1; floor <= area.floors; ++floor) {
                for (int n = 1; n <= DemoArea::kHousesPerFloor; ++n) {
                    if (houses.size() == area.houses)
                        return houses;
                    DemoHouse h;
                    h.area = area.name;
                    h.building = QStringLiteral("%1幢").arg(b);
                    h.room = QStringLiteral("%1-%2%3").arg(unit).arg(floor, 2, 10, QLatin1Char('0')).arg(n, 2, 10,
                                                                                                 QLatin1Char('0'));
                    const HouseType &type = kHouseTypes[random.bounded(6)];
                    // Draws whole tenths between the type's bounds: for the 62 to 85 type,
                    // bounded(230) gives 0 to 229, so the area runs from 62.0 to 84.9.
                    h.buildArea = oneDecimal(type.smallest + random.bounded((type.largest - type.smallest) * 10) / 10.0);

                    // One house in ten is still unsold, a quarter is sold but
                    // empty, the rest are lived in.
                    const int draw = int(random.bounded(100));
                    const QString status = draw < 10   ? estate::HouseStatus::unsold()
                                           : draw < 35 ? estate::HouseStatus::sold()
                                                       : estate::HouseStatus::occupied();
                    // The occupied status counts as sold, so every occupied house also has an
                    // owner, identity and contract date.
                    const bool sold = status != estate::HouseStatus::unsold();
                    const bool occupied = status == estate::HouseStatus::occupied();

                    QString owner, sex, identity, employer, phone, mobile, contractCode;
                    QVariant price;
                    QDate contractDate = estate::EmptyDate::none();
                    if (sold) {
                        owner = names.personName();
                        sex = names.sex();
                        identity = names.identityNumber();
                        employer = names.employer();
                        phone = random.bounded(2) ? names.phoneNumber() : QString();
                        mobile = names.mobileNumber();
                        // Contract dates fall within 365 × 15 days after the fixed start date.
                        contractDate = QDate(2005, 1, 1).addDays(random.bounded(365 * 15));
                        // The code is "HT", the contract year and the per-call counter padded to
                        // five digits.
                        contractCode = QStringLiteral("HT%1%2").arg(contractDate.year()).arg(++contract, 5, 10,
                                                                                           QLatin1Char('0'));
                        // Price per square metre runs 8000 to 29999, the total rounded to the
                        // nearest hundred: 85.3 at 12345 gives 1053028.5, which becomes 1053000.
                        price = std::round(h.buildArea * (8000 + random.bounded(22000)) / 100) * 100;
                    }
                    QString resident, residentPhone, residentMobile, residentIdentity, trade;
                    QDate moveIn = estate::EmptyDate::none();
                    if (occupied) {
                        // Seven in ten occupied houses are lived in by the owner, who then lends
                        // identity and phones; otherwise a tenant is drawn and the landline stays
                        // empty.
                        const bool ownerLivesThere = random.bounded(10) < 7;
                        resident = ownerLivesThere ? owner : names.personName();
                        residentIdentity = ownerLivesThere ? identity : names.identityNumber();
                        residentPhone = ownerLivesThere ? phone : QString();
                        residentMobile = ownerLivesThere ? mobile : names.mobileNumber();
                        trade = names.trade();
                        // contractDate is valid here because an occupied house is sold; move-in
                        // falls 30 to 329 days after the contract.
                        moveIn = contractDate.addDays(30 + random.bounded(300));
                        // One to five residents; unsold and sold-but-empty houses keep 0, the
                        // count the generator bills non-area fixed items by.
                        h.residents = 1 + random.bounded(5);
                    }
                    h.owner = owner;
                    // The 28 values follow DemoHouse::columns() position by position; the
                    // orientation is drawn here, after the people, so moving it shifts every later
                    // draw.
                    h.m_values = {h.area,
                                  h.building,
                                  QStringLiteral("%1单元").arg(unit),
                                  h.room,
                                  text(type.name),
                                  QString::number(floor),
                                  text(kOrientations[random.bounded(7)]),
                                  h.buildArea,
                                  oneDecimal(h.buildArea * 0.78),
                                  sold ? QStringLiteral("个人产权") : QStringLiteral("未办产权"),
                                  status,
                                  owner,
                                  sex,
                                  identity,
                                  employer,
                                  phone,
                                  mobile,
                                  contractCode,
                                  price,
                                  contractDate,
                                  sold ? QStringLiteral("购房合同") : QString(),
                                  resident,
                                  residentPhone,
                                  residentMobile,
                                  moveIn,
                                  residentIdentity,
                                  trade,
                                  h.residents};
                    houses << h;
                }
            }
        }
    }
    return houses;
}

}  // namespace maintenance
