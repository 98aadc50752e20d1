/*
 * Spells an amount in capital numerals: format rounds it to the cent through Money, yuanWords
 * writes the whole part in groups of four digits each followed by its group word, groupWords
 * writes one group, and the jiao and fen digits follow.
 */
#include "app/rules/moneyinwords.h"

#include "app/rules/money.h"

#include <QList>

#include <cmath>

const QString MoneyInWords::kOutOfRange = QStringLiteral("金额超出范围");

namespace {

const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
const QString kPlaces[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
const QString kGroups[] = {QString(), QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万亿")};

// One group of four digits, without its leading zeros.
QString groupWords(int group)
{
    QString out;
    bool zeroPending = false;
    for (int place = 3; place >= 0; --place) {
        // A zero sets zeroPending only after a written digit, so leading zeros write nothing and a
        // run of inner zeros writes one zero sign.
        const int digit = group / int(std::pow(10, place)) % 10;
        if (digit == 0) {
            zeroPending = !out.isEmpty();
            continue;
        }
        if (zeroPending)
            out += kDigits.at(0);
        out += kDigits.at(digit) + kPlaces[place];
        zeroPending = false;
    }
    return out;
}

QString yuanWords(long long yuan)
{
    QList<int> groups;
    for (; yuan > 0; yuan /= 10000)
        groups.append(int(yuan % 10000));
    QString out;
    bool gap = false;   // a zero group or leading zeros lie between two written groups
    for (int i = int(groups.size()) - 1; i >= 0; --i) {
        const int group = groups.at(i);
        if (group == 0) {
            gap = !out.isEmpty();
            continue;
        }
        // A group below 1000 lost its leading zeros in groupWords, so a zero sign stands for them.
        // Example: 10005 gives groups 1 and 5, and a zero goes between them.
        if (!out.isEmpty() && (gap || group < 1000))
            out += kDigits.at(0);
        // Groups past index 3 all take the last group word.
        out += groupWords(group) + kGroups[qMin(i, 3)];
        gap = false;
    }
    return out;
}

}  // namespace

QString MoneyInWords::format(double amount)
{
    // The cents the figures beside it show: one rounding for both.
    const std::optional<Money> money = Money::fromDouble(amount, 2);
    if (!money)
        return kOutOfRange;
    const qint64 cents = qAbs(money->cents());
    const qint64 yuan = cents / 100;
    const int jiao = int(cents / 10 % 10);
    const int fen = int(cents % 10);

    QString out = money->isNegative() ? QStringLiteral("负") : QString();
    if (yuan > 0)
        out += yuanWords(yuan) + QStringLiteral("元");
    if (jiao > 0)
        out += kDigits.at(jiao) + QStringLiteral("角");
    else if (fen > 0 && yuan > 0)
        out += kDigits.at(0);
    if (fen > 0)
        out += kDigits.at(fen) + QStringLiteral("分");
    else
        out += cents == 0 ? QStringLiteral("零元整") : QStringLiteral("整");
    return out;
}
