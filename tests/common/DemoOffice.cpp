#include "common/DemoOffice.h"

#include "common/DemoPeople.h"
#include "data/Connection.h"
#include "data/OperatorPassword.h"
#include "data/ValueConversion.h"
#include "support/IniFile.h"
#include "support/Settlement.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <optional>
#include <stdexcept>

using namespace DemoPeople;

namespace DemoOffice {

namespace {

constexpr quint32 kSeed = 20100801;
constexpr int kSettlementDay = 25;

struct Bed {
    QString number;
    QChar building;
    Sex sex;
    int deposit;
    int rent;
    QList<int> charges; // 水费, 电费, 网费, 管理费 a month
    QString note;
    qint64 id = 0;
    bool occupied = false;
};

// A department of the tree; parent 0 for a top-level one.
struct Department {
    QString name;
    QString parent;
    qint64 id = 0;
    int level = 1;
};

// What people of one department do, and how many of the residents work there.
struct Role {
    QString department;
    QList<QString> positions;
    int weight;
};

struct Person {
    QString name, identityNumber, home, education, position, unit, staffNumber, department, phone, card, kind, shifts;
    Sex sex = Sex::Male;
    QDate birth;
    qint64 departmentId = 0;
};

struct Stay {
    const Bed* bed = nullptr;
    Person person;
    QDateTime checkIn;
    QDateTime checkOut; // invalid while the resident still lives here
    QDate rentFreeUntil;
    QString depositStatus;
    int deposit = 0;
    QString notes, personal;
    qint64 id = 0;
    bool current() const { return !checkOut.isValid(); }
};

QList<Bed> makeBeds()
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
                    bed.number =
                        QStringLiteral("%1%2%3-%4").arg(building).arg(floor).arg(room, 2, 10, QChar(u'0')).arg(place);
                    bed.building = building;
                    bed.sex = building == u'C' || (staff && floor == 2) ? Sex::Female : Sex::Male;
                    if (staff) {
                        bed.deposit = 200;
                        bed.rent = floor == 3 ? 320 : 300;
                        bed.charges = {25, 60, 30, 10};
                        bed.note = floor == 3 ? QStringLiteral("顶楼，带阳台") : QStringLiteral("双人间，独立卫生间");
                    } else {
                        bed.deposit = 100;
                        bed.rent = room == 1 || room == 6 ? 170 : 150;
                        bed.charges = {20, 40, 20, 10};
                        if (room == 1)
                            bed.note = QStringLiteral("朝南带阳台");
                        else if (room == 6)
                            bed.note = QStringLiteral("靠楼梯");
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

QList<Department> makeDepartments()
{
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

const QList<Role>& workerRoles()
{
    static const QList<Role> roles = [] {
        const QList<QString> line = {QStringLiteral("操作工"), QStringLiteral("操作工"), QStringLiteral("操作工"),
                                     QStringLiteral("操作工"), QStringLiteral("操作工"), QStringLiteral("班长")};
        return QList<Role>{{QStringLiteral("冲压一班"), line, 10},
                           {QStringLiteral("冲压二班"), line, 10},
                           {QStringLiteral("焊装一班"), line, 10},
                           {QStringLiteral("焊装二班"), line, 9},
                           {QStringLiteral("注塑车间"), line, 9},
                           {QStringLiteral("装配车间"), line, 14},
                           {QStringLiteral("质量部"), {QStringLiteral("质检员")}, 6},
                           {QStringLiteral("仓储物流部"), {QStringLiteral("仓管员"), QStringLiteral("叉车司机")}, 6},
                           {QStringLiteral("设备动力部"), {QStringLiteral("电工"), QStringLiteral("维修工")}, 4},
                           {QStringLiteral("安全环保部"), {QStringLiteral("安全员")}, 2},
                           {QStringLiteral("食堂"), {QStringLiteral("厨师"), QStringLiteral("帮厨")}, 3},
                           {QStringLiteral("宿舍管理科"), {QStringLiteral("宿管员"), QStringLiteral("保洁员")}, 2}};
    }();
    return roles;
}

const QList<Role>& staffRoles()
{
    static const QList<Role> roles = {
        {QStringLiteral("研发部"), {QStringLiteral("工程师"), QStringLiteral("助理工程师")}, 6},
        {QStringLiteral("工艺部"), {QStringLiteral("工艺工程师")}, 3},
        {QStringLiteral("质量部"), {QStringLiteral("质量工程师")}, 2},
        {QStringLiteral("装配车间"), {QStringLiteral("车间主任")}, 1},
        {QStringLiteral("销售部"), {QStringLiteral("销售代表"), QStringLiteral("销售经理")}, 3},
        {QStringLiteral("客户服务部"), {QStringLiteral("客服专员")}, 2},
        {QStringLiteral("人力资源部"), {QStringLiteral("人事专员"), QStringLiteral("招聘专员")}, 2},
        {QStringLiteral("财务部"), {QStringLiteral("会计"), QStringLiteral("出纳")}, 2},
        {QStringLiteral("总经办"), {QStringLiteral("行政助理")}, 1}};
    return roles;
}

// The units the residents work for, with the prefix of their staff numbers.
const QHash<QString, QString>& staffPrefixes()
{
    static const QHash<QString, QString> prefixes = {
        {QStringLiteral("华东精密制造"), QStringLiteral("HJ")}, {QStringLiteral("宏达电子"), QStringLiteral("HD")},
        {QStringLiteral("远航物流"), QStringLiteral("YH")},     {QStringLiteral("新元材料"), QStringLiteral("XY")},
        {QStringLiteral("恒泰建设"), QStringLiteral("HT")},     {QStringLiteral("明珠食品"), QStringLiteral("MZ")},
        {QStringLiteral("安居物业"), QStringLiteral("AJ")},     {QStringLiteral("绿源环保"), QStringLiteral("LY")},
        {QStringLiteral("众诚劳务"), QStringLiteral("ZC")},     {QStringLiteral("顺达人力"), QStringLiteral("SD")}};
    return prefixes;
}

const QString kMainUnit = QStringLiteral("华东精密制造");

QString workerUnit(Draw& draw)
{
    static const QList<std::pair<QString, int>> units = {{kMainUnit, 34},
                                                         {QStringLiteral("宏达电子"), 16},
                                                         {QStringLiteral("远航物流"), 10},
                                                         {QStringLiteral("新元材料"), 9},
                                                         {QStringLiteral("恒泰建设"), 7},
                                                         {QStringLiteral("明珠食品"), 6},
                                                         {QStringLiteral("安居物业"), 5},
                                                         {QStringLiteral("绿源环保"), 5},
                                                         {QStringLiteral("众诚劳务"), 4},
                                                         {QStringLiteral("顺达人力"), 4}};
    return draw.weighted(units);
}

class Office {
public:
    Office(const QDate& today, const TRegionCodeTransArray& regions)
        : m_today(today), m_draw(kSeed), m_regions(homeRegions(regions))
    {
        if (m_regions.isEmpty())
            throw std::runtime_error("the region table has no county of the home provinces");
        beds = makeBeds();
        departments = makeDepartments();
        for (Bed& bed : beds)
            liveIn(bed);
        // The stays in the order they were entered, numbered as the allocator numbered them.
        std::stable_sort(stays.begin(), stays.end(),
                         [](const Stay& a, const Stay& b) { return a.checkIn < b.checkIn; });
        QHash<QString, int> staffCounts;
        for (qsizetype i = 0; i < stays.size(); ++i) {
            Person& person = stays[i].person;
            stays[i].id = i + 1;
            person.staffNumber =
                staffPrefixes().value(person.unit) + QString::number(10000 + ++staffCounts[person.unit]);
        }
        newcomer = makePerson(Sex::Male, false, m_today);
        newcomer.unit = kMainUnit;
        newcomer.staffNumber = staffPrefixes().value(kMainUnit) + QString::number(10000 + ++staffCounts[kMainUnit]);
    }

    QList<Bed> beds;
    QList<Department> departments;
    QList<Stay> stays;
    Person newcomer;

    Person makePerson(Sex sex, bool staff, const QDate& checkIn)
    {
        Person p;
        p.sex = sex;
        p.name = personName(m_draw, sex);
        const Role& role = m_draw.weighted(roleWeights(staff));
        p.department = role.department;
        p.position = m_draw.pick(role.positions);
        p.unit = staff ? m_draw.weighted(QList<std::pair<QString, int>>{
                             {kMainUnit, 12}, {QStringLiteral("宏达电子"), 5}, {QStringLiteral("新元材料"), 3}})
                       : workerUnit(m_draw);
        p.kind = p.unit == QStringLiteral("众诚劳务") || p.unit == QStringLiteral("顺达人力") ? QStringLiteral("计")
                 : m_draw.chance(4)                                                           ? QStringLiteral("港")
                                                                                              : QStringLiteral("公");
        p.shifts =
            role.positions.first() == QStringLiteral("操作工") ? QStringLiteral("两班倒") : QStringLiteral("长白班");
        p.education = m_draw.weighted(
            QList<std::pair<QString, int>>(staff ? QList<std::pair<QString, int>>{{QStringLiteral("大专"), 30},
                                                                                  {QStringLiteral("本科"), 55},
                                                                                  {QStringLiteral("硕士"), 15}}
                                                 : QList<std::pair<QString, int>>{{QStringLiteral("初中"), 25},
                                                                                  {QStringLiteral("技校"), 15},
                                                                                  {QStringLiteral("高中"), 25},
                                                                                  {QStringLiteral("中专"), 20},
                                                                                  {QStringLiteral("大专"), 15}}));
        // Mostly in their twenties; the staff a few years older.
        const int age = (staff ? 22 : 18) + std::min(m_draw.between(0, 26), m_draw.between(0, 26));
        p.birth = checkIn.addYears(-age).addDays(-m_draw.between(0, 364));
        const Region& region = m_draw.pick(m_draw.weighted(m_regions));
        p.home = region.name;
        p.identityNumber = identityNumber(m_draw, region.code, p.birth, sex);
        p.phone = mobileNumber(m_draw);
        p.card = cardNumber(m_draw);
        return p;
    }

private:
    static const QList<std::pair<Role, int>>& roleWeights(bool staff)
    {
        static const QList<std::pair<Role, int>> workers = weightsOf(workerRoles());
        static const QList<std::pair<Role, int>> office = weightsOf(staffRoles());
        return staff ? office : workers;
    }
    static QList<std::pair<Role, int>> weightsOf(const QList<Role>& roles)
    {
        QList<std::pair<Role, int>> list;
        for (const Role& role : roles)
            list.append({role, role.weight});
        return list;
    }

    QTime daytime(int fromHour, int toHour)
    {
        return QTime(m_draw.between(fromHour, toHour - 1), m_draw.between(0, 59), m_draw.between(0, 59));
    }

    int stayDays()
    {
        const int kind = m_draw.between(1, 10);
        if (kind <= 3)
            return m_draw.between(45, 200); // seasonal and short contracts
        if (kind <= 8)
            return m_draw.between(200, 600);
        return m_draw.between(700, 1500); // some stay for years
    }

    int vacantDays()
    {
        const int kind = m_draw.between(1, 10);
        if (kind <= 5)
            return m_draw.between(3, 20);
        if (kind <= 8)
            return m_draw.between(20, 90);
        return m_draw.between(90, 240);
    }

    // The residents of one bed, one after the other, from about three years back to today.
    void liveIn(Bed& bed)
    {
        const bool staff = bed.building == u'B';
        QDate day = m_today.addDays(-m_draw.between(700, 1100));
        while (day < m_today) {
            Stay stay;
            stay.bed = &bed;
            stay.checkIn = ValueConversion::naive(day, daytime(8, 19));
            stay.person = makePerson(bed.sex, staff, day);
            const int depositKind = m_draw.between(1, 100);
            stay.depositStatus = depositKind <= 88   ? QStringLiteral("交")
                                 : depositKind <= 95 ? QStringLiteral("免")
                                                     : QStringLiteral("无");
            stay.deposit = stay.depositStatus == QStringLiteral("交") ? bed.deposit : 0;
            // New hires have their first week free.
            stay.rentFreeUntil = m_draw.chance(12) ? day.addDays(7) : day;
            if (m_draw.chance(18))
                stay.notes =
                    m_draw.pick(QList<QString>{QStringLiteral("靠窗床位"), QStringLiteral("夜班，白天休息"),
                                               QStringLiteral("钥匙两把"), QStringLiteral("申请调换下铺"),
                                               QStringLiteral("电动车已登记充电位"), QStringLiteral("自带电风扇")});
            if (m_draw.chance(10))
                stay.personal = m_draw.pick(QList<QString>{QStringLiteral("周末回家"), QStringLiteral("夫妻同厂"),
                                                           QStringLiteral("有高血压，需注意"),
                                                           QStringLiteral("紧急联系人：") + mobileNumber(m_draw)});
            const QDate leaves = day.addDays(stayDays());
            if (leaves >= m_today) {
                bed.occupied = true;
                stays << stay;
                return;
            }
            stay.checkOut = ValueConversion::naive(leaves, daytime(8, 18));
            stays << stay;
            day = leaves.addDays(vacantDays());
        }
    }

    QDate m_today;
    Draw m_draw;
    QList<std::pair<QList<Region>, int>> m_regions;
};

QString amount(int value)
{
    return QString::number(value);
}

double money(const QString& text)
{
    return double(Settlement::cents(text).value_or(0)) / 100.0;
}

class Writer {
public:
    explicit Writer(const QString& databaseFile)
    {
        m_db.setConnectionString(QStringLiteral("Data Source=") + databaseFile);
        m_db.connect();
        m_db.begin();
    }
    ~Writer()
    {
        try {
            if (m_open)
                m_db.rollback();
        } catch (...) {
        }
    }
    Connection& db() { return m_db; }
    void commit()
    {
        m_db.commit();
        m_open = false;
    }
    qint64 nextBaseinfoId() { return ++m_baseinfoId; }
    qint64 lastBaseinfoId() const { return m_baseinfoId; }

private:
    Connection m_db;
    bool m_open = true;
    qint64 m_baseinfoId = 1; // the operator "system" of a new database
};

QVariant day(const QDate& date, const QTime& time = QTime(0, 0))
{
    return ValueConversion::naive(date, time);
}

void writeDepartments(Writer& out, QList<Department>& departments)
{
    QHash<QString, const Department*> byName;
    for (Department& department : departments) {
        department.id = out.nextBaseinfoId();
        const Department* parent = byName.value(department.parent);
        department.level = parent ? parent->level + 1 : 1;
        byName.insert(department.name, &department);
        out.db().run(QStringLiteral("INSERT INTO baseinfo(id, flag, code, name, expand1, main_tree, bm_id)"
                                    " VALUES (?1, 3, ?2, ?3, ?4, ?5, 0)"),
                     {department.id, QString::number(department.id), department.name, QString::number(department.level),
                      parent ? parent->id : 0});
    }
}

void writeBeds(Writer& out, QList<Bed>& beds)
{
    for (Bed& bed : beds) {
        bed.id = out.nextBaseinfoId();
        out.db().run(QStringLiteral("INSERT INTO baseinfo(id, flag, code, expand10, expand12, expand13, field1, field2,"
                                    " field3, field4, field5, field6, expand30)"
                                    " VALUES (?1, 4, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0, 0, ?10)"),
                     {bed.id, bed.number, bed.occupied, double(bed.deposit), double(bed.rent), double(bed.charges[0]),
                      double(bed.charges[1]), double(bed.charges[2]), double(bed.charges[3]),
                      bed.note.isEmpty() ? QVariant() : QVariant(bed.note)});
    }
}

void writeStays(Writer& out, const QList<Stay>& stays, const QHash<QString, qint64>& departmentIds)
{
    for (const Stay& stay : stays) {
        const Person& p = stay.person;
        const Bed& bed = *stay.bed;
        out.db().run(
            QStringLiteral(
                "INSERT INTO client_into(id, istrue, fwcode, xm, cph, dw, bm_id, xb, hj, xl, zw, sfzh, lxdh,"
                " yhzh, rzrq, mzrq, csrq, yjqk, fyqk, yj, zj, zdy1, zdy2, zdy3, zdy4, flxz, memo1, grqkbz,"
                " gzxz, wx, fk, wyls_gtf) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13,"
                " ?14, ?15, ?16, ?17, ?18, '应交', ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, 0, 0, 0)"),
            {stay.id,
             stay.current(),
             bed.number,
             p.name,
             p.staffNumber,
             p.unit,
             departmentIds.value(p.department),
             p.sex == Sex::Male ? QStringLiteral("男") : QStringLiteral("女"),
             p.home,
             p.education,
             p.position,
             p.identityNumber,
             p.phone,
             p.card,
             stay.checkIn,
             day(stay.rentFreeUntil, stay.checkIn.time()),
             day(p.birth),
             stay.depositStatus,
             double(stay.deposit),
             double(bed.rent),
             double(bed.charges[0]),
             double(bed.charges[1]),
             double(bed.charges[2]),
             double(bed.charges[3]),
             p.kind,
             stay.notes.isEmpty() ? QVariant() : QVariant(stay.notes),
             stay.personal.isEmpty() ? QVariant() : QVariant(stay.personal),
             p.shifts});
    }
}

// The check-outs as the check-out window records them: the rent since the settlement day, the
// month's charges, the deposit paid back and their total.
void writeCheckOuts(Writer& out, QList<const Stay*> leaving)
{
    std::stable_sort(leaving.begin(), leaving.end(),
                     [](const Stay* a, const Stay* b) { return a->checkOut < b->checkOut; });
    for (const Stay* stay : std::as_const(leaving)) {
        const Bed& bed = *stay->bed;
        const QString rent = Settlement::proratedRent(stay->checkOut.date().day(), kSettlementDay, amount(bed.rent))
                                 .value_or(QStringLiteral("0"));
        const QString depositBack = Settlement::depositBack(amount(stay->deposit)).value_or(QStringLiteral("0"));
        const QString total = Settlement::total({amount(bed.charges[0]), amount(bed.charges[3]), amount(bed.charges[1]),
                                                 amount(bed.charges[2]), depositBack, rent})
                                  .value_or(QStringLiteral("0"));
        const Person& p = stay->person;
        out.db().run(QStringLiteral("INSERT INTO tf1(xm, fwcode, cph, flxz, dw, yhzh, bm, rzrq, tfrq, zj, fields1,"
                                    " fields2, fields3, fields4, yj, hj, memo1) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8,"
                                    " ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)"),
                     {p.name, bed.number, p.staffNumber, p.kind, p.unit, p.card, p.department, stay->checkIn,
                      stay->checkOut, money(rent), double(bed.charges[0]), double(bed.charges[1]),
                      double(bed.charges[2]), double(bed.charges[3]), money(depositBack), money(total),
                      stay->notes.isEmpty() ? QStringLiteral("钥匙已交回") : stay->notes});
    }
}

void writeOperators(Writer& out)
{
    out.db().run(QStringLiteral("INSERT INTO baseinfo(id, flag, code, name, expand1) VALUES (?1, 9, ?2, ?3, ?4)"),
                 {out.nextBaseinfoId(), QStringLiteral("lijing"), QStringLiteral("李静"),
                  OperatorPassword::stored(QStringLiteral("sushe2024"))});
}

void writeEvents(Writer& out, const QDate& today)
{
    struct Event {
        int daysAgo;
        const char16_t* title;
        const char16_t* content;
        const char16_t* handling;
    };
    const Event events[] = {
        {700, u"消防安全培训", u"全体住宿人员在A栋前空地学习灭火器的使用。", u"签到118人。"},
        {640, u"B栋热水器更换", u"B栋二楼热水器漏水。", u"请维修师傅换了新热水器，费用由宿舍维修基金支出。"},
        {590, u"春节留宿安排", u"登记春节期间留宿的人员；离开的人员关好门窗、拔掉电源。",
         u"留宿38人，集中住A栋一、二楼。"},
        {520, u"宿舍卫生检查", u"每月一次的卫生检查。", u"C栋305、A栋412扣分，已通知整改。"},
        {460, u"台风天门窗检查", u"台风预警，检查各栋门窗和阳台上的杂物。", u"A栋楼顶水箱盖已加固。"},
        {400, u"门禁系统升级", u"各栋门禁改为刷脸，需录入住宿人员照片。", u"已录入；新入住人员由宿管员协助录入。"},
        {330, u"C栋三楼停水", u"C栋三楼水管破裂，停水半天。", u"自来水公司已抢修。"},
        {270, u"空调清洗", u"夏季前清洗各宿舍空调滤网。", u"保洁公司分三天做完。"},
        {200, u"增设电动车充电位", u"A栋楼下增设12个电动车充电位，楼道内禁止充电。", u"已安装，登记表放在值班室。"},
        {140, u"宿舍卫生检查", u"每月一次的卫生检查。", u"全部合格。"},
        {75, u"消防通道清理", u"B栋一楼消防通道堆放杂物。", u"已清理，并张贴禁止堆放的通知。"},
        {30, u"冬季用电安全检查", u"检查违规电器（电热毯、热得快）。", u"收缴热得快3个，已登记。"},
        {9, u"A栋电梯维修", u"A栋电梯运行有异响，暂停使用。", u"已报物业，等厂家配件。"},
        {2, u"热水供应时间调整", u"冬季热水供应时间改为每天17:00至23:00。", nullptr},
    };
    for (const Event& event : events) {
        // What happened in the last fortnight is still being dealt with.
        const bool done = event.daysAgo > 14;
        out.db().run(QStringLiteral("INSERT INTO baseinfo(id, flag, code, expand9, expand20, expand30, expand11)"
                                    " VALUES (?1, 10, ?2, ?3, ?4, ?5, ?6)"),
                     {out.nextBaseinfoId(), QString::fromUtf16(event.title),
                      day(today.addDays(-event.daysAgo), QTime(9, 30)), QString::fromUtf16(event.content),
                      event.handling ? QVariant(QString::fromUtf16(event.handling)) : QVariant(), done});
    }
}

void writeContacts(Writer& out, const QDate& today)
{
    struct Contact {
        int daysAgo;
        const char16_t *name, *person, *phone, *address, *note;
    };
    const Contact contacts[] = {
        {760, u"园区物业服务中心", u"刘建华", u"0512-62881234", u"园区东路8号物业楼", u"水电、电梯报修"},
        {760, u"供电营业厅", u"报修热线", u"95598", u"星湖街120号", nullptr},
        {755, u"自来水公司", u"客服中心", u"0512-96116", u"苏虹中路3号", nullptr},
        {700, u"宽带服务", u"陈工", u"13962150874", u"园区东路16号", u"各栋网络故障"},
        {640, u"家电维修", u"周师傅", u"13814873562", u"金鸡湖路36号", u"热水器、空调"},
        {600, u"洁美保洁公司", u"吴经理", u"0512-65327788", u"通园路25号", u"每周二、五保洁"},
        {560, u"园区派出所", u"值班室", u"0512-62556110", u"钟园路9号", nullptr},
        {420, u"社区卫生服务站", u"门诊", u"0512-62880120", u"园区东路12号", nullptr},
        {310, u"开锁服务", u"孙师傅", u"13584862731", u"星明街8号", u"需出示入住登记"},
        {45, u"华东精密制造人力资源部", u"马丽", u"0512-62889001", u"园区东路2号", u"新员工入住名单每周一发来"},
    };
    for (const Contact& c : contacts)
        out.db().run(QStringLiteral("INSERT INTO baseinfo(id, flag, name, expand2, expand3, expand4, expand9, expand20)"
                                    " VALUES (?1, 33, ?2, ?3, ?4, ?5, ?6, ?7)"),
                     {out.nextBaseinfoId(), QString::fromUtf16(c.name), QString::fromUtf16(c.person),
                      QString::fromUtf16(c.phone), QString::fromUtf16(c.address), day(today.addDays(-c.daysAgo)),
                      c.note ? QVariant(QString::fromUtf16(c.note)) : QVariant()});
}

// Two years of the operation log: a login, some functions and a logout on every working day.
void writeLog(Writer& out, const QDate& today)
{
    Draw draw(kSeed + 1);
    const QList<QString> functions = {
        QStringLiteral("人员管理"), QStringLiteral("人员管理"), QStringLiteral("铺位信息"), QStringLiteral("入住查看"),
        QStringLiteral("退房浏览"), QStringLiteral("事件记录"), QStringLiteral("入住概况"), QStringLiteral("数据备份")};
    for (QDate date = today.addDays(-730); date < today; date = date.addDays(1)) {
        if (date.dayOfWeek() > 5)
            continue;
        const QString who = draw.chance(80) ? QStringLiteral("李静") : QStringLiteral("系统管理员");
        QTime time(8, draw.between(20, 50));
        auto record = [&](const QString& what) {
            out.db().run(QStringLiteral("INSERT INTO log(code, gn, oprdate) VALUES (?1, ?2, ?3)"),
                         {who, what, day(date, time)});
        };
        record(QStringLiteral("用户上线"));
        for (int i = draw.between(1, 4); i > 0; --i) {
            time = time.addSecs(draw.between(300, 5400));
            record(draw.pick(functions));
        }
        time = QTime(17, draw.between(0, 40));
        record(QStringLiteral("用户下线"));
    }
}

void writeSettings(const QString& folder)
{
    const auto write = [&folder](const QString& name, const QByteArray& bytes) {
        QFile file(folder + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write " + file.fileName().toStdString());
    };
    write(QStringLiteral("login_sd.ini"),
          encodeGbk(QStringLiteral("[login1]\r\nip=宿舍办公室\r\njsr=%1\r\n").arg(kSettlementDay)));
    write(QStringLiteral("fields.ini"),
          encodeGbk(QStringLiteral("[Ffield]\r\nfield1=水费\r\nfield2=电费\r\nfield3=网费\r\nfield4=管理费\r\n")));
    const QString regions = folder + QStringLiteral("regioncode.dat");
    if (!QFile::exists(regions) && !QFile::copy(QStringLiteral(QITANG_INSTALL_DIR "/regioncode.dat"), regions))
        throw std::runtime_error("cannot copy regioncode.dat from the installation files");
}

// Picks the residents the walk through the windows uses and gives them what it shows.
Facts chooseFeatured(Office& office, const QDate& today)
{
    Facts facts;
    QList<Stay>& stays = office.stays;
    for (const Stay& stay : std::as_const(stays))
        (stay.current() ? facts.currentResidents : facts.formerResidents)++;
    facts.beds = int(office.beds.size());

    const QDate lastMonth = today.addMonths(-1);
    Stay* formerNamesake = nullptr;
    Stay* currentNamesake = nullptr;
    Stay* card = nullptr;
    Stay* leaving = nullptr;
    for (Stay& stay : stays) {
        const QChar building = stay.bed->building;
        const int daysHere = int(stay.checkIn.date().daysTo(today));
        if (!stay.current()) {
            const QDate left = stay.checkOut.date();
            if (!formerNamesake && building == u'A' && left.year() == lastMonth.year() &&
                left.month() == lastMonth.month())
                formerNamesake = &stay;
        } else if (building == u'B' && !card) {
            card = &stay;
        } else if (building == u'A' && !leaving && daysHere > 300 && daysHere < 500 &&
                   stay.depositStatus == QStringLiteral("交")) {
            leaving = &stay;
        } else if (building == u'A' && !currentNamesake && daysHere > 60) {
            currentNamesake = &stay;
        }
    }
    if (!formerNamesake || !currentNamesake || !card || !leaving)
        throw std::runtime_error("the office has no resident for one of the featured roles");
    for (Stay* namesake : {formerNamesake, currentNamesake})
        namesake->person.name = QStringLiteral("张伟");
    facts.namesake = QStringLiteral("张伟");
    facts.namesakeCheckOut = formerNamesake->checkOut.date();
    card->notes = QStringLiteral("靠窗床位，自带书桌");
    card->personal = QStringLiteral("周末回家；紧急联系人：父亲 13951726480");
    facts.cardResidentBed = card->bed->number;
    leaving->notes = QStringLiteral("钥匙两把");
    facts.leavingResidentBed = leaving->bed->number;

    for (const Bed& bed : std::as_const(office.beds)) {
        if (!bed.occupied && bed.building == u'A') {
            facts.vacantBed = bed.number;
            facts.vacantBedAmounts = {amount(bed.deposit), amount(bed.rent)};
            for (const int charge : bed.charges)
                facts.vacantBedAmounts << amount(charge);
            break;
        }
    }
    if (facts.vacantBed.isEmpty())
        throw std::runtime_error("the office has no vacant bed in building A");
    facts.newcomerName = office.newcomer.name;
    facts.newcomerUnit = office.newcomer.unit;
    facts.newcomerStaffNumber = office.newcomer.staffNumber;
    facts.newcomerIdentityNumber = office.newcomer.identityNumber;
    facts.newcomerPhone = office.newcomer.phone;
    return facts;
}

} // namespace

Facts fill(const QString& folder, const QDate& today)
{
    writeSettings(folder);
    TRegionCodeTransArray regions;
    if (!LoadRegionCodeFile(folder + QStringLiteral("regioncode.dat"), regions))
        throw std::runtime_error("cannot read regioncode.dat");
    Office office(today, regions);
    const Facts facts = chooseFeatured(office, today);

    Writer out(folder + QStringLiteral("ss.mdb"));
    writeOperators(out);
    writeDepartments(out, office.departments);
    QHash<QString, qint64> departmentIds;
    for (const Department& department : std::as_const(office.departments))
        departmentIds.insert(department.name, department.id);
    writeBeds(out, office.beds);
    writeStays(out, office.stays, departmentIds);
    QList<const Stay*> leaving;
    for (const Stay& stay : std::as_const(office.stays))
        if (!stay.current())
            leaving << &stay;
    writeCheckOuts(out, leaving);
    writeEvents(out, today);
    writeContacts(out, today);
    writeLog(out, today);
    // The allocator hands out identifiers after the last one used.
    out.db().run(QStringLiteral("UPDATE maxvalue SET id = ?1 WHERE tablename = 'baseinfo'"), {out.lastBaseinfoId()});
    out.db().run(QStringLiteral("INSERT INTO maxvalue(tablename, id) VALUES ('client_into', ?1)"),
                 {qint64(office.stays.size())});
    out.commit();
    return facts;
}

} // namespace DemoOffice
