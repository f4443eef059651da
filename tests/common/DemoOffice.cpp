/*
 * Generates a demonstration office from fixed seeds and writes it into a new database and the
 * settings files of its folder. Office walks each bed through a chain of residents, starting about
 * three years back and running to today, then numbers the stays in check-in order. chooseFeatured
 * then picks the residents a walk through the windows relies on, edits them, and reports their
 * facts. fill writes the settings files first, because the region table it reads next is copied in
 * that step. It then writes every table through one Writer transaction, handing out baseinfo
 * identifiers in call order, stores the allocator counters last and commits. Any failure throws,
 * and the Writer's destructor then rolls everything back.
 */
#include "common/DemoOffice.h"

#include "common/DemoCatalogue.h"
#include "common/DemoPeople.h"
#include "data/OperatorPassword.h"
#include "data/connection/Connection.h"
#include "data/engine/ValueConversion.h"
#include "support/IniFile.h"
#include "support/RentPeriods.h"
#include "support/Settlement.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <optional>
#include <stdexcept>

using namespace DemoCatalogue;
using namespace DemoPeople;

namespace DemoOffice {

namespace {

// Keeping the seed fixed makes every fill produce the same office. writeLog seeds its own Draw
// with kSeed + 1.
constexpr quint32 kSeed = 20100801;
// Written as jsr into login_sd.ini and also used to work out check-out rent, so the settings and
// the stored slips agree on the settlement day.
constexpr int kSettlementDay = 25;

struct Person {
    // makePerson sets kind to 计, 港 or 公 and shifts to 两班倒 or 长白班. It leaves staffNumber empty, and
    // the Office constructor fills it in once the stays are sorted.
    QString name, identityNumber, home, education, position, unit, staffNumber, department, phone, card, kind, shifts;
    Sex sex = Sex::Male;
    QDate birth;
};

struct Stay {
    const Bed* bed = nullptr;
    Person person;
    QDateTime checkIn;
    QDateTime checkOut; // invalid while the resident still lives here
    // Equals the check-in day unless the resident was given the free first week.
    QDate rentFreeUntil;
    // One of 交, 免 or 无. deposit holds the bed's deposit only for 交 and is 0 otherwise.
    QString depositStatus;
    int deposit = 0;
    QString notes, personal;
    // The row id in client_into, counting from 1 in check-in order.
    qint64 id = 0;
    bool current() const { return !checkOut.isValid(); }
};

class Office {
public:
    // Draws happen in a fixed order: each bed's residents in bed order, then the newcomer.
    // Changing any draw, or the order of the beds, changes every person generated after it.
    Office(const QDate& today, const RegionEntries& regions)
        : m_today(today), m_draw(kSeed), m_regions(homeRegions(regions))
    {
        if (m_regions.isEmpty())
            throw std::runtime_error("the region table has no county of the home provinces");
        beds = DemoCatalogue::beds();
        departments = DemoCatalogue::departments();
        for (Bed& bed : beds)
            liveIn(bed);
        // The stays in the order they were entered, numbered as the allocator numbered them.
        std::stable_sort(stays.begin(), stays.end(),
                         [](const Stay& a, const Stay& b) { return a.checkIn < b.checkIn; });
        // Staff numbers count separately for each unit, from 10001, in check-in order. The first
        // stay with the main unit gets HJ10001 and the next gets HJ10002.
        QHash<QString, int> staffCounts;
        for (qsizetype i = 0; i < stays.size(); ++i) {
            Person& person = stays[i].person;
            stays[i].id = i + 1;
            person.staffNumber = staffPrefix(person.unit) + QString::number(10000 + ++staffCounts[person.unit]);
        }
        // The newcomer is drawn last, as a male worker checking in today. It is moved to the main
        // unit and takes that unit's next number, so it cannot clash with any resident's.
        newcomer = makePerson(Sex::Male, false, m_today);
        newcomer.unit = mainUnit();
        newcomer.staffNumber = staffPrefix(mainUnit()) + QString::number(10000 + ++staffCounts[mainUnit()]);
    }

    // Each Stay keeps a pointer into this list, so the list is never resized after construction.
    QList<Bed> beds;
    QList<Department> departments;
    QList<Stay> stays;
    Person newcomer;

    Person makePerson(Sex sex, bool staff, const QDate& checkIn)
    {
        Person p;
        p.sex = sex;
        p.name = personName(m_draw, sex);
        // The weighted draw picks a department with its list of positions, and a pick from that
        // list then gives the position.
        const Role& role = m_draw.weighted(roles(staff));
        p.department = role.department;
        p.position = m_draw.pick(role.positions);
        p.unit = unit(m_draw, staff);
        p.kind = hiresOutLabour(p.unit) ? QStringLiteral("计")
                 : m_draw.chance(4)     ? QStringLiteral("港")
                                        : QStringLiteral("公");
        p.shifts =
            role.positions.first() == QStringLiteral("操作工") ? QStringLiteral("两班倒") : QStringLiteral("长白班");
        p.education = education(m_draw, staff);
        // Mostly in their twenties; the staff a few years older.
        const int age = (staff ? 22 : 18) + std::min(m_draw.between(0, 26), m_draw.between(0, 26));
        // Going back a whole number of years and then up to 364 more days keeps the drawn age as
        // the age on the check-in day.
        p.birth = checkIn.addYears(-age).addDays(-m_draw.between(0, 364));
        // A weighted group of regions is drawn first, then one region from that group. The
        // region's code, the birth date and the sex together make the identity number.
        const Region& region = m_draw.pick(m_draw.weighted(m_regions));
        p.home = region.name;
        p.identityNumber = identityNumber(m_draw, region.code, p.birth, sex);
        p.phone = mobileNumber(m_draw);
        p.card = cardNumber(m_draw);
        return p;
    }

private:
    // The hour is drawn only up to toHour - 1, so daytime(8, 19) always gives a time before 19:00.
    QTime daytime(int fromHour, int toHour)
    {
        return QTime(m_draw.between(fromHour, toHour - 1), m_draw.between(0, 59), m_draw.between(0, 59));
    }

    int stayDays()
    {
        // Kinds 1–3 give 45 to 200 days, kinds 4–8 give 200 to 600, and kinds 9–10 give 700 to
        // 1500.
        const int kind = m_draw.between(1, 10);
        if (kind <= 3)
            return m_draw.between(45, 200); // seasonal and short contracts
        if (kind <= 8)
            return m_draw.between(200, 600);
        return m_draw.between(700, 1500); // some stay for years
    }

    int vacantDays()
    {
        // Kinds 1–5 leave the bed empty for 3 to 20 days, kinds 6–8 for 20 to 90, and kinds 9–10
        // for 90 to 240.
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
        // The first check-in falls 700 to 1100 days before today, so every bed has some history
        // behind it.
        QDate day = m_today.addDays(-m_draw.between(700, 1100));
        while (day < m_today) {
            Stay stay;
            stay.bed = &bed;
            stay.checkIn = ValueConversion::naive(day, daytime(8, 19));
            stay.person = makePerson(bed.sex, staff, day);
            // 1–88 gives 交, 89–95 gives 免, and 96–100 gives 无.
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
            // A stay that would end today or later is the bed's current stay. It gets no
            // check-out, the bed is marked occupied, and the chain stops there. If instead the
            // vacancy after a finished stay reaches today, the loop ends and the bed stays empty.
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

// Converts text to cents and divides by 100, so "170.50" gives 17050 and then 170.5. Text that
// cannot be read gives 0.
double money(const QString& text)
{
    return double(Settlement::cents(text).value_or(0)) / 100.0;
}

class Writer {
public:
    explicit Writer(const QString& databaseFile)
    {
        // Every insert of fill runs inside the one transaction begun here.
        m_db.setConnectionString(QStringLiteral("Data Source=") + databaseFile);
        m_db.connect();
        m_db.begin();
    }
    ~Writer()
    {
        // Rolls back only when commit was never reached, for example after a throw in fill. Errors
        // are swallowed so the destructor never throws.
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
    // Starts after 1, so the first identifier handed out is 2.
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
        // An empty or unknown parent name gives null, so the department gets level 1 and main_tree
        // 0. byName holds pointers into the caller's list, which is not resized in this loop.
        const Department* parent = byName.value(department.parent);
        department.level = parent ? parent->level + 1 : 1;
        byName.insert(department.name, &department);
        // flag 3 marks a department row. code holds the id as text and expand1 holds the level as
        // text.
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
        // flag 4 marks a bed row. expand10 records whether the bed is occupied, field1 to field4
        // hold the four charges, field5 and field6 are zero, and an empty note is written as NULL.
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
        // bm_id is 0 for a department missing from departmentIds. mzrq is the rent-free date at
        // the check-in time. fyqk is always '应交', and the last three columns are always 0.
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
// month's charges, the deposit paid back, their total and the slip's number of the day.
void writeCheckOuts(Writer& out, QList<const Stay*> leaving)
{
    // leaving is taken by value, so sorting it leaves the caller's list alone. Sorting by
    // check-out puts each day's slips next to each other, which lets the counter restart at each
    // new date.
    std::stable_sort(leaving.begin(), leaving.end(),
                     [](const Stay* a, const Stay* b) { return a->checkOut < b->checkOut; });
    QDate day;
    int ofTheDay = 0;
    for (const Stay* stay : std::as_const(leaving)) {
        if (stay->checkOut.date() != day) {
            day = stay->checkOut.date();
            ofTheDay = 0;
        }
        // The third check-out of a day is numbered yyyyMMdd-003, with the day filled in.
        const QString number =
            day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("-%1").arg(++ofTheDay, 3, 10, QLatin1Char('0'));
        const Bed& bed = *stay->bed;
        // Rent runs from the end of any free week to the check-out, counted against the settlement
        // day.
        const QDate start = RentPeriods::chargeableStart(stay->checkIn.date(), stay->rentFreeUntil);
        const int days = RentPeriods::checkOutRentDays(start, stay->checkOut.date(), kSettlementDay);
        // If a Settlement call fails, the value falls back to "0", so a slip is still written.
        const QString rent = Settlement::rentForDays(days, amount(bed.rent)).value_or(QStringLiteral("0"));
        const QString depositBack = Settlement::depositBack(amount(stay->deposit)).value_or(QStringLiteral("0"));
        const QString total = Settlement::total({amount(bed.charges[0]), amount(bed.charges[3]), amount(bed.charges[1]),
                                                 amount(bed.charges[2]), depositBack, rent})
                                  .value_or(QStringLiteral("0"));
        const Person& p = stay->person;
        // bm stores the department's name here, unlike the bm_id of client_into. memo1 reads
        // "钥匙已交回" whenever the stay has no notes.
        out.db().run(
            QStringLiteral("INSERT INTO tf1(xm, fwcode, cph, flxz, dw, yhzh, bm, rzrq, tfrq, zj, fields1,"
                           " fields2, fields3, fields4, yj, hj, memo1, jsdh) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7,"
                           " ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18)"),
            {p.name, bed.number, p.staffNumber, p.kind, p.unit, p.card, p.department, stay->checkIn, stay->checkOut,
             money(rent), double(bed.charges[0]), double(bed.charges[1]), double(bed.charges[2]),
             double(bed.charges[3]), money(depositBack), money(total),
             stay->notes.isEmpty() ? QStringLiteral("钥匙已交回") : stay->notes, number});
    }
}

// fill calls this first, so the clerk takes baseinfo id 2 under flag 9. The password is stored in
// the form OperatorPassword::stored produces.
void writeOperators(Writer& out)
{
    // A clerk beside the administrator "system" of the new database.
    out.db().run(
        QStringLiteral("INSERT INTO baseinfo(id, flag, code, name, expand1, expand2) VALUES (?1, 9, ?2, ?3, ?4, ?5)"),
        {out.nextBaseinfoId(), QStringLiteral("lijing"), QStringLiteral("李静"),
         OperatorPassword::stored(QStringLiteral("sushe2024")), QStringLiteral("操作员")});
}

void writeEvents(Writer& out, const QDate& today)
{
    for (const Event& event : events()) {
        // What happened in the last fortnight is still being dealt with.
        const bool done = event.daysAgo > 14;
        // flag 10 marks an event row, dated at 9:30. An event from 30 days ago is stored as
        // handled, while one from 9 days ago is still open.
        out.db().run(QStringLiteral("INSERT INTO baseinfo(id, flag, code, expand9, expand20, expand30, expand11)"
                                    " VALUES (?1, 10, ?2, ?3, ?4, ?5, ?6)"),
                     {out.nextBaseinfoId(), event.title, day(today.addDays(-event.daysAgo), QTime(9, 30)),
                      event.content, event.handling.isEmpty() ? QVariant() : QVariant(event.handling), done});
    }
}

void writeContacts(Writer& out, const QDate& today)
{
    // flag 33 marks a contact row, dated daysAgo before today.
    for (const Contact& c : contacts())
        out.db().run(QStringLiteral("INSERT INTO baseinfo(id, flag, name, expand2, expand3, expand4, expand9, expand20)"
                                    " VALUES (?1, 33, ?2, ?3, ?4, ?5, ?6, ?7)"),
                     {out.nextBaseinfoId(), c.name, c.person, c.phone, c.address, day(today.addDays(-c.daysAgo)),
                      c.note.isEmpty() ? QVariant() : QVariant(c.note)});
}

// Two years of the operation log: a login, some functions and a logout on every working day.
void writeLog(Writer& out, const QDate& today)
{
    // A separate stream keeps the log's draws from shifting any of the office's people.
    Draw draw(kSeed + 1);
    const QList<QString> functions = {
        QStringLiteral("人员管理"), QStringLiteral("人员管理"), QStringLiteral("铺位信息"), QStringLiteral("入住查看"),
        QStringLiteral("退房浏览"), QStringLiteral("事件记录"), QStringLiteral("入住概况"), QStringLiteral("数据备份")};
    // Covers the 730 days before today, up to yesterday. Days 6 and 7 (Saturday and Sunday) are
    // skipped.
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
            // The worst case is four steps of 5400 s, six hours after an 8:50 login, which ends at
            // 14:50. That is still before the earliest logout at 17:00.
            time = time.addSecs(draw.between(300, 5400));
            record(draw.pick(functions));
        }
        time = QTime(17, draw.between(0, 40));
        record(QStringLiteral("用户下线"));
    }
}

void writeSettings(const QString& folder)
{
    // The folder is used as a plain prefix, so it must end with a separator.
    const auto write = [&folder](const QString& name, const QByteArray& bytes) {
        QFile file(folder + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write " + file.fileName().toStdString());
    };
    // Both files are GBK-encoded with CRLF line ends. The four field names are in the order that
    // the charges are written.
    write(QStringLiteral("login_sd.ini"),
          encodeGbk(QStringLiteral("[login1]\r\nip=宿舍办公室\r\njsr=%1\r\n").arg(kSettlementDay)));
    write(QStringLiteral("fields.ini"),
          encodeGbk(QStringLiteral("[Ffield]\r\nfield1=水费\r\nfield2=电费\r\nfield3=网费\r\nfield4=管理费\r\n")));
    const QString regions = folder + QStringLiteral("regioncode.dat");
    // The file is copied from the installation only if the folder lacks it, and fill reads it
    // right after this.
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
    // The stays are in check-in order and the first match wins each role. In the else-if chain, a
    // current stay in A that fits the leaving role is never also taken as the current namesake.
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
    // Two residents end up with the same name: one who left building A during last month, and one
    // who has lived there for more than 60 days.
    for (Stay* namesake : {formerNamesake, currentNamesake})
        namesake->person.name = QStringLiteral("张伟");
    facts.namesake = QStringLiteral("张伟");
    facts.namesakeCheckOut = formerNamesake->checkOut.date();
    card->notes = QStringLiteral("靠窗床位，自带书桌");
    card->personal = QStringLiteral("周末回家；紧急联系人：父亲 13951726480");
    facts.cardResidentBed = card->bed->number;
    leaving->notes = QStringLiteral("钥匙两把");
    facts.leavingResidentBed = leaving->bed->number;

    // Takes the first vacant bed of A in bed order. Its amounts are the deposit, the rent and then
    // the four charges, all as text.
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
    // The settings must be written first, because this step puts regioncode.dat into the folder
    // that is read next.
    writeSettings(folder);
    RegionEntries regions;
    if (!loadRegionCodeFile(folder + QStringLiteral("regioncode.dat"), regions))
        throw std::runtime_error("cannot read regioncode.dat");
    Office office(today, regions);
    // Runs before any writing, so the renamed residents and their new notes reach the database.
    const Facts facts = chooseFeatured(office, today);

    Writer out(folder + QStringLiteral("ss.mdb"));
    // The operator, departments, beds, events and contacts all share the one baseinfo counter, so
    // this call order fixes their identifiers.
    writeOperators(out);
    writeDepartments(out, office.departments);
    // Built only after writeDepartments has given each department its id.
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
    // client_into ids run from 1 to the number of stays, so that count is the last id used.
    out.db().run(QStringLiteral("INSERT INTO maxvalue(tablename, id) VALUES ('client_into', ?1)"),
                 {qint64(office.stays.size())});
    out.commit();
    return facts;
}

} // namespace DemoOffice
