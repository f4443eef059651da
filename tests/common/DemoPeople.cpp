#include "common/DemoPeople.h"

#include <QStringList>

namespace DemoPeople {

namespace {

QList<QString> characters(const QString& text)
{
    QList<QString> list;
    for (const QChar c : text)
        list << QString(c);
    return list;
}

// The commonest family names, roughly as often as they occur.
const QList<std::pair<QString, int>>& familyNames()
{
    static const QList<std::pair<QString, int>> names = [] {
        QList<std::pair<QString, int>> list;
        const QList<std::pair<const char16_t*, int>> common = {
            {u"王", 14}, {u"李", 14}, {u"张", 13}, {u"刘", 11}, {u"陈", 10}, {u"杨", 6}, {u"黄", 4}, {u"赵", 4},
            {u"吴", 4},  {u"周", 4},  {u"徐", 3},  {u"孙", 3},  {u"马", 3},  {u"朱", 3}, {u"胡", 3}, {u"郭", 2},
            {u"何", 2},  {u"高", 2},  {u"林", 2},  {u"罗", 2},  {u"郑", 2},  {u"梁", 2}};
        for (const auto& [name, weight] : common)
            list.append({QString::fromUtf16(name), weight});
        for (const QString& rarer : characters(QStringLiteral("谢宋唐许韩冯邓曹彭曾肖田董袁潘蒋蔡余杜叶程苏魏吕丁任沈姚"
                                                              "卢钟谭陆汪范金石廖贾夏韦付方邹熊秦江雷龙段侯覃")))
            list.append({rarer, 1});
        return list;
    }();
    return names;
}

} // namespace

QString Draw::digits(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'0' + between(0, 9));
    return text;
}

QString personName(Draw& draw, Sex sex)
{
    static const QList<QString> maleSingle =
        characters(QStringLiteral("伟强磊军勇杰涛斌超明刚平辉鹏飞鑫波宁龙峰浩亮俊帅"));
    static const QList<QString> maleFirst =
        characters(QStringLiteral("建志海俊浩家文晓永国立子宇明德金天振世嘉学新云"));
    static const QList<QString> maleSecond =
        characters(QStringLiteral("国强涛杰然豪博东刚庆军华新航明伟辉龙平峰斌林波鹏"));
    static const QList<QString> femaleSingle = characters(QStringLiteral("芳娜敏静丽艳娟霞燕玲婷雪琳倩颖洁丹萍红梅"));
    static const QList<QString> femaleFirst = characters(QStringLiteral("秀丽美春雪晓思欣佳雨梦静海玉丹婷小慧文红"));
    static const QList<QString> femaleSecond = characters(QStringLiteral("英华兰芳萍梅丽娟燕霞婷琳雪敏静颖洁怡倩然"));
    const bool male = sex == Sex::Male;
    QString name = draw.weighted(familyNames());
    if (draw.chance(30))
        return name + draw.pick(male ? maleSingle : femaleSingle);
    name += draw.pick(male ? maleFirst : femaleFirst);
    QString second;
    do
        second = draw.pick(male ? maleSecond : femaleSecond);
    while (name.endsWith(second));
    return name + second;
}

QList<std::pair<QList<Region>, int>> homeRegions(const RegionEntries& table)
{
    // Where the workers of a factory town in the south of Jiangsu come from: the town itself
    // (3205), the rest of the province and the inland provinces.
    const QList<std::pair<QString, int>> origins = {
        {QStringLiteral("3205"), 9}, {QStringLiteral("32"), 5}, {QStringLiteral("41"), 15}, {QStringLiteral("51"), 11},
        {QStringLiteral("34"), 11},  {QStringLiteral("43"), 8}, {QStringLiteral("42"), 7},  {QStringLiteral("36"), 7},
        {QStringLiteral("52"), 6},   {QStringLiteral("37"), 5}, {QStringLiteral("45"), 4},  {QStringLiteral("50"), 4},
        {QStringLiteral("13"), 3},   {QStringLiteral("61"), 3}, {QStringLiteral("53"), 2}};
    QList<std::pair<QList<Region>, int>> regions;
    for (const auto& [prefix, weight] : origins) {
        QList<Region> counties;
        for (const RegionEntry& entry : table) {
            const bool county = entry.code.size() == 6 && !entry.code.endsWith(QStringLiteral("00")) &&
                                entry.name != QStringLiteral("市辖区") && entry.name != QStringLiteral("县");
            // The rest of the province leaves out the town counted on its own.
            const bool inPrefix =
                entry.code.startsWith(prefix) && !(prefix.size() == 2 && entry.code.startsWith(QStringLiteral("3205")));
            if (!county || !inPrefix)
                continue;
            const QString name = regionNameIn(entry.code, table);
            if (!name.isEmpty())
                counties.append({entry.code, name});
        }
        if (!counties.isEmpty())
            regions.append({counties, weight});
    }
    return regions;
}

QString identityNumber(Draw& draw, const QString& regionCode, const QDate& birth, Sex sex)
{
    // The order number's last digit tells the sex: odd for men, even for women.
    const int order = draw.between(0, 499) * 2 + (sex == Sex::Male ? 1 : 0);
    const QString first17 =
        regionCode + birth.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(order, 3, 10, QChar(u'0'));
    // The check character is worked out over a whole number's first 17 characters.
    return first17 + checkCharacter(first17 + u'0');
}

QString mobileNumber(Draw& draw)
{
    static const QList<QString> prefixes = {
        QStringLiteral("138"), QStringLiteral("139"), QStringLiteral("137"), QStringLiteral("136"),
        QStringLiteral("135"), QStringLiteral("150"), QStringLiteral("151"), QStringLiteral("152"),
        QStringLiteral("158"), QStringLiteral("159"), QStringLiteral("182"), QStringLiteral("187"),
        QStringLiteral("188"), QStringLiteral("130"), QStringLiteral("131"), QStringLiteral("132"),
        QStringLiteral("155"), QStringLiteral("156"), QStringLiteral("186"), QStringLiteral("133"),
        QStringLiteral("153"), QStringLiteral("180"), QStringLiteral("189"), QStringLiteral("177"),
        QStringLiteral("199")};
    return draw.pick(prefixes) + draw.digits(8);
}

QString cardNumber(Draw& draw)
{
    // The salary cards of one bank's branch.
    return QStringLiteral("6222021102") + draw.digits(9);
}

} // namespace DemoPeople
