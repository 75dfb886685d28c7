/*
 * Reads the region table and checks resident identity numbers against it. RegionCodeTable parses
 * "code,name" lines and keeps the entries sorted by numeric code. It names a code by binary
 * searches on its province, prefecture and county parts, and one shared instance serves
 * LoadRegionCodes and RegionName. CheckIdNumber validates the characters, the birth date and, for
 * 18 digits, the check character. ClientFieldsFromIdNumber turns a passing number into the text a
 * client record takes.
 */
#include "services/IdNumber.h"

#include "services/TextCodec.h"

#include <QFile>

#include <algorithm>

namespace {

bool isDigits(QStringView s) {
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Names that mark a level with no real name of its own; they are left out of the result.
bool isPlaceholder(const QString& name) {
    return name == QLatin1String("city") || name == QLatin1String("county");
}

} // namespace

// Clears first, so a missing or unopenable file leaves the table empty.
bool RegionCodeTable::load(const QString& path) {
    m_entries.clear();
    QFile file(path);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return loadBytes(file.readAll());
}

bool RegionCodeTable::loadBytes(const QByteArray& bytes) {
    m_entries.clear();
    const QString text = TextCodec::decode(bytes);
    // Trimming each line also drops a trailing carriage return. Blank lines, lines starting with
    // #, lines without exactly two comma fields and lines with a bad code or empty name are
    // skipped silently.
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const auto fields = line.split(u',');
        if (fields.size() != 2)
            continue;
        const QStringView code = fields.at(0).trimmed();
        const QStringView name = fields.at(1).trimmed();
        if (code.size() != 6 || !isDigits(code) || name.isEmpty())
            continue;
        m_entries.append({code.toString(), name.toString()});
    }
    // Look-ups halve the table; a hand-edited file out of order must not hide its entries.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const TRegionCodeTransRec& a, const TRegionCodeTransRec& b) {
                         // Stable by numeric code, so equal codes keep their file order.
                         return a.code.toInt() < b.code.toInt();
                     });
    return !m_entries.isEmpty();
}

// Binary search on the numeric code; it depends on the sorted order that loadBytes sets up.
const TRegionCodeTransRec* RegionCodeTable::find(int code) const {
    qsizetype low = 0, high = m_entries.size() - 1;
    while (low <= high) {
        const qsizetype mid = low + (high - low) / 2;
        const int here = m_entries.at(mid).code.toInt();
        if (here == code)
            return &m_entries.at(mid);
        if (here < code)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return nullptr;
}

QString RegionCodeTable::name(const QString& code) const {
    if (code.size() != 6 || !isDigits(code) || m_entries.isEmpty())
        return {};
    // Code 110105 is read as province 11 and prefecture 01, so it looks up 110000, 110100 and
    // 110105.
    const int province = code.left(2).toInt();
    const int prefecture = code.mid(2, 2).toInt();
    // A province part of 10 or less is refused outright.
    if (province <= 10)
        return {};
    const TRegionCodeTransRec* p = find(province * 10000);
    if (!p)
        return {};
    QString result = p->name;
    // A code of a province or prefecture itself must not name it twice.
    const TRegionCodeTransRec* c =
        prefecture > 0 ? find(province * 10000 + prefecture * 100) : nullptr;
    // The county is only looked up when the prefecture entry exists. When the code ends in 00, the
    // county lookup finds the prefecture entry again, and it is not added a second time.
    if (c) {
        if (!isPlaceholder(c->name))
            result += c->name;
        const TRegionCodeTransRec* county = find(code.toInt());
        if (county && county != c && !isPlaceholder(county->name))
            result += county->name;
    }
    return result;
}

RegionCodeTable& RegionCodeTable::shared() {
    static RegionCodeTable table;
    return table;
}

bool LoadRegionCodes(const QString& path) {
    return RegionCodeTable::shared().load(path);
}

QString RegionName(const QString& code) {
    return RegionCodeTable::shared().name(code);
}

QChar IdCheckChar(const QString& number) {
    static constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const QString kChecks = QStringLiteral("10X98765432");
    if (number.size() != 18 || !isDigits(QStringView(number).left(17)))
        return QLatin1Char(' ');
    // The weighted sum of the first 17 digits, taken modulo 11, picks the check character from
    // kChecks.
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (number.at(i).unicode() - u'0') * kWeights[i];
    return kChecks.at(sum % 11);
}

bool CheckIdNumber(const QString& text, TIDNumInfo& info) {
    info = TIDNumInfo();
    const qsizetype length = text.size();
    if (length == 15) {
        if (!isDigits(text))
            return false;
        info.numberKind = 0;
    } else if (length == 18) {
        const QChar last = text.at(17);
        const bool lastOk = isDigits(QStringView(&last, 1)) || last == u'X' || last == u'x';
        if (!isDigits(QStringView(text).left(17)) || !lastOk)
            return false;
        info.numberKind = 1;
    } else {
        return false;
    }
    info.regionCode = text.left(6);
    info.regionName = RegionName(info.regionCode);

    const bool old = length == 15;
    // A 15-digit number has a two-digit year read as 19xx, so 85 gives 1985, and its month and day
    // start two places earlier than in an 18-digit number.
    const int year = old ? 1900 + text.mid(6, 2).toInt() : text.mid(6, 4).toInt();
    const int month = text.mid(old ? 8 : 10, 2).toInt();
    const int day = text.mid(old ? 10 : 12, 2).toInt();
    const QDate birth(year, month, day);
    if (!birth.isValid())
        return false;
    info.birthDate = birth;
    // An odd sex digit gives 1 (male) and an even one gives 2 (female).
    const int sexDigit = text.at(old ? 14 : 16).unicode() - u'0';
    info.sex = sexDigit % 2 == 1 ? 1 : 2;

    // A 15-digit number has no check character, so checkStatus stays 0.
    if (old)
        return true;
    // Comparing in upper case lets a final lower-case x match 'X'.
    if (IdCheckChar(text) != text.at(17).toUpper())
        return false;
    info.checkStatus = 2;
    return true;
}

ClientIdFields ClientFieldsFromIdNumber(const QString& text) {
    ClientIdFields fields;
    const QString number = text.trimmed();
    TIDNumInfo info;
    if (number.isEmpty() || !CheckIdNumber(number, info))
        return fields;
    // Sex is always set after this point, because a passing check gives 1 or 2.
    fields.valid = true;
    fields.nativePlace = RegionName(info.regionCode);
    fields.birthDate = info.birthDate.toString(QStringLiteral("yyyy-MM-dd"));
    if (info.sex == 1)
        fields.sex = QStringLiteral("男");
    else if (info.sex == 2)
        fields.sex = QStringLiteral("女");
    return fields;
}
