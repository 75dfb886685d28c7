/*
 * Fills an existing program database with a synthetic office: room and expense types when none
 * exist, buildings, rooms with their leases, monthly meter-reading bills, check-outs, expenses,
 * other income and bookings, over the last `months` months up to today. generate opens the SQLite
 * file directly, drops the secondary indexes of the touched tables, runs a Generator inside one
 * immediate transaction and rebuilds the indexes before committing. Generator takes ids past both
 * each table's largest id and the ids in maxvalue, and records every id it hands out in maxvalue
 * at the end. All randomness comes from one seeded Random, so the same database, seed, today and
 * parameters give the same rows.
 */
#include "OfficeGenerator.h"

#include "data/Connection.h"
#include "services/AppPaths.h"
#include "services/Clock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace OfficeGenerator {

namespace {

// Written to clientflag on every row this file inserts.
const char* const kFlag = "6666666666";
const char* const kComp = "安居物业管理处";

// PayType indexes the three parallel tables below, so their order must match the enum.
enum PayType { Monthly, Quarterly, HalfYear, Yearly, Daily };
const char* const kTypeName[] = {"月交租", "季度交租", "半年交租", "年交租", "按天交租"};
// Daily counts as one month here, but lease and bills handle Daily on their own paths.
const int kTypeMonths[] = {1, 3, 6, 12, 1};
const int kTypeId[] = {2, 4, 6, 7, 1}; // position in the payment-type table

const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                 "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗",
                                 "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯", "邓", "曹",
                                 "彭", "曾", "肖", "田", "董", "袁", "潘", "蒋", "蔡", "余"};
const char* const kGiven[] = {"伟", "芳", "娜", "秀", "英", "敏", "静", "丽", "强", "磊",
                              "军", "洋", "勇", "艳", "杰", "娟", "涛", "明", "超", "兰",
                              "霞", "平", "刚", "桂", "华", "建", "国", "志", "红", "玉",
                              "梅", "鑫", "宇", "浩", "然", "轩", "欣", "怡", "佳", "琪"};
const char* const kRegions[] = {"440304", "440305", "440106", "430102", "420106", "510107",
                                "360102", "410105", "450103", "350203", "441302", "445102"};
// The 17 body digits are weighted by kIdWeights, and the sum modulo 11 picks the check character
// from kIdCheck.
const int kIdWeights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
const char kIdCheck[] = "10X98765432";
const char* const kIncomeTypes[] = {"停车费", "违约金", "维修收入", "广告位", "押金没收"};

// Rounds to cents with std::round, so 33.333 becomes 33.33 and halves go away from zero.
double round2(double v) {
    return std::round(v * 100.0) / 100.0;
}

// A small, fast generator whose sequence is the same on every platform and library.
class Random {
public:
    // The seed is scaled and offset before use, so seed 0 does not start from a zero state. Each
    // next() adds a fixed constant to the state and mixes the result with shifts, xors and
    // multiplies, all in 64-bit integers.
    explicit Random(quint64 seed) : m_state(seed * 0x9E3779B97F4A7C15ULL + 0x1234567ULL) {}
    quint64 next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // The top 53 bits times 2^-53 give a double in [0, 1).
    double random() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // a..b, both included
    qint64 randint(qint64 a, qint64 b) { return a + qint64(next() % quint64(b - a + 1)); }
    double uniform(double a, double b) { return a + (b - a) * random(); }
    // Picks item next() % N. The same number of draws happens whatever the item type, so the order
    // of calls alone fixes the sequence.
    template <typename T, size_t N> T choice(const T (&items)[N]) { return items[next() % N]; }
    template <typename T> T choice(std::initializer_list<T> items) {
        return items.begin()[next() % items.size()];
    }

private:
    quint64 m_state;
};

// Months are counted as year*12 + month - 1, days as Julian day numbers.
struct Cal {
    // For year y and month m, mi = y*12 + m − 1. first gives the Julian day of the 1st and dim the
    // length of that month.
    static qint64 first(int mi) { return QDate(mi / 12, mi % 12 + 1, 1).toJulianDay(); }
    static int dim(int mi) { return QDate(mi / 12, mi % 12 + 1, 1).daysInMonth(); }
    // Day d of month mi, clamped to its last day.
    static qint64 day(int mi, int d) { return first(mi) + std::min(d, dim(mi)) - 1; }
    // Settlement day j of month mi (0 = the last day).
    static qint64 jday(int mi, int j) {
        const int n = dim(mi);
        return first(mi) + (j == 0 || j > n ? n : j) - 1;
    }
    static std::pair<int, int> miDay(qint64 o) {
        int y, m, d;
        QDate::fromJulianDay(o).getDate(&y, &m, &d);
        return {y * 12 + m - 1, d};
    }
    // Keeps the day of month and clamps it to the target month, so January 31 shifted one month in
    // a non-leap year gives February 28.
    static qint64 shift(qint64 o, int months) {
        const auto [mi, d] = miDay(o);
        return day(mi + months, d);
    }
    // Formats as yyyy-MM-dd, the date text every table here stores.
    static std::string txt(qint64 o) {
        int y, m, d;
        QDate::fromJulianDay(o).getDate(&y, &m, &d);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
        return buf;
    }
};

// Turns a month index into yyyymm, so March of year y becomes y*100 + 3.
int ymn(int mi) {
    return (mi / 12) * 100 + mi % 12 + 1;
}

// %g keeps whole numbers plain, so 900 becomes "900" and 3.5 becomes "3.5".
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

using Value = std::variant<std::monostate, qint64, double, std::string>;
Value null() {
    return {};
}
// A null pointer gives a null value, which lets the optional text choices below pick nullptr and
// store NULL.
Value text(const char* s) {
    return s ? Value(std::string(s)) : Value();
}
Value text(std::string s) {
    return Value(std::move(s));
}
Value integer(qint64 v) {
    return Value(v);
}
Value real(double v) {
    return Value(v);
}

// Every SQLite error in Db becomes this exception. generate catches it, rolls back and returns the
// message.
struct SqlFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The prepared statements it caches are finalized in the destructor, so a Db must be destroyed
// before its handle is closed, as generate does by scoping it.
class Db {
public:
    explicit Db(sqlite3* db) : m_db(db) {}
    ~Db() {
        for (auto& [sql, st] : m_statements)
            sqlite3_finalize(st);
    }
    // sqlite3_exec accepts several statements separated by semicolons. The error quotes at most
    // the first 200 characters of the SQL.
    void exec(const std::string& sql) {
        char* msg = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
            const std::string why = msg ? msg : "?";
            sqlite3_free(msg);
            throw SqlFailure(sql.substr(0, 200) + ": " + why);
        }
    }
    // Runs `sql` and hands each row's columns to `row`.
    template <typename F> void each(const std::string& sql, F row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw SqlFailure(sql + ": " + sqlite3_errmsg(m_db));
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            row(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            throw SqlFailure(sql + ": " + sqlite3_errmsg(m_db));
    }
    // Returns the first column of the last row. No row, or a NULL such as max(id) of an empty
    // table, gives 0.
    qint64 scalar(const std::string& sql) {
        qint64 v = 0;
        each(sql, [&](sqlite3_stmt* st) { v = sqlite3_column_int64(st, 0); });
        return v;
    }
    // Inserts one row given as column/value pairs; statements are kept per column list.
    void insert(const char* table, const std::vector<std::pair<const char*, Value>>& row) {
        std::string key = table;
        for (const auto& [col, v] : row)
            key += std::string(",") + col;
        sqlite3_stmt*& st = m_statements[key];
        if (!st) {
            std::string sql = std::string("INSERT INTO ") + table + " (";
            std::string marks;
            for (size_t i = 0; i < row.size(); ++i) {
                sql += (i ? "," : "") + std::string(row[i].first);
                marks += i ? ",?" : "?";
            }
            sql += ") VALUES (" + marks + ")";
            if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
                throw SqlFailure(sql + ": " + sqlite3_errmsg(m_db));
        }
        for (size_t i = 0; i < row.size(); ++i) {
            const int n = int(i) + 1;
            const Value& v = row[i].second;
            if (const auto* p = std::get_if<qint64>(&v))
                sqlite3_bind_int64(st, n, *p);
            else if (const auto* d = std::get_if<double>(&v))
                sqlite3_bind_double(st, n, *d);
            else if (const auto* s = std::get_if<std::string>(&v))
                sqlite3_bind_text(st, n, s->data(), int(s->size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(st, n);
        }
        const int rc = sqlite3_step(st);
        // The reset comes before the result check, so a cached statement stays reusable even after
        // a failed insert.
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            throw SqlFailure(std::string("INSERT INTO ") + table + ": " + sqlite3_errmsg(m_db));
    }

private:
    sqlite3* m_db;
    std::map<std::string, sqlite3_stmt*> m_statements;
};

// State carried across one room's successive leases: the meters keep rising, the balance carries
// to the next lease, and lastMonth stops a new lease from billing a month already billed.
struct Room {
    qint64 id = 0;
    std::string code, building, fwcode;
    double rent = 0;
    std::array<double, 4> fees{};   // the two fixed fees, field1, field2
    std::array<double, 4> prices{}; // hot water, cold water, electricity, gas
    std::array<double, 4> meters{}; // readings, rising across leases
    std::array<double, 4> use{};    // typical monthly usage
    std::optional<qint64> paidUntil;
    std::optional<qint64> checkedOut;
    int lastMonth = -1; // month of the room's newest bill
    double balance = 0;
};

// One tenancy as lease writes it, and as bills and checkOut read it.
struct Lease {
    qint64 id = 0, client = 0;
    std::string name, phone, idNumber, contract;
    PayType type = Monthly;
    int j = 0; // settlement day, 0 = month end
    double rent = 0;
    qint64 start = 0, end = 0, firstPaidUntil = 0;
    int occupants = 1;
};

class Generator {
public:
    // today comes from the parameters, or from Clock when they have none. The window is the
    // `months` months ending with the current one, so 12 months with today in May starts in June
    // of the previous year.
    Generator(Db& db, const Params& p, Summary& s)
        : m_db(db), m_rng(p.seed), m_rooms(p.rooms), m_months(p.months), m_summary(s) {
        const QDate today = p.today.isValid() ? p.today : Clock::today();
        m_today = today.toJulianDay();
        m_curMonth = today.year() * 12 + today.month() - 1;
        m_firstMonth = m_curMonth - m_months + 1;
        // The next id is one past the largest of the table's own ids, the ids maxvalue records for
        // it, and 0. New rows never reuse an id the program has already counted.
        for (const char* t : {"baseinfo", "client_into", "cb", "tf"}) {
            const qint64 inTable = db.scalar(std::string("select max(id) from ") + t);
            const qint64 counted =
                db.scalar(std::string("select max(id) from maxvalue where tablename='") + t + "'");
            m_nextId[t] = std::max({inTable, counted, qint64(0)}) + 1;
        }
    }

    // The order matters. masterData supplies the room types that room needs, buildings supplies
    // the building numbers, and ledgers reads the occupied and empty rooms the room calls collect.
    // The maxvalue rows go last, once every id is known.
    void run() {
        masterData();
        buildings();
        const qint64 nb = qint64(m_buildings.size());
        for (qint64 b = 0; b < nb; ++b) {
            // Rooms are split evenly, with the earlier buildings taking one extra, so 10 rooms
            // over 3 buildings give 4, 3 and 3.
            const qint64 n = m_rooms / nb + (b < m_rooms % nb ? 1 : 0);
            for (qint64 r = 0; r < n; ++r) { // ten rooms a floor: A3#0101 .. A3#0410
                char code[64];
                std::snprintf(code, sizeof code, "%s#%02d%02d", m_buildings[b].first.c_str(),
                              int(r / 10 + 1), int(r % 10 + 1));
                room(code, m_buildings[b].first);
            }
        }
        ledgers();
        for (const auto& [table, ids] : m_handedOut)
            for (qint64 id : ids)
                m_db.insert("maxvalue", {{"tablename", text(table)}, {"id", integer(id)}});
    }

private:
    // Every id handed out is remembered in m_handedOut for the maxvalue rows that run writes.
    qint64 nid(const std::string& table) {
        const qint64 id = m_nextId[table]++;
        m_handedOut[table].push_back(id);
        return id;
    }

    // A surname plus one or two given characters, two with probability 2/3.
    std::string name() {
        std::string n = m_rng.choice(kSurnames);
        const int parts = m_rng.choice({1, 2, 2});
        for (int i = 0; i < parts; ++i)
            n += m_rng.choice(kGiven);
        return n;
    }

    // Eleven digits: a two-digit prefix, one more digit, then eight zero-padded digits.
    std::string phone() {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s%d%08d", m_rng.choice({"13", "15", "18", "17"}),
                      int(m_rng.randint(0, 9)), int(m_rng.randint(0, 99999999)));
        return buf;
    }

    // A valid identity number with its sex and birth date.
    void idNumber(std::string& number, std::string& sex, std::string& birth) {
        // The day is capped at 28, so every month drawn gives a valid date.
        const QDate b(int(m_rng.randint(1960, 2004)), int(m_rng.randint(1, 12)),
                      int(m_rng.randint(1, 28)));
        char body[32];
        std::snprintf(body, sizeof body, "%s%04d%02d%02d%03d", m_rng.choice(kRegions), b.year(),
                      b.month(), b.day(), int(m_rng.randint(1, 999)));
        int s = 0;
        for (int i = 0; i < 17; ++i)
            s += (body[i] - '0') * kIdWeights[i];
        number = std::string(body) + kIdCheck[s % 11];
        // The last body digit decides the sex: odd gives 男, even gives 女.
        sex = (body[16] - '0') % 2 ? "男" : "女";
        birth = Cal::txt(b.toJulianDay());
    }

    // The paid-until date a check-in gives (rent-cycle rule; daily leases: the caller).
    qint64 paidUntilAtCheckIn(PayType type, int j, qint64 s) {
        const auto [mi, d] = Cal::miDay(s);
        if (type == Monthly) {
            if (j == 0)
                return d == Cal::dim(mi) ? Cal::jday(mi + 1, 0) : Cal::jday(mi, 0);
            if (d == j)
                return Cal::shift(s, 1);
            return d < j ? Cal::day(mi, j) : Cal::day(mi + 1, j);
        }
        return Cal::jday(mi + kTypeMonths[type], j);
    }

    // Existing room types (flag 13) and expense types (flag 22) are reused as they are, and new
    // ones are added only when a kind has none.
    void masterData() {
        m_db.each("select id, code from baseinfo where flag=13", [&](sqlite3_stmt* st) {
            const char* code = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            m_roomTypes.push_back({sqlite3_column_int64(st, 0), code ? code : ""});
        });
        for (const char* t : {"单间", "一房一厅", "两房一厅", "商铺"}) {
            if (!m_roomTypes.empty())
                break;
            const qint64 id = nid("baseinfo");
            m_db.insert("baseinfo", {{"id", integer(id)},
                                     {"flag", integer(13)},
                                     {"code", text(t)},
                                     {"clientflag", text(kFlag)}});
            m_roomTypes.push_back({id, t});
        }
        m_db.each("select id, code from baseinfo where flag=22", [&](sqlite3_stmt* st) {
            const char* code = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            m_expenseTypes.push_back({sqlite3_column_int64(st, 0), code ? code : ""});
        });
        if (m_expenseTypes.empty()) {
            for (const char* t : {"维修费", "公共水电", "工资", "办公费", "税费", "清洁费"}) {
                const qint64 id = nid("baseinfo");
                m_db.insert("baseinfo", {{"id", integer(id)},
                                         {"flag", integer(22)},
                                         {"code", text(t)},
                                         {"clientflag", text(kFlag)}});
                m_expenseTypes.push_back({id, t});
            }
        }
        // Fills in the company name and phone only where comp is null or empty, and leaves set
        // values alone.
        m_db.exec(std::string("update cs set comp='") + kComp +
                  "', lxdh='0755-26661234' where coalesce(comp,'')=''");
    }

    // Makes about one building per 40 rooms and at least one, so 100 rooms give llround(2.5) = 3.
    // Numbers already used by a building or as a room-code prefix are skipped.
    void buildings() {
        const qint64 wanted = std::max<qint64>(1, std::llround(m_rooms / 40.0));
        std::set<std::string> used;
        m_db.each("select expand4 from baseinfo where flag=16 union select substr(code, 1, "
                  "instr(code, '#') - 1) from baseinfo where flag=4 and code like '%#%'",
                  [&](sqlite3_stmt* st) {
                      if (const auto* t = sqlite3_column_text(st, 0))
                          used.insert(reinterpret_cast<const char*>(t));
                  });
        static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
        const int nl = int(sizeof letters) - 1;
        for (int k = 0; qint64(m_buildings.size()) < wanted; ++k) {
            const std::string no =
                std::string(1 + k / (9 * nl), letters[(k / 9) % nl]) + std::to_string(k % 9 + 1);
            if (used.count(no))
                continue;
            char addr[128];
            std::snprintf(addr, sizeof addr, "%s路%d号%s栋",
                          m_rng.choice({"滨海", "兴华", "南山", "前进", "创业", "桃园"}),
                          int(m_rng.randint(1, 300)), no.c_str());
            m_db.insert("baseinfo", {{"id", integer(nid("baseinfo"))},
                                     {"flag", integer(16)},
                                     {"code", text(addr)},
                                     {"expand4", text(no)},
                                     {"expand18", text("房屋出租")},
                                     {"tp1", text("住宅")},
                                     {"expand30", text(no)},
                                     {"istrue", integer(1)},
                                     {"clientflag", text(kFlag)}});
            m_buildings.push_back({no, addr});
            ++m_summary.buildings;
        }
    }

    // A recent lease is daily 25% of the time. Otherwise 84% are monthly, 9% quarterly, 4%
    // half-yearly and 3% yearly.
    PayType pickType(bool recent) {
        if (recent && m_rng.random() < 0.25)
            return Daily;
        const double u = m_rng.random();
        return u < 0.84 ? Monthly : u < 0.93 ? Quarterly : u < 0.97 ? HalfYear : Yearly;
    }

    // Draws the room's prices, fees, meters and usage, runs its leases, and only then writes the
    // room row, which needs the paidUntil, balance and checkedOut the leases set. Every draw
    // advances the shared generator, so reordering draws changes every later row for the same
    // seed.
    void room(const std::string& code, const std::string& building) {
        Room r;
        r.id = nid("baseinfo");
        r.code = code;
        r.building = building;
        char fwcode[16];
        std::snprintf(fwcode, sizeof fwcode, "N%06lld", static_cast<long long>(r.id));
        r.fwcode = fwcode;
        // Rent runs from 600 to 3000 in steps of 50.
        r.rent = double(600 + 50 * m_rng.randint(0, 48));
        const auto& type = m_roomTypes[m_rng.next() % m_roomTypes.size()];
        const bool shop = type.second == "商铺";
        // The first two fees are kept as text because they go into text columns, and they are
        // parsed once for the numeric fees.
        const char* fee1 = m_rng.choice({"0", "20", "30"});
        const char* fee2 = m_rng.choice({"0", "0", "10", "50"});
        r.fees = {std::atof(fee1), std::atof(fee2), m_rng.choice({0.0, 30.0, 50.0, 80.0}),
                  m_rng.choice({0.0, 0.0, 10.0})};
        r.prices = {
            m_rng.choice({0.0, 0.0, 18.0, 25.0}), m_rng.choice({3.0, 3.5, 4.0, 4.5, 5.0, 5.5, 6.0}),
            m_rng.choice({0.6, 0.68, 0.8, 0.9, 1.0, 1.2}), m_rng.choice({0.0, 0.0, 2.8, 3.5})};
        // Hot water and gas get no meter reading or usage when the room has no price for them.
        r.meters = {r.prices[0] ? double(m_rng.randint(0, 300)) : 0.0,
                    double(m_rng.randint(100, 3000)), double(m_rng.randint(1000, 30000)),
                    r.prices[3] ? double(m_rng.randint(0, 2000)) : 0.0};
        r.use = {r.prices[0] ? m_rng.uniform(0.5, 4) : 0.0, m_rng.uniform(2, 12),
                 m_rng.uniform(40, 380), r.prices[3] ? m_rng.uniform(3, 18) : 0.0};
        // advanceDays is stored as tq_ts and subtracted from the paid-until date to give zjyxq_ys.
        const int advanceDays = m_rng.choice({0, 0, 0, 0, 3, 7});

        const qint64 windowStart = Cal::day(m_firstMonth, 1);
        // 60% of earlier leases start in the three years before the window. The rest start inside
        // it, at least 60 days before check-out when the window allows; the max keeps the range
        // valid when it does not.
        auto earlierStart = [&](qint64 checkOut) {
            return m_rng.random() < 0.6
                       ? m_rng.randint(windowStart - 3 * 365, windowStart - 1)
                       : m_rng.randint(windowStart, std::max(windowStart, checkOut - 60));
        };
        bool occupied = false;
        // 10% of rooms are empty now, and 70% of those had a lease checked out between lo and
        // today. lo is 240 days back, but no earlier than 20 days into the window and never after
        // today.
        if (m_rng.random() < 0.10) {
            // empty now; most had a lease that ended recently
            if (m_rng.random() < 0.7) {
                const qint64 lo = std::min(m_today, std::max(windowStart + 20, m_today - 240));
                const qint64 tc = m_rng.randint(lo, m_today);
                lease(r, earlierStart(tc), pickType(false), tc);
                r.checkedOut = tc;
            }
            m_emptyRooms.push_back(r);
        } else {
            // 15% of occupied rooms changed tenants inside the window. The next lease starts 1 to
            // 15 days after check-out, capped at today, and may be daily if it began within the
            // last 120 days.
            if (m_rng.random() < 0.15 && windowStart + 60 <= m_today) {
                const qint64 tc = m_rng.randint(windowStart + 60, m_today);
                lease(r, earlierStart(tc), pickType(false), tc);
                r.checkedOut = tc;
                const qint64 s2 = std::min(tc + m_rng.randint(1, 15), m_today);
                lease(r, s2, pickType(m_today - s2 < 120), std::nullopt);
            } else {
                // Otherwise one lease began before the window and is still active.
                lease(r, m_rng.randint(windowStart - 3 * 365, windowStart - 1), pickType(false),
                      std::nullopt);
            }
            occupied = true;
            // The extra balance is added after the leases have billed, so it only reaches the room
            // row's yskye.
            if (m_rng.random() < 0.03)
                r.balance += m_rng.choice({-80.0, -30.0, 20.0, 50.0, 120.0, 300.0});
            m_occupied.push_back(r);
            ++m_summary.occupiedRooms;
        }
        ++m_summary.rooms;

        // expand23 takes the part of the code after '#'. expand4, expand5 and ckzj all hold the
        // rent.
        std::vector<std::pair<const char*, Value>> row = {
            {"id", integer(r.id)},
            {"flag", integer(4)},
            {"code", text(code)},
            {"expand23", text(code.substr(code.find('#') + 1))},
            {"name", text(kComp)},
            {"expand1",
             text(std::to_string(m_rng.choice({15, 18, 20, 25, 30, 35, 45, 60, 75, 90})))},
            {"expand3", text(m_rng.choice<const char*>(
                            {"空调", "热水器", "空调 热水器", "床 衣柜", nullptr}))},
            {"expand4", text(num(r.rent))},
            {"expand5", text(num(r.rent))},
            {"ckzj", real(r.rent)},
            {"expand6", text("总水表")},
            {"zdb", text("总电表")},
            {"expand7", text(building)},
            {"expand8", integer(type.first)},
            {"fwlx", text(type.second)},
            {"expand13", text(fee1)},
            {"expand14", text(fee2)},
            {"field1", real(r.fees[2])},
            {"field2", real(r.fees[3])},
            {"field3", real(0)},
            {"field4", real(0)},
            {"field5", real(0)},
            {"field6", real(0)},
            {"expand17", integer(0)},
            {"expand11", integer(0)},
            {"expand12", real(0)},
            {"expand18", text(shop ? "商铺出租" : "房屋出租")},
            {"tp1", text("住宅")},
            {"expand30", text(building)},
            {"z1", real(r.prices[0])},
            {"z2", real(r.prices[1])},
            {"z3", real(r.prices[2])},
            {"z4", real(r.prices[3])},
            {"yj1", real(0)},
            {"yj2", real(m_rng.choice({0.0, 50.0}))},
            {"yj3", real(0)},
            {"yj4", real(0)},
            {"yskye", real(occupied ? r.balance : 0.0)},
            {"bm_id", integer(r.id)},
            {"dxze", text(r.fwcode)},
            {"tq_ts", integer(advanceDays)},
            {"expand10", integer(occupied ? 1 : 0)},
            {"istrue", integer(1)},
            {"is_sc", integer(0)},
            {"expand9", r.checkedOut ? text(Cal::txt(*r.checkedOut)) : null()},
            {"zjyxq", occupied && r.paidUntil ? text(Cal::txt(*r.paidUntil)) : null()},
            {"zjyxq_ys",
             occupied && r.paidUntil ? text(Cal::txt(*r.paidUntil - advanceDays)) : null()},
            {"clientflag", text(kFlag)},
        };
        m_db.insert("baseinfo", row);
    }

    // One lease of the room from day s; `endAt` is its check-out day (none: still active).
    void lease(Room& room, qint64 s, PayType type, std::optional<qint64> endAt) {
        Lease L;
        L.type = type;
        L.start = s;
        const int sday = Cal::miDay(s).second;
        // the settlement day as the default rule makes it
        L.j = (sday == 1 || sday == 30 || sday == 31) ? 0 : sday - 1;
        const int months = m_rng.choice({12, 12, 24, 36});
        // The lease runs 12, 24 or 36 months less a day, so a start on the 10th ends on the 9th.
        L.end = Cal::shift(s, months) - 1;
        // A daily lease runs 60 to 150 days at the monthly rent / 30, rounded, and is paid to its
        // end at check-in.
        if (type == Daily) {
            L.end = s + m_rng.randint(60, 150);
            L.rent = round2(room.rent / 30.0);
            L.firstPaidUntil = L.end;
        } else {
            L.rent = room.rent;
            L.firstPaidUntil = paidUntilAtCheckIn(type, L.j, s);
        }
        // The deposit is one month of the room's rent.
        const double deposit = room.rent;

        // first-period amounts as the check-in computes them
        const auto [smi, h] = Cal::miDay(s);
        const int a = Cal::dim(smi);
        double firstRent;
        std::array<double, 4> fees{};
        int days;
        if (type == Daily) {
            days = int(L.end - s);
            firstRent = round2(days * L.rent);
            for (int i = 0; i < 4; ++i)
                fees[i] = round2(room.fees[i]);
        } else {
            const int n = kTypeMonths[type];
            const int jj = L.j ? L.j : a;
            // Days in the first period, with a = days in the start month and h = start day. If h
            // equals the settlement day, the whole month counts. Before it, jj − h + 1 days count.
            // After it, a − h + jj + 1 days count. So a = 31, h = 10, j = 9 gives 31, and h = 5, j
            // = 9 gives 5.
            days = h == jj ? a : h < jj ? jj - h + 1 : a - h + jj + 1;
            // The first period is the prorated days plus n − 1 whole months. A quarterly lease at
            // 900 with 5 of 30 days gives 900·5/30 + 2·900 = 1950.
            firstRent = round2(h == jj ? n * L.rent : L.rent * days / a + (n - 1) * L.rent);
            for (int i = 0; i < 4; ++i)
                fees[i] = round2(room.fees[i] * days / a + (n - 1) * room.fees[i]);
        }
        // The check-in total includes the deposit, the first rent and the four prorated fees.
        const double total = round2(deposit + firstRent + fees[0] + fees[1] + fees[2] + fees[3]);

        const bool active = !endAt;
        L.client = nid("baseinfo");
        L.name = name();
        std::string sex, birth;
        idNumber(L.idNumber, sex, birth);
        L.phone = phone();
        // The client points at the room (expand8) and is marked active only while the lease is
        // active. An ended lease records its check-out day in js_date.
        m_db.insert("baseinfo",
                    {{"id", integer(L.client)},
                     {"flag", integer(2)},
                     {"code", text(std::to_string(L.client))},
                     {"name", text(L.name)},
                     {"expand1", text(sex)},
                     {"expand2", text(L.idNumber)},
                     {"expand3", text(m_rng.choice<const char*>(
                                     {"个体", "某电子厂", "某物流公司", "自由职业", nullptr}))},
                     {"expand4", text(L.phone)},
                     {"expand5", text("广东省")},
                     {"expand6", text(room.building)},
                     {"expand7", text(kComp)},
                     {"expand8", integer(active ? room.id : 0)},
                     {"expand9", text(birth)},
                     {"expand15", text(Cal::txt(s - m_rng.randint(0, 5)))},
                     {"istrue", integer(active ? 1 : 0)},
                     {"js_date", endAt ? text(Cal::txt(*endAt)) : null()},
                     {"js_man", text(room.code)},
                     {"zdb", text(room.code)},
                     {"zjyxq", text(Cal::txt(s))},
                     {"clientflag", text(kFlag)}});
        ++m_summary.clients;

        char contract[40];
        // The contract number is HT, the start date as yyyyMMdd, and a five-digit sequence that
        // runs across all leases.
        std::snprintf(
            contract, sizeof contract, "HT%s%05d",
            QDate::fromJulianDay(s).toString(QStringLiteral("yyyyMMdd")).toLatin1().constData(),
            ++m_contractSeq);
        L.contract = contract;
        L.id = nid("client_into");
        L.occupants = int(m_rng.randint(1, 4));
        // The meters are copied before bills advances them, so the lease row records the readings
        // at check-in.
        const std::array<double, 4> startMeters = room.meters;
        // bills runs before the lease row is written because zjyxq_zx needs the paid-until date
        // the bills reach.
        const qint64 paidUntil = bills(room, L, endAt);

        m_db.insert("client_into", {{"id", integer(L.id)},
                                    {"fw_id", integer(room.id)},
                                    {"fw_code", text(room.code)},
                                    {"fwcode", text(room.fwcode)},
                                    {"glc", text(room.building)},
                                    {"bm_id", integer(room.id)},
                                    {"kh_id", integer(L.client)},
                                    {"kh_id1", integer(0)},
                                    {"kh_id2", integer(0)},
                                    {"kh_id3", integer(0)},
                                    {"kh_id4", integer(0)},
                                    {"kh_id5", integer(0)},
                                    {"zkhname", text(L.name)},
                                    {"lxdh", text(L.phone)},
                                    {"sfzh", text(L.idNumber)},
                                    {"hth", text(L.contract)},
                                    {"startdate", text(Cal::txt(s))},
                                    {"enddate", text(Cal::txt(L.end))},
                                    {"kdrq", text(Cal::txt(s))},
                                    {"jfdate", integer(L.j)},
                                    {"jzlx", text(kTypeName[type])},
                                    {"jzlx_old", text(kTypeName[type])},
                                    {"jzlx_id", integer(kTypeId[type])},
                                    {"jznum", integer(L.occupants)},
                                    {"fwzj", real(L.rent)},
                                    {"bszj", real(room.rent * months)},
                                    {"sbyj", real(deposit)},
                                    {"yjfy", real(firstRent)},
                                    {"yj1", real(0)},
                                    {"yj2", real(0)},
                                    {"yj3", real(0)},
                                    {"yj4", real(0)},
                                    {"rzds", real(fees[0])},
                                    {"rzqt", real(fees[1])},
                                    {"field1", real(fees[2])},
                                    {"field2", real(fees[3])},
                                    {"field3", real(0)},
                                    {"field4", real(0)},
                                    {"field5", real(0)},
                                    {"field6", real(0)},
                                    {"rzzf", real(0)},
                                    {"rzfzts", integer(days)},
                                    {"czje", real(0)},
                                    {"hj", real(total)},
                                    {"ysje", real(total)},
                                    {"yskye", real(0)},
                                    {"rs", real(startMeters[0])},
                                    {"ls", real(startMeters[1])},
                                    {"df", real(startMeters[2])},
                                    {"mq", real(startMeters[3])},
                                    {"cs_cb_date", text(Cal::txt(s))},
                                    {"jsrq", text(Cal::txt(L.firstPaidUntil))},
                                    {"zjyxq", text(Cal::txt(L.firstPaidUntil))},
                                    {"zjyxq_zx", text(Cal::txt(paidUntil))},
                                    {"zjdzrq", text("2000-01-01")},
                                    {"zpq", integer(0)},
                                    {"yjfz", integer(1)},
                                    {"isdsf", integer(fees[0] ? 1 : 0)},
                                    {"isswf", integer(fees[1] ? 1 : 0)},
                                    {"isls", integer(0)},
                                    {"isrs", integer(0)},
                                    {"isdf", integer(0)},
                                    {"ismq", integer(0)},
                                    {"istrue", integer(active ? 1 : 0)},
                                    {"tfdate", endAt ? text(Cal::txt(*endAt)) : null()},
                                    {"kdr", text("system")},
                                    {"oprname", text("system")},
                                    {"clientflag", text(kFlag)},
                                    {"is_sc", integer(0)}});
        ++m_summary.leases;
        if (active) {
            ++m_summary.activeLeases;
            room.paidUntil = paidUntil;
        } else {
            checkOut(room, L, *endAt, paidUntil);
        }
    }

    // The monthly bills of one lease; returns the lease's paid-until day.
    qint64 bills(Room& room, const Lease& L, std::optional<qint64> endAt) {
        const int n = kTypeMonths[L.type];
        const int smi = Cal::miDay(L.start).first;
        // Monthly leases start billing in the month of their first paid-until date, other types
        // the month after the start. Billing never starts before the window or before the month
        // after the room's previous bill.
        int first = L.type == Monthly ? Cal::miDay(L.firstPaidUntil).first : smi + 1;
        // one reading per room and month: a new lease starts after the old one's last bill
        first = std::max({first, m_firstMonth, room.lastMonth + 1});
        int last;
        if (!endAt) {
            // An active lease bills the current month once its settlement day has been reached,
            // and otherwise stops at the previous month. An ended lease bills each month whose
            // settlement day falls before check-out.
            last = Cal::jday(m_curMonth, L.j) <= m_today ? m_curMonth : m_curMonth - 1;
        } else {
            last = first - 1;
            for (int mi = first; Cal::jday(mi, L.j) < *endAt; ++mi)
                last = mi;
        }
        // When last is below first, count is zero or negative: no bills are written and lastMonth
        // is left unchanged.
        const int count = last - first + 1;
        // tenants pay a few days after the reading; some owe their newest one or two bills
        int unpaid = 0;
        // Only active leases leave bills unpaid: 90% none, 7% the newest one, 3% the newest two.
        if (!endAt) {
            const double u = m_rng.random();
            unpaid = u < 0.90 ? 0 : u < 0.97 ? 1 : 2;
        }
        std::optional<int> nextRent;
        qint64 paidEnd;
        // paidEnd is the zjyxq a bill carries when it has no rent in it. For quarterly,
        // half-yearly and yearly leases, the next rent month steps from the first paid-until month
        // in n-month strides to the first billed month or later.
        if (L.type == Monthly) {
            paidEnd = Cal::jday(first, L.j);
        } else if (L.type == Daily) {
            paidEnd = L.end;
        } else {
            int rentMonth = Cal::miDay(L.firstPaidUntil).first;
            while (rentMonth < first)
                rentMonth += n;
            nextRent = rentMonth;
            paidEnd = Cal::jday(rentMonth, L.j);
        }
        qint64 leasePaidUntil = paidEnd;
        const bool active = !endAt;
        std::optional<qint64> prevReading;
        double carried = room.balance; // remainder of a part payment, owed with the next bill
        for (int k = 0; k < count; ++k) {
            const int mi = first + k;
            const qint64 rd = Cal::jday(mi, L.j);
            // The day of month of the reading, after clamping for short months.
            const int jd = int(rd - Cal::first(mi) + 1);
            double rent;
            qint64 end;
            int mult;
            if (L.type == Monthly) {
                rent = L.rent;
                end = Cal::jday(mi + 1, L.j);
                mult = 1;
            } else if (L.type == Daily) {
                rent = 0;
                end = L.end;
                mult = 0;
            } else if (nextRent && mi == *nextRent) {
                rent = L.rent * n;
                end = Cal::jday(mi + n, L.j);
                nextRent = mi + n;
                paidEnd = end;
                mult = n;
            } else {
                rent = 0;
                end = paidEnd;
                mult = 0;
            }
            const std::array<double, 4> up = room.meters;
            std::array<double, 4> usage = {
                room.prices[0] ? std::round(room.use[0] * m_rng.uniform(0.5, 1.5)) : 0.0,
                std::round(room.use[1] * m_rng.uniform(0.6, 1.4)),
                std::round(room.use[2] * m_rng.uniform(0.6, 1.5)),
                room.prices[3] ? std::round(room.use[3] * m_rng.uniform(0.5, 1.5)) : 0.0};
            std::array<double, 4> charge{};
            for (int i = 0; i < 4; ++i) {
                room.meters[i] += usage[i];
                charge[i] = round2(usage[i] * room.prices[i]);
            }
            // mult is 0 on bills without rent, so fixed fees are charged only with rent. Monthly
            // bills carry them every month.
            const std::array<double, 4> fee = {room.fees[0] * mult, room.fees[1] * mult,
                                               room.fees[2] * mult, room.fees[3] * mult};
            const qint64 payDay = rd + m_rng.choice({0, 0, 0, 1, 1, 2, 3, 5, 8});
            // A bill is paid unless it is one of the newest `unpaid` ones, or, for an active
            // lease, its pay day is still after today. Every bill of an ended lease is paid.
            const bool paid = k < count - unpaid && (payDay <= m_today || endAt);
            double lateFee = 0;
            if (paid && m_rng.random() < 0.04)
                lateFee = m_rng.choice({10.0, 20.0, 50.0});
            // The remainder of the previous part payment is added to this bill. The first bill
            // takes the balance the room carried in.
            const double upBalance = carried;
            const double total = round2(rent + charge[0] + charge[1] + charge[2] + charge[3] +
                                        fee[0] + fee[1] + fee[2] + fee[3] + lateFee + upBalance);
            Value payDate = null();
            double received = 0, remainder = 0;
            // A paid bill's date is capped at today.
            if (paid) {
                payDate = text(Cal::txt(std::min(payDay, m_today)));
                // a few paid bills without payment date (the journal takes the reading date)
                if (m_rng.random() < 0.003)
                    payDate = null();
                received = total;
                // some tenants pay part and owe the rest with the next bill
                if (active && total > 200 && m_rng.random() < 0.02) {
                    remainder = double(m_rng.choice({50, 100, 150, 200}));
                    received = round2(total - remainder);
                    ++m_summary.partlyPaidBills;
                }
                // The carried remainder and the lease's paid-until date change only with a paid
                // bill.
                carried = remainder;
                leasePaidUntil = end;
            } else {
                ++m_summary.unpaidBills;
            }
            const int ym = ymn(mi);
            char year[16], month[16];
            std::snprintf(year, sizeof year, "%d", ym / 100);
            std::snprintf(month, sizeof month, "%02d", ym % 100);
            m_db.insert("cb",
                        {{"id", integer(nid("cb"))},
                         {"fw_id", integer(room.id)},
                         {"fw_code", text(room.code)},
                         {"fwcode", text(room.fwcode)},
                         {"kh_id", integer(L.client)},
                         {"lxr", text(L.name)},
                         {"lxdh", text(L.phone)},
                         {"sfzh", text(L.idNumber)},
                         {"glc", text(room.building)},
                         {"bm_id", integer(room.id)},
                         {"thismonth", integer(ym)},
                         {"upthismonth", integer(ymn(mi - 1))},
                         {"cb_year", text(year)},
                         {"cb_month", text(month)},
                         {"jfdate", integer(L.j)},
                         {"jfdate1", integer(jd)},
                         {"jzlx", text(kTypeName[L.type])},
                         {"zfdate", text(Cal::txt(L.start))},
                         {"cb_update", text(Cal::txt(rd + 1))},
                         {"zjyxq", text(Cal::txt(end))},
                         {"fwzj", real(rent)},
                         {"up_cbdatetime", prevReading ? text(Cal::txt(*prevReading)) : null()},
                         {"cbdatetime", text(Cal::txt(rd))},
                         {"cb_thisdate", text(Cal::txt(end))},
                         {"rs", real(room.meters[0])},
                         {"ls", real(room.meters[1])},
                         {"df", real(room.meters[2])},
                         {"mq", real(room.meters[3])},
                         {"uprs", real(up[0])},
                         {"upls", real(up[1])},
                         {"upydl", real(up[2])},
                         {"upmqyl", real(up[3])},
                         {"isrs", integer(0)},
                         {"isls", integer(0)},
                         {"isdb", integer(0)},
                         {"ismq", integer(0)},
                         {"up_rs1", real(0)},
                         {"up_ls1", real(0)},
                         {"up_db1", real(0)},
                         {"up_mq1", real(0)},
                         {"rsyl", real(usage[0])},
                         {"lsyl", real(usage[1])},
                         {"ydl", real(usage[2])},
                         {"mqyl", real(usage[3])},
                         {"rsprice", real(room.prices[0])},
                         {"sfprice", real(room.prices[1])},
                         {"dfprice", real(room.prices[2])},
                         {"mqprice", real(room.prices[3])},
                         {"rsfy", real(charge[0])},
                         {"lsfy", real(charge[1])},
                         {"ydfy", real(charge[2])},
                         {"mqfy", real(charge[3])},
                         {"zjdf", real(0)},
                         {"dsf", real(fee[0])},
                         {"swf", real(fee[1])},
                         {"field1", real(fee[2])},
                         {"field2", real(fee[3])},
                         {"field3", real(0)},
                         {"field4", real(0)},
                         {"field5", real(0)},
                         {"field6", real(0)},
                         {"otherfy", real(0)},
                         {"otherfy_dq", real(0)},
                         {"ft_sf", real(0)},
                         {"ft_df", real(0)},
                         {"znj", real(lateFee)},
                         {"zj", real(total)},
                         {"ysje", real(total)},
                         {"ssje", real(received)},
                         {"up_yskye", real(upBalance)},
                         {"yskye", real(remainder)},
                         {"cldate", payDate},
                         {"mans", integer(L.occupants)},
                         {"zdb", text("总电表")},
                         {"zsb", text("总水表")},
                         {"qfday", integer(0)},
                         {"oprman_cb", text("system")},
                         {"oprman_sf", paid ? text("system") : null()},
                         {"dxze", null()},
                         {"isover", integer(paid ? 1 : 0)},
                         {"iscb", integer(1)},
                         {"istrue", integer(active ? 1 : 0)},
                         {"isqdtf", integer(0)},
                         {"dsf1", real(0)},
                         {"swf1", real(0)},
                         {"hth", text(L.contract)},
                         {"clientflag", text(kFlag)}});
            ++m_summary.bills;
            // Each bill after the first of a lease records the previous reading day in
            // up_cbdatetime.
            prevReading = rd;
        }
        // The remainder left over becomes the room's balance, seen by its next lease, its room row
        // and checkOut.
        room.balance = carried;
        if (count > 0)
            room.lastMonth = last;
        return leasePaidUntil;
    }

    // Records a final reading at 0–0.8 of typical use and the days past the paid-until date at
    // rent / 30 a day, so rent 900 and 10 days over give 300. The refund is the deposit less those
    // days, the meter charges, any penalty and the balance, and it can go below zero.
    void checkOut(Room& room, const Lease& L, qint64 tc, qint64 paidUntil) {
        const std::array<double, 4> up = room.meters;
        std::array<double, 4> usage = {
            room.prices[0] ? std::round(room.use[0] * m_rng.uniform(0, 0.8)) : 0.0,
            std::round(room.use[1] * m_rng.uniform(0, 0.8)),
            std::round(room.use[2] * m_rng.uniform(0, 0.8)),
            room.prices[3] ? std::round(room.use[3] * m_rng.uniform(0, 0.8)) : 0.0};
        std::array<double, 4> charge{};
        double charges = 0;
        for (int i = 0; i < 4; ++i) {
            room.meters[i] += usage[i];
            charge[i] = round2(usage[i] * room.prices[i]);
            charges += charge[i];
        }
        const double overdue =
            round2(double(std::max<qint64>(0, tc - paidUntil)) * room.rent / 30.0);
        const double deposit = room.rent;
        const double penalty = m_rng.random() < 0.1 ? 200.0 : 0.0;
        const double refund = round2(deposit - overdue - charges - penalty - room.balance);
        m_db.insert("tf", {{"id", integer(nid("tf"))},
                           {"fw_id", integer(room.id)},
                           {"fw_code", text(room.code)},
                           {"glc", text(room.building)},
                           {"lxr", text(L.name)},
                           {"lxdh", text(L.phone)},
                           {"jzlx", text(kTypeName[L.type])},
                           {"fwzj", real(room.rent)},
                           {"tfdate", text(Cal::txt(tc))},
                           {"cldate", text(Cal::txt(tc))},
                           {"thfz", real(overdue)},
                           {"yj", real(deposit)},
                           {"yj1", real(deposit)},
                           {"yj2", real(0)},
                           {"yj3", real(0)},
                           {"yj4", real(0)},
                           {"tfje", real(refund)},
                           {"rskd", real(room.meters[0])},
                           {"lskd", real(room.meters[1])},
                           {"dbkd", real(room.meters[2])},
                           {"mqkd", real(room.meters[3])},
                           {"uprs", real(up[0])},
                           {"upls", real(up[1])},
                           {"upydl", real(up[2])},
                           {"upmqyl", real(up[3])},
                           {"rsyl1", real(usage[0])},
                           {"lsyl1", real(usage[1])},
                           {"ydl1", real(usage[2])},
                           {"mqyl1", real(usage[3])},
                           {"rsfy", real(charge[0])},
                           {"lsfy", real(charge[1])},
                           {"ydfy", real(charge[2])},
                           {"mqfy", real(charge[3])},
                           {"dsf", real(0)},
                           {"swf", real(0)},
                           {"field1", real(0)},
                           {"field2", real(0)},
                           {"field3", real(0)},
                           {"field4", real(0)},
                           {"field5", real(0)},
                           {"field6", real(0)},
                           {"yskye", real(room.balance)},
                           {"wyj", real(penalty)},
                           {"kdr", text("system")},
                           {"clientflag", text(kFlag)}});
        room.balance = 0; // check-out settles the balance
        ++m_summary.checkOuts;
    }

    // For each month of the window, up to today, writes 3–8 expenses (flag 23) and 2–6
    // other-income rows (flag 8), each dated on a random day of that month. It then gives about
    // one empty room in five a booking (flag 29) dated in the last 20 days.
    void ledgers() {
        for (int mi = m_firstMonth; mi <= m_curMonth; ++mi) {
            const qint64 last = std::min(Cal::jday(mi, 0), m_today);
            const qint64 first = Cal::day(mi, 1);
            if (first > last)
                continue;
            for (int i = int(m_rng.randint(3, 8)); i > 0; --i) {
                // main_tree links each expense to its expense type's id, and the name is the type
                // followed by 支出.
                const auto& type = m_expenseTypes[m_rng.next() % m_expenseTypes.size()];
                const double amount =
                    m_rng.choice({80.0, 150.0, 300.0, 500.0, 1200.0, 3000.0, 4800.0});
                m_db.insert("baseinfo", {{"id", integer(nid("baseinfo"))},
                                         {"flag", integer(23)},
                                         {"name", text(type.second + "支出")},
                                         {"main_tree", integer(type.first)},
                                         {"expand2", text(type.second)},
                                         {"expand12", real(amount)},
                                         {"expand30", text("system")},
                                         {"expand9", text(Cal::txt(m_rng.randint(first, last)))},
                                         {"expand20", text("月度" + type.second)},
                                         {"clientflag", text(kFlag)}});
                ++m_summary.expenses;
            }
            for (int i = int(m_rng.randint(2, 6)); i > 0; --i) {
                // Other income is tied to a random occupied room. With none, its room columns are
                // null.
                const Room* r =
                    m_occupied.empty() ? nullptr : &m_occupied[m_rng.next() % m_occupied.size()];
                m_db.insert("baseinfo",
                            {{"id", integer(nid("baseinfo"))},
                             {"flag", integer(8)},
                             {"code", r ? text(r->code) : null()},
                             {"bm_id", r ? integer(r->id) : null()},
                             {"expand30", r ? text(r->building) : null()},
                             {"name", text("其它收入")},
                             {"main_tree", integer(0)},
                             {"expand2", text(m_rng.choice(kIncomeTypes))},
                             {"expand12", real(m_rng.choice({50.0, 100.0, 200.0, 300.0, 600.0}))},
                             {"expand1", text("0")},
                             {"expand9", text(Cal::txt(m_rng.randint(first, last)))},
                             {"expand20", text("")},
                             {"clientflag", text(kFlag)}});
                ++m_summary.otherIncome;
            }
        }
        for (const Room& r : m_emptyRooms) {
            if (m_rng.random() >= 0.2)
                continue;
            m_db.insert("baseinfo",
                        {{"id", integer(nid("baseinfo"))},
                         {"flag", integer(29)},
                         {"name", text(name())},
                         {"expand1", text(phone())},
                         {"code", text(r.code)},
                         {"bm_id", integer(r.id)},
                         {"expand30", text(r.building)},
                         {"expand12", real(m_rng.choice({200.0, 300.0, 500.0, 1000.0}))},
                         {"expand9", text(Cal::txt(m_rng.randint(m_today - 20, m_today)))},
                         {"clientflag", text(kFlag)}});
            ++m_summary.bookings;
        }
    }

    Db& m_db;
    Random m_rng;
    qint64 m_rooms;
    int m_months;
    Summary& m_summary;
    qint64 m_today = 0;
    int m_curMonth = 0, m_firstMonth = 0;
    std::map<std::string, qint64> m_nextId;
    // Every id handed out per table, turned into maxvalue rows at the end of run.
    std::map<std::string, std::vector<qint64>> m_handedOut;
    std::vector<std::pair<qint64, std::string>> m_roomTypes, m_expenseTypes;
    std::vector<std::pair<std::string, std::string>> m_buildings;
    std::vector<Room> m_emptyRooms, m_occupied;
    int m_contractSeq = 0;
};

} // namespace

// Returns false with the path prefixed to the reason. The summary, when given, is reset and
// filled, including the seconds the run took even on failure.
bool generate(const QString& dbPath, const Params& params, Summary* summary, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(dbPath, why);
        return false;
    };
    if (params.rooms < 1 || params.months < 1)
        return fail(QStringLiteral("rooms and months must be positive"));
    // The file is opened read-write without create, so the program must have made the database
    // first.
    if (!QFileInfo::exists(dbPath))
        return fail(QStringLiteral("no such database; let the program create the data folder"));
    QElapsedTimer timer;
    timer.start();
    sqlite3* handle = nullptr;
    const QByteArray name = QFile::encodeName(dbPath);
    if (sqlite3_open_v2(name.constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(handle));
        // sqlite3 can return a handle even when opening fails, so it is closed before returning.
        sqlite3_close(handle);
        return fail(why);
    }
    // Waits up to 5 s for another connection's lock before failing.
    sqlite3_busy_timeout(handle, 5000);
    Summary local;
    Summary& s = summary ? *summary : local;
    s = Summary{};
    bool ok = true;
    QString why;
    {
        Db db(handle);
        try {
            // The load is one transaction into a file nobody else uses yet; a crash loses it whole.
            db.exec("PRAGMA synchronous=OFF; PRAGMA cache_size=-262144; PRAGMA temp_store=MEMORY");
            std::vector<std::pair<std::string, std::string>> indexes;
            // Index SQL is read before the transaction. Automatic indexes have null sql, so only
            // declared indexes are dropped and rebuilt.
            db.each("select name, sql from sqlite_master where type='index' and sql is not null "
                    "and tbl_name in ('baseinfo','client_into','cb','tf','maxvalue')",
                    [&](sqlite3_stmt* st) {
                        indexes.push_back(
                            {reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                             reinterpret_cast<const char*>(sqlite3_column_text(st, 1))});
                    });
            // IMMEDIATE takes the write lock now, so no other writer can step in between the
            // drops, the inserts and the rebuild.
            db.exec("BEGIN IMMEDIATE");
            try {
                // Secondary indexes are dropped for the load and built again from their own SQL.
                for (const auto& [index, sql] : indexes)
                    db.exec("DROP INDEX \"" + index + "\"");
                // The Generator reads the largest ids inside the transaction, so they cannot
                // change under it.
                Generator g(db, params, s);
                g.run();
                // The indexes are rebuilt from their original SQL before the commit, so they are
                // back even if this run is the last.
                for (const auto& [index, sql] : indexes)
                    db.exec(sql);
                db.exec("COMMIT");
            } catch (...) {
                // DROP INDEX is transactional, so the rollback also restores the dropped indexes.
                // The exception is rethrown to report the reason.
                sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
            // ANALYZE runs after the commit, outside the load's transaction.
            if (params.analyze)
                db.exec("ANALYZE");
        } catch (const std::exception& e) {
            ok = false;
            why = QString::fromUtf8(e.what());
        }
    }
    // Db has already gone out of scope and finalized its statements, so the close can succeed.
    sqlite3_close(handle);
    s.seconds = timer.nsecsElapsed() / 1e9;
    return ok ? true : fail(why);
}

// Reads flag/value pairs. Unknown flags and a trailing lone argument are ignored. A value that is
// not a number gives 0 for rooms or months, which generate then rejects, and runs is at least 1.
void readArguments(const QStringList& args, Params* params, int* runs) {
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--rooms"))
            params->rooms = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--months"))
            params->months = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs") && runs)
            *runs = std::max(1, args[i + 1].toInt());
    }
}

// Points the program at `home`, lets a Connection create the database as a first start would, and
// closes it before generate opens the file directly. Returns the database path, or an empty string
// on failure.
QString generateHome(const QString& home, const Params& params, Summary* summary, QString* error) {
    AppPaths::setHome(home);
    const QString db = AppPaths::path(AppFile::Database);
    {
        Connection first; // the program's first start makes the database
        if (!AppPaths::prepareHome(error) || !first.open(db, error))
            return {};
    }
    return generate(db, params, summary, error) ? db : QString();
}

} // namespace OfficeGenerator
