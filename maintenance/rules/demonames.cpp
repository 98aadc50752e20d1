/*
 * Holds the fixed word lists a made-up estate draws from, each built once on first use as a
 * function-local static. The DemoNames methods pick from them through pick(), which takes every
 * number from the generator handed to the constructor. areaName alone is static and draws nothing:
 * it maps an index to a name and a phase. The identity number is put together from a listed code,
 * a birth date and a sequence, then closed with a computed check character.
 */
#include "maintenance/rules/demonames.h"

#include <QDate>
#include <QStringList>

namespace maintenance {

namespace {

const QStringList &areaNames()
{
    static const QStringList names{
        QStringLiteral("翠湖花园"), QStringLiteral("金桂苑"),   QStringLiteral("锦绣华庭"),
        QStringLiteral("阳光新城"), QStringLiteral("紫荆小区"), QStringLiteral("香樟园"),
        QStringLiteral("碧水湾"),   QStringLiteral("丽景名苑"), QStringLiteral("和平里"),
        QStringLiteral("春江花月"), QStringLiteral("枫林晚苑"), QStringLiteral("东方明珠苑"),
        QStringLiteral("嘉禾家园"), QStringLiteral("银杏苑"),   QStringLiteral("滨江一号"),
        QStringLiteral("梧桐雅居"), QStringLiteral("康乐新村"), QStringLiteral("望湖苑"),
    };
    return names;
}

const QStringList &phases()
{
    static const QStringList names{QString(), QStringLiteral("二期"), QStringLiteral("三期"),
                                   QStringLiteral("四期"), QStringLiteral("五期")};
    return names;
}

// Splitting with an empty separator yields each character plus empty pieces at the ends, which
// SkipEmptyParts drops, leaving one surname per character.
const QStringList &surnames()
{
    // The common surnames, the most frequent ones several times over so that
    // they come up as often as they do in life.
    static const QStringList names = QStringLiteral(
        "王王王李李李张张张刘刘陈陈杨杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤")
                                         .split(QString(), Qt::SkipEmptyParts);
    return names;
}

const QStringList &givenNameCharacters()
{
    // Split the same way; a character listed more than once is drawn more often.
    static const QStringList names = QStringLiteral(
        "伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚桂英华建国志红梅玉兰文斌海燕辉鹏飞晨宇浩然子涵欣怡思远雨萱佳琪俊杰博文婷婷晓东春生秋月")
                                         .split(QString(), Qt::SkipEmptyParts);
    return names;
}

const QStringList &districts()
{
    static const QStringList names{QStringLiteral("西湖区"), QStringLiteral("滨江区"), QStringLiteral("拱墅区"),
                                   QStringLiteral("上城区"), QStringLiteral("余杭区"), QStringLiteral("萧山区")};
    return names;
}

const QStringList &roads()
{
    static const QStringList names{QStringLiteral("文三路"), QStringLiteral("庆春路"), QStringLiteral("凤起路"),
                                   QStringLiteral("建国北路"), QStringLiteral("江南大道"), QStringLiteral("莫干山路"),
                                   QStringLiteral("天目山路"), QStringLiteral("解放路")};
    return names;
}

const QStringList &employers()
{
    static const QStringList names{QStringLiteral("市第一人民医院"), QStringLiteral("华信电子有限公司"),
                                   QStringLiteral("市实验中学"), QStringLiteral("建设银行"),
                                   QStringLiteral("永安建筑公司"), QStringLiteral("市税务局"),
                                   QStringLiteral("个体经营"), QStringLiteral("恒远物流有限公司")};
    return names;
}

const QStringList &trades()
{
    static const QStringList names{QStringLiteral("教育"), QStringLiteral("医疗"), QStringLiteral("金融"),
                                   QStringLiteral("制造业"), QStringLiteral("零售"), QStringLiteral("信息技术"),
                                   QStringLiteral("退休"), QStringLiteral("餐饮")};
    return names;
}

const QStringList &regionCodes()
{
    static const QStringList codes{QStringLiteral("330106"), QStringLiteral("330102"), QStringLiteral("330108"),
                                   QStringLiteral("330110"), QStringLiteral("320102"), QStringLiteral("310104")};
    return codes;
}

// The check character of the eighteen-character identity number.
QChar checkCharacter(const QString &first17)
{
    // One weight per character; first17 must be seventeen digits, as identityNumber builds it.
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char checks[] = "10X98765432";
    // The weighted sum modulo 11 picks one of the eleven characters of checks, so the result is a
    // digit or X.
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += first17.at(i).digitValue() * weights[i];
    return QLatin1Char(checks[sum % 11]);
}

}  // namespace

QString DemoNames::areaName(int index)
{
    const QStringList &names = areaNames();
    // Every 18 names make a round: index 20 is round 1, the third name with the first non-empty
    // phase; round 0 adds nothing, and from round 5 the phase is built from the number, round 5
    // giving 6.
    const int round = index / int(names.size());
    const QString phase = round < phases().size() ? phases().at(round)
                                                   : QStringLiteral("%1期").arg(round + 1);
    return names.at(index % names.size()) + phase;
}

QString DemoNames::areaAddress()
{
    // A district, a road and a house number from 1 to 400.
    return districts().at(pick(int(districts().size()))) + roads().at(pick(int(roads().size())))
           + QString::number(1 + pick(400)) + QStringLiteral("号");
}

QString DemoNames::personName()
{
    const QStringList &given = givenNameCharacters();
    // A surname and one given character, with a second one two times in three, since pick(3) is
    // zero one time in three.
    QString name = surnames().at(pick(int(surnames().size()))) + given.at(pick(int(given.size())));
    if (pick(3) != 0)
        name += given.at(pick(int(given.size())));
    return name;
}

QString DemoNames::sex()
{
    return pick(2) == 0 ? QStringLiteral("男") : QStringLiteral("女");
}

QString DemoNames::identityNumber()
{
    // Birth dates spread over 365 × 50 days from the fixed start.
    const QDate birth = QDate(1950, 1, 1).addDays(pick(365 * 50));
    // A six-character code, the eight-digit birth date and a three-digit sequence make the
    // seventeen digits the check character needs.
    const QString first17 = regionCodes().at(pick(int(regionCodes().size())))
                            + birth.toString(QStringLiteral("yyyyMMdd"))
                            + QString::number(pick(1000)).rightJustified(3, QLatin1Char('0'));
    return first17 + checkCharacter(first17);
}

QString DemoNames::mobileNumber()
{
    static const char *const prefixes[] = {"138", "139", "135", "137", "150", "158", "186", "189", "133", "177"};
    // One of ten three-digit prefixes plus eight padded digits: eleven digits in all.
    return QLatin1String(prefixes[pick(10)]) + QString::number(pick(100000000)).rightJustified(8, QLatin1Char('0'));
}

QString DemoNames::phoneNumber()
{
    return QStringLiteral("0571-8") + QString::number(pick(10000000)).rightJustified(7, QLatin1Char('0'));
}

QString DemoNames::employer()
{
    return employers().at(pick(int(employers().size())));
}

QString DemoNames::trade()
{
    return trades().at(pick(int(trades().size())));
}

}  // namespace maintenance
