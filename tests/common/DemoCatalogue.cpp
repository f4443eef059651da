/*
 * Supplies the fixed tables that the generator in DemoOffice draws from: the beds, the department
 * tree, weighted roles, employing units, schooling, events and contacts. beds, departments, events
 * and contacts build a fresh list on each call. The weighted tables are function statics, built on
 * first use. roles returns its table by reference, and unit and education hand theirs to the
 * caller's Draw. Each of those draws consumes values from the caller's sequence, so the order of
 * calls shapes everything generated after them. Every department named in the role tables appears
 * in the tree, and every unit named in the unit tables is a key of staffPrefix.
 */
#include "common/DemoCatalogue.h"

#include <QHash>

namespace DemoCatalogue {

// Builds the beds in the order building A, B, C, then floor, room and place, so the list order
// never varies. A and C each give 4 × 6 × 4 = 96 beds and B gives 3 × 6 × 2 = 36, 228 in all. The
// generator walks the beds in this order, so reordering them changes every resident drawn.
QList<Bed> beds()
{
    QList<Bed> beds;
    // A and C: four floors of six rooms of four beds, for the workers (A men, C women); the end
    // rooms cost a little more. B: three floors of six rooms of two, for the staff.
    for (const QChar building : {QChar(u'A'), QChar(u'B'), QChar(u'C')}) {
        const bool staff = building == u'B';
        for (int floor = 1; floor <= (staff ? 3 : 4); ++floor) {
            for (int room = 1; room <= 6; ++room) {
                for (int place = 1; place <= (staff ? 2 : 4); ++place) {
                    Bed bed;
                    // The room is padded to two digits, so building A, floor 3, room 5, place 2
                    // gives "A305-2".
                    bed.number =
                        QStringLiteral("%1%2%3-%4").arg(building).arg(floor).arg(room, 2, 10, QChar(u'0')).arg(place);
                    bed.building = building;
                    // All of C and the second floor of B are for women, and every other bed is for
                    // men. The generator draws each bed's residents with the bed's sex, so a room
                    // never mixes them.
                    bed.sex =
                        building == u'C' || (staff && floor == 2) ? DemoPeople::Sex::Female : DemoPeople::Sex::Male;
                    if (staff) {
                        bed.deposit = 200;
                        bed.rent = floor == 3 ? 320 : 300;
                        // DemoOffice indexes charges[0] to charges[3] directly when it writes
                        // beds, stays and check-outs, so each bed must carry exactly four charges.
                        bed.charges = {25, 60, 30, 10};
                        bed.note = floor == 3 ? QStringLiteral("顶楼，带阳台") : QStringLiteral("双人间，独立卫生间");
                    } else {
                        bed.deposit = 100;
                        // End rooms 1 and 6 cost 170 against 150 for rooms 2 to 5. The staff's top
                        // floor costs 320 against 300 for the rest.
                        bed.rent = room == 1 || room == 6 ? 170 : 150;
                        bed.charges = {20, 40, 20, 10};
                        if (room == 1)
                            bed.note = QStringLiteral("朝南带阳台");
                        else if (room == 6)
                            bed.note = QStringLiteral("靠楼梯");
                        // Places 1 and 2 are the lower bunks. The comma is added only after an
                        // existing note, so room 1 place 2 reads "朝南带阳台，下铺", room 3 place 1 reads
                        // just "下铺", and room 3 place 3 has no note at all.
                        if (place <= 2)
                            bed.note += bed.note.isEmpty() ? QStringLiteral("下铺") : QStringLiteral("，下铺");
                    }
                    beds << bed;
                }
            }
        }
    }
    return beds;
}

QList<Department> departments()
{
    // Each department is listed after its parent, and writeDepartments relies on that order. It
    // looks a parent up among the departments already written, so a child listed before its parent
    // would get level 1 and no parent. An empty parent marks a top of the tree. For example, 冲压一班
    // sits under 冲压车间, which sits under 生产中心, so it comes out at level 3.
    const QList<std::pair<QString, QString>> tree = {{QStringLiteral("生产中心"), {}},
                                                     {QStringLiteral("冲压车间"), QStringLiteral("生产中心")},
                                                     {QStringLiteral("冲压一班"), QStringLiteral("冲压车间")},
                                                     {QStringLiteral("冲压二班"), QStringLiteral("冲压车间")},
                                                     {QStringLiteral("焊装车间"), QStringLiteral("生产中心")},
                                                     {QStringLiteral("焊装一班"), QStringLiteral("焊装车间")},
                                                     {QStringLiteral("焊装二班"), QStringLiteral("焊装车间")},
                                                     {QStringLiteral("注塑车间"), QStringLiteral("生产中心")},
                                                     {QStringLiteral("装配车间"), QStringLiteral("生产中心")},
                                                     {QStringLiteral("技术中心"), {}},
                                                     {QStringLiteral("研发部"), QStringLiteral("技术中心")},
                                                     {QStringLiteral("工艺部"), QStringLiteral("技术中心")},
                                                     {QStringLiteral("质量部"), QStringLiteral("技术中心")},
                                                     {QStringLiteral("营销中心"), {}},
                                                     {QStringLiteral("销售部"), QStringLiteral("营销中心")},
                                                     {QStringLiteral("客户服务部"), QStringLiteral("营销中心")},
                                                     {QStringLiteral("行政中心"), {}},
                                                     {QStringLiteral("人力资源部"), QStringLiteral("行政中心")},
                                                     {QStringLiteral("财务部"), QStringLiteral("行政中心")},
                                                     {QStringLiteral("总经办"), QStringLiteral("行政中心")},
                                                     {QStringLiteral("后勤保障部"), {}},
                                                     {QStringLiteral("食堂"), QStringLiteral("后勤保障部")},
                                                     {QStringLiteral("宿舍管理科"), QStringLiteral("后勤保障部")},
                                                     {QStringLiteral("仓储物流部"), {}},
                                                     {QStringLiteral("安全环保部"), {}},
                                                     {QStringLiteral("设备动力部"), {}}};
    QList<Department> departments;
    for (const auto& [name, parent] : tree)
        departments << Department{name, parent};
    return departments;
}

// Both tables are function statics, so the returned reference stays valid for the whole run. The
// int in each pair is the weight handed to Draw::weighted: the worker weights add to 85 and the
// staff weights to 22.
const QList<std::pair<Role, int>>& roles(bool staff)
{
    // 操作工 fills five of the six entries, so a pick from this list mostly gives an operator.
    // makePerson reads only the first entry when it sets the shifts, so everyone in these
    // production roles works 两班倒, the 班长 included.
    static const QList<QString> line = {QStringLiteral("操作工"), QStringLiteral("操作工"), QStringLiteral("操作工"),
                                        QStringLiteral("操作工"), QStringLiteral("操作工"), QStringLiteral("班长")};
    static const QList<std::pair<Role, int>> workers = {
        {{QStringLiteral("冲压一班"), line}, 10},
        {{QStringLiteral("冲压二班"), line}, 10},
        {{QStringLiteral("焊装一班"), line}, 10},
        {{QStringLiteral("焊装二班"), line}, 9},
        {{QStringLiteral("注塑车间"), line}, 9},
        {{QStringLiteral("装配车间"), line}, 14},
        {{QStringLiteral("质量部"), {QStringLiteral("质检员")}}, 6},
        {{QStringLiteral("仓储物流部"), {QStringLiteral("仓管员"), QStringLiteral("叉车司机")}}, 6},
        {{QStringLiteral("设备动力部"), {QStringLiteral("电工"), QStringLiteral("维修工")}}, 4},
        {{QStringLiteral("安全环保部"), {QStringLiteral("安全员")}}, 2},
        {{QStringLiteral("食堂"), {QStringLiteral("厨师"), QStringLiteral("帮厨")}}, 3},
        {{QStringLiteral("宿舍管理科"), {QStringLiteral("宿管员"), QStringLiteral("保洁员")}}, 2}};
    static const QList<std::pair<Role, int>> office = {
        {{QStringLiteral("研发部"), {QStringLiteral("工程师"), QStringLiteral("助理工程师")}}, 6},
        {{QStringLiteral("工艺部"), {QStringLiteral("工艺工程师")}}, 3},
        {{QStringLiteral("质量部"), {QStringLiteral("质量工程师")}}, 2},
        {{QStringLiteral("装配车间"), {QStringLiteral("车间主任")}}, 1},
        {{QStringLiteral("销售部"), {QStringLiteral("销售代表"), QStringLiteral("销售经理")}}, 3},
        {{QStringLiteral("客户服务部"), {QStringLiteral("客服专员")}}, 2},
        {{QStringLiteral("人力资源部"), {QStringLiteral("人事专员"), QStringLiteral("招聘专员")}}, 2},
        {{QStringLiteral("财务部"), {QStringLiteral("会计"), QStringLiteral("出纳")}}, 2},
        {{QStringLiteral("总经办"), {QStringLiteral("行政助理")}}, 1}};
    return staff ? office : workers;
}

// The same string is a key in the unit tables and in staffPrefix, and DemoOffice gives it to the
// newcomer. The three uses only line up while they all read this one function.
QString mainUnit()
{
    return QStringLiteral("华东精密制造");
}

// The worker weights add to 100 and the staff weights to 20. Only the main unit and two others
// also employ staff, so the other seven units only ever appear for workers.
QString unit(DemoPeople::Draw& draw, bool staff)
{
    static const QList<std::pair<QString, int>> workers = {{mainUnit(), 34},
                                                           {QStringLiteral("宏达电子"), 16},
                                                           {QStringLiteral("远航物流"), 10},
                                                           {QStringLiteral("新元材料"), 9},
                                                           {QStringLiteral("恒泰建设"), 7},
                                                           {QStringLiteral("明珠食品"), 6},
                                                           {QStringLiteral("安居物业"), 5},
                                                           {QStringLiteral("绿源环保"), 5},
                                                           {QStringLiteral("众诚劳务"), 4},
                                                           {QStringLiteral("顺达人力"), 4}};
    static const QList<std::pair<QString, int>> office = {
        {mainUnit(), 12}, {QStringLiteral("宏达电子"), 5}, {QStringLiteral("新元材料"), 3}};
    return draw.weighted(staff ? office : workers);
}

// A unit that is not in the table gets an empty prefix from QHash::value. Its staff numbers would
// then be digits only.
QString staffPrefix(const QString& unit)
{
    static const QHash<QString, QString> prefixes = {
        {QStringLiteral("华东精密制造"), QStringLiteral("HJ")}, {QStringLiteral("宏达电子"), QStringLiteral("HD")},
        {QStringLiteral("远航物流"), QStringLiteral("YH")},     {QStringLiteral("新元材料"), QStringLiteral("XY")},
        {QStringLiteral("恒泰建设"), QStringLiteral("HT")},     {QStringLiteral("明珠食品"), QStringLiteral("MZ")},
        {QStringLiteral("安居物业"), QStringLiteral("AJ")},     {QStringLiteral("绿源环保"), QStringLiteral("LY")},
        {QStringLiteral("众诚劳务"), QStringLiteral("ZC")},     {QStringLiteral("顺达人力"), QStringLiteral("SD")}};
    return prefixes.value(unit);
}

// The unit is compared exactly with the names drawn by unit(). These two units carry 8 of the 100
// worker weights and do not appear in the staff table at all.
bool hiresOutLabour(const QString& unit)
{
    return unit == QStringLiteral("众诚劳务") || unit == QStringLiteral("顺达人力");
}

// Each table's weights add to 100. Only the staff can draw 本科 or 硕士, and only the workers can draw
// anything below 大专.
QString education(DemoPeople::Draw& draw, bool staff)
{
    static const QList<std::pair<QString, int>> workers = {{QStringLiteral("初中"), 25},
                                                           {QStringLiteral("技校"), 15},
                                                           {QStringLiteral("高中"), 25},
                                                           {QStringLiteral("中专"), 20},
                                                           {QStringLiteral("大专"), 15}};
    static const QList<std::pair<QString, int>> office = {
        {QStringLiteral("大专"), 30}, {QStringLiteral("本科"), 55}, {QStringLiteral("硕士"), 15}};
    return draw.weighted(staff ? office : workers);
}

// daysAgo counts back from the day the office is filled, and the list runs from oldest to newest.
// writeEvents marks an event as handled only when it is more than 14 days old, so the last two (9
// and 2 days) stay open. The newest event has an empty handling, which is written as NULL.
QList<Event> events()
{
    return {
        {700, QStringLiteral("消防安全培训"), QStringLiteral("全体住宿人员在A栋前空地学习灭火器的使用。"),
         QStringLiteral("签到118人。")},
        {640, QStringLiteral("B栋热水器更换"), QStringLiteral("B栋二楼热水器漏水。"),
         QStringLiteral("请维修师傅换了新热水器，费用由宿舍维修基金支出。")},
        {590, QStringLiteral("春节留宿安排"), QStringLiteral("登记春节期间留宿的人员；离开的人员关好门窗、拔掉电源。"),
         QStringLiteral("留宿38人，集中住A栋一、二楼。")},
        {520, QStringLiteral("宿舍卫生检查"), QStringLiteral("每月一次的卫生检查。"),
         QStringLiteral("C栋305、A栋412扣分，已通知整改。")},
        {460, QStringLiteral("台风天门窗检查"), QStringLiteral("台风预警，检查各栋门窗和阳台上的杂物。"),
         QStringLiteral("A栋楼顶水箱盖已加固。")},
        {400, QStringLiteral("门禁系统升级"), QStringLiteral("各栋门禁改为刷脸，需录入住宿人员照片。"),
         QStringLiteral("已录入；新入住人员由宿管员协助录入。")},
        {330, QStringLiteral("C栋三楼停水"), QStringLiteral("C栋三楼水管破裂，停水半天。"),
         QStringLiteral("自来水公司已抢修。")},
        {270, QStringLiteral("空调清洗"), QStringLiteral("夏季前清洗各宿舍空调滤网。"),
         QStringLiteral("保洁公司分三天做完。")},
        {200, QStringLiteral("增设电动车充电位"), QStringLiteral("A栋楼下增设12个电动车充电位，楼道内禁止充电。"),
         QStringLiteral("已安装，登记表放在值班室。")},
        {140, QStringLiteral("宿舍卫生检查"), QStringLiteral("每月一次的卫生检查。"), QStringLiteral("全部合格。")},
        {75, QStringLiteral("消防通道清理"), QStringLiteral("B栋一楼消防通道堆放杂物。"),
         QStringLiteral("已清理，并张贴禁止堆放的通知。")},
        {30, QStringLiteral("冬季用电安全检查"), QStringLiteral("检查违规电器（电热毯、热得快）。"),
         QStringLiteral("收缴热得快3个，已登记。")},
        {9, QStringLiteral("A栋电梯维修"), QStringLiteral("A栋电梯运行有异响，暂停使用。"),
         QStringLiteral("已报物业，等厂家配件。")},
        {2, QStringLiteral("热水供应时间调整"), QStringLiteral("冬季热水供应时间改为每天17:00至23:00。"), QString()},
    };
}

// daysAgo dates each contact back from the day the office is filled. An empty note is written as
// NULL.
QList<Contact> contacts()
{
    return {
        {760, QStringLiteral("园区物业服务中心"), QStringLiteral("刘建华"), QStringLiteral("0512-62881234"),
         QStringLiteral("园区东路8号物业楼"), QStringLiteral("水电、电梯报修")},
        {760, QStringLiteral("供电营业厅"), QStringLiteral("报修热线"), QStringLiteral("95598"),
         QStringLiteral("星湖街120号"), QString()},
        {755, QStringLiteral("自来水公司"), QStringLiteral("客服中心"), QStringLiteral("0512-96116"),
         QStringLiteral("苏虹中路3号"), QString()},
        {700, QStringLiteral("宽带服务"), QStringLiteral("陈工"), QStringLiteral("13962150874"),
         QStringLiteral("园区东路16号"), QStringLiteral("各栋网络故障")},
        {640, QStringLiteral("家电维修"), QStringLiteral("周师傅"), QStringLiteral("13814873562"),
         QStringLiteral("金鸡湖路36号"), QStringLiteral("热水器、空调")},
        {600, QStringLiteral("洁美保洁公司"), QStringLiteral("吴经理"), QStringLiteral("0512-65327788"),
         QStringLiteral("通园路25号"), QStringLiteral("每周二、五保洁")},
        {560, QStringLiteral("园区派出所"), QStringLiteral("值班室"), QStringLiteral("0512-62556110"),
         QStringLiteral("钟园路9号"), QString()},
        {420, QStringLiteral("社区卫生服务站"), QStringLiteral("门诊"), QStringLiteral("0512-62880120"),
         QStringLiteral("园区东路12号"), QString()},
        {310, QStringLiteral("开锁服务"), QStringLiteral("孙师傅"), QStringLiteral("13584862731"),
         QStringLiteral("星明街8号"), QStringLiteral("需出示入住登记")},
        {45, QStringLiteral("华东精密制造人力资源部"), QStringLiteral("马丽"), QStringLiteral("0512-62889001"),
         QStringLiteral("园区东路2号"), QStringLiteral("新员工入住名单每周一发来")},
    };
}

} // namespace DemoCatalogue
