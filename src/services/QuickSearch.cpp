#include "services/QuickSearch.h"

#include "services/TextCodec.h"

namespace {

struct Range {
    int first;
    char letter;
};

// First GB2312 code of each initial among the first-level characters, which GB2312 orders by
// pinyin. There are no characters with I, U or V.
constexpr Range kRanges[] = {
    {45217, 'A'}, {45253, 'B'}, {45761, 'C'}, {46318, 'D'}, {46826, 'E'}, {47010, 'F'},
    {47297, 'G'}, {47614, 'H'}, {48119, 'J'}, {49062, 'K'}, {49324, 'L'}, {49896, 'M'},
    {50371, 'N'}, {50614, 'O'}, {50622, 'P'}, {50906, 'Q'}, {51387, 'R'}, {51446, 'S'},
    {52218, 'T'}, {52698, 'W'}, {52980, 'X'}, {53689, 'Y'}, {54481, 'Z'},
};
constexpr int kLastCode = 55289; // 座, the last first-level character

// The initials of an entry's characters, one per character (null where there is none).
QList<QChar> initials(const QString& text, qsizetype limit) {
    QList<QChar> result;
    for (qsizetype i = 0; i < text.size() && result.size() < limit;) {
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const qsizetype n = pair ? 2 : 1;
        result << QuickSearch::PinyinInitial(QStringView(text).mid(i, n));
        i += n;
    }
    return result;
}

} // namespace

namespace QuickSearch {

QChar PinyinInitialOfCode(int code) {
    // Both bytes of a GB2312 character are 0xA1 or above; GBK's own additions that fall
    // between them are not ordered by pinyin.
    if ((code & 0xFF) < 0xA1 || code < kRanges[0].first || code > kLastCode)
        return {};
    char letter = 0;
    for (const Range& r : kRanges) {
        if (code < r.first)
            break;
        letter = r.letter;
    }
    return QChar(QLatin1Char(letter));
}

QChar PinyinInitial(QStringView character) {
    const QByteArray gbk = TextCodec::toGbk(character.toString());
    if (gbk.size() != 2)
        return {};
    const int code = (quint8(gbk.at(0)) << 8) | quint8(gbk.at(1));
    return PinyinInitialOfCode(code);
}

QStringList FilterByInitials(const QStringList& list, const QString& pattern) {
    if (pattern.isEmpty())
        return list;
    QStringList kept;
    for (const QString& entry : list) {
        const QList<QChar> have = initials(entry, pattern.size());
        bool match = true;
        for (qsizetype j = 0; j < pattern.size() && match; ++j) {
            const QChar p = pattern.at(j).toUpper();
            if (p == u'?')
                continue;
            match = j < have.size() && !have.at(j).isNull() && have.at(j) == p;
        }
        if (match)
            kept << entry;
    }
    return kept;
}

QStringList FilterBySubstring(const QStringList& list, const QString& pattern) {
    if (pattern.isEmpty())
        return list;
    QStringList kept;
    for (const QString& entry : list)
        if (entry.contains(pattern, Qt::CaseSensitive))
            kept << entry;
    return kept;
}

} // namespace QuickSearch
