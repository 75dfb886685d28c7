/*
 * Tests the quick-search helpers. They give the pinyin initial of a Chinese character through its
 * GB2312 code, filter lists by a pattern of initials or by a substring, and join results for list
 * boxes. characterOf turns a two-byte code back into its character through TextCodec, so each
 * range boundary is checked both as a code and as a character.
 */
#include "services/QuickSearch.h"
#include "services/TextCodec.h"

#include <QTest>

using namespace QuickSearch;

namespace {

// The character of a two-byte GB2312 code, as the operator would type it.
QString characterOf(int code) {
    // The high byte comes first, so 0xD1A1 becomes the bytes 0xD1 then 0xA1; the caller checks
    // that exactly one character comes back.
    const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
    return TextCodec::fromGbk(QByteArray(bytes, 2));
}

} // namespace

class TestQuickSearch : public QObject {
    Q_OBJECT

private slots:
    void initialAtRangeBoundaries_data();
    void initialAtRangeBoundaries();
    void initialOfCharacter_data();
    void initialOfCharacter();
    void filterByInitials_data();
    void filterByInitials();
    void filterBySubstring_data();
    void filterBySubstring();
    void joinedForListBoxes();
};

void TestQuickSearch::initialAtRangeBoundaries_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("initial");

    // First and last first-level character of every initial.
    const struct {
        int first, last;
        const char* letter;
    } ranges[] = {
        {45217, 45252, "A"}, {45253, 45760, "B"}, {45761, 46317, "C"}, {46318, 46825, "D"},
        {46826, 47009, "E"}, {47010, 47296, "F"}, {47297, 47613, "G"}, {47614, 48118, "H"},
        {48119, 49061, "J"}, {49062, 49323, "K"}, {49324, 49895, "L"}, {49896, 50370, "M"},
        {50371, 50613, "N"}, {50614, 50621, "O"}, {50622, 50905, "P"}, {50906, 51386, "Q"},
        {51387, 51445, "R"}, {51446, 52217, "S"}, {52218, 52697, "T"}, {52698, 52979, "W"},
        {52980, 53688, "X"}, {53689, 54480, "Y"}, {54481, 55289, "Z"},
    };
    for (const auto& r : ranges) {
        QTest::addRow("%s first %d", r.letter, r.first) << r.first << QString::fromLatin1(r.letter);
        QTest::addRow("%s last %d", r.letter, r.last) << r.last << QString::fromLatin1(r.letter);
    }
    // 选 to 迅 (0xD1A1 to 0xD1B8) are read xuan ... xun and belong to X.
    QTest::newRow("xuan, first after 0xD188") << 0xD1A1 << "X";
    QTest::newRow("xue") << 0xD1A6 << "X";
    // 0xA3AC is 41900, below the first A code 45217, and 0xD8A1 is 55457, above the last Z code
    // 55289, so both expect no initial.
    QTest::newRow("symbol before A") << 0xA3AC << "";
    QTest::newRow("first of the second level") << 0xD8A1 << "";
    QTest::newRow("last of the second level") << 0xF7FE << "";
}

void TestQuickSearch::initialAtRangeBoundaries() {
    QFETCH(int, code);
    QFETCH(QString, initial);
    const QString character = characterOf(code);
    QCOMPARE(character.size(), 1);
    // A null QChar stands for no initial. Removing null characters from the one-character string
    // turns that case into the empty expected string.
    QCOMPARE(QString(PinyinInitial(character)).remove(QChar()), initial);
    // The code-based lookup must give the same letter, or a null QChar where the character has
    // none.
    QCOMPARE(PinyinInitialOfCode(code), initial.isEmpty() ? QChar() : initial.at(0));
}

void TestQuickSearch::initialOfCharacter_data() {
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("initial");
    QTest::newRow("zhang") << "张"
                           << "Z";
    QTest::newRow("li") << "李"
                        << "L";
    QTest::newRow("xue (surname)") << "薛"
                                   << "X";
    QTest::newRow("xun") << "迅"
                         << "X";
    QTest::newRow("ya") << "压"
                        << "Y";
    QTest::newRow("latin letter") << "a"
                                  << "";
    QTest::newRow("capital latin letter") << "Z"
                                          << "";
    QTest::newRow("digit") << "1"
                           << "";
    QTest::newRow("full-width comma") << "，"
                                      << "";
    // GBK additions between GB2312 codes, and characters GBK does not have.
    QTest::newRow("gbk only, code inside K") << "纮"
                                             << "";
    QTest::newRow("gbk only, between X and Y codes") << "褖"
                                                     << "";
    QTest::newRow("traditional form") << "學"
                                      << "";
    QTest::newRow("not in gbk") << "€"
                                << "";
    // The emoji is a surrogate pair, two QChars, and is expected to give no initial.
    QTest::newRow("outside the basic plane") << QString::fromUcs4(U"\U0001F600") << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestQuickSearch::initialOfCharacter() {
    QFETCH(QString, character);
    QFETCH(QString, initial);
    QCOMPARE(QString(PinyinInitial(character)).remove(QChar()), initial);
}

// Pattern letters match initials position by position and case-insensitively, and '?' matches any
// character. A pattern position past the end of an entry matches only '?', as 张 for z? and not 张三
// for zsf shows. Extra characters in the entry are allowed, so 张三丰 matches zs. A character without
// an initial matches only '?'. Kept entries stay in list order.
void TestQuickSearch::filterByInitials_data() {
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("kept");
    const QStringList names{"张三", "李四", "赵四", "王五", "张", "张三丰", "A座", "薛宝钗"};

    QTest::newRow("z?") << QStringList{"张三", "赵四", "李四"} << "z?"
                        << QStringList{"张三", "赵四"};
    QTest::newRow("lower case") << names << "zs" << QStringList{"张三", "赵四", "张三丰"};
    QTest::newRow("upper case") << names << "ZS" << QStringList{"张三", "赵四", "张三丰"};
    QTest::newRow("wildcard first")
        << names << "?s" << QStringList{"张三", "李四", "赵四", "张三丰"};
    QTest::newRow("shorter entry, wildcard beyond")
        << names << "z?" << QStringList{"张三", "赵四", "张", "张三丰"};
    QTest::newRow("shorter entry, letter beyond") << names << "zsf" << QStringList{"张三丰"};
    QTest::newRow("only wildcards") << names << "??" << names;
    QTest::newRow("more wildcards than any entry") << names << "????" << names;
    QTest::newRow("empty pattern") << names << "" << names;
    QTest::newRow("xue") << names << "xb" << QStringList{"薛宝钗"};
    QTest::newRow("single-byte character has no initial") << names << "a" << QStringList();
    QTest::newRow("after a single-byte character") << names << "?z" << QStringList{"A座"};
    QTest::newRow("no match") << names << "q" << QStringList();
    QTest::newRow("empty list") << QStringList() << "z" << QStringList();
}

void TestQuickSearch::filterByInitials() {
    QFETCH(QStringList, list);
    QFETCH(QString, pattern);
    QFETCH(QStringList, kept);
    QCOMPARE(FilterByInitials(list, pattern), kept);
}

// A plain, case-sensitive substring match that keeps list order; an empty pattern keeps every
// entry.
void TestQuickSearch::filterBySubstring_data() {
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("kept");
    const QStringList codes{"A101", "A102", "B201", "a101", "一号楼101"};
    QTest::newRow("anywhere") << codes << "101" << QStringList{"A101", "a101", "一号楼101"};
    QTest::newRow("case-sensitive") << codes << "A" << QStringList{"A101", "A102"};
    QTest::newRow("chinese") << codes << "号楼" << QStringList{"一号楼101"};
    QTest::newRow("empty pattern") << codes << "" << codes;
    QTest::newRow("no match") << codes << "C" << QStringList();
    QTest::newRow("longer than entries") << codes << "A1011" << QStringList();
}

void TestQuickSearch::filterBySubstring() {
    QFETCH(QStringList, list);
    QFETCH(QString, pattern);
    QFETCH(QStringList, kept);
    QCOMPARE(FilterBySubstring(list, pattern), kept);
}

void TestQuickSearch::joinedForListBoxes() {
    const QStringList kept = FilterByInitials({"张三", "李四", "赵四"}, "z?");
    // Entries are joined with one carriage return and no trailing separator, and an empty list
    // gives an empty string.
    QCOMPARE(joinEntries(kept), QString("张三\r赵四"));
    QCOMPARE(joinEntries({}), QString());
}

QTEST_GUILESS_MAIN(TestQuickSearch)
#include "tst_quicksearch.moc"
