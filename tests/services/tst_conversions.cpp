/*
 * Checks helper conversions in three groups, all driven by data rows. The first is AmountInWords
 * from text and from doubles. The second is the TclassDatetimeBase date helpers, whose failure
 * prompts are caught by PromptRecorder. The third is padding and date-text tidying. Expected
 * messages are taken from the classes' own message functions, so the tests compare whatever
 * wording those return. AmountInWords and its ok flag are tested for both success and refusal,
 * starting ok at the opposite value each time.
 */
#include "PromptRecorder.h"

#include "services/AmountInWords.h"
#include "services/TclassDatetimeBase.h"
#include "services/TclassRestrictBase.h"

#include <QTest>

class TestConversions : public QObject {
    Q_OBJECT

private slots:
    void amountInWords_data();
    void amountInWords();
    void amountInWordsRefusesOtherCharacters_data();
    void amountInWordsRefusesOtherCharacters();
    void amountInWordsOfNumber_data();
    void amountInWordsOfNumber();

    void endOfMonth_data();
    void endOfMonth();
    void addMonthsClamped_data();
    void addMonthsClamped();
    void shiftYmd_data();
    void shiftYmd();
    void formatYmd_data();
    void formatYmd();
    void padLeft_data();
    void padLeft();
    void normalizeDateText_data();
    void normalizeDateText();
};

void TestConversions::amountInWords_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("words");

    // 整 depends on how many decimals are written: "100.00" and "100" end in 整, while "100.0" gives
    // 壹佰元 without it.
    QTest::newRow("two decimals") << "1234.56"
                                  << "壹仟贰佰叁拾肆元伍角陆分";
    QTest::newRow("one decimal") << "1234.5"
                                 << "壹仟贰佰叁拾肆元伍角";
    QTest::newRow("two zero decimals") << "100.00"
                                       << "壹佰元整";
    QTest::newRow("one zero decimal") << "100.0"
                                      << "壹佰元";
    QTest::newRow("no decimals") << "100"
                                 << "壹佰元整";
    QTest::newRow("dot without decimals") << "5."
                                          << "伍元整";
    // Decimals past the second are cut, not rounded: "12.345" and "12.349999" both give 3 jiao 4
    // fen.
    QTest::newRow("third decimal cut") << "12.345"
                                       << "壹拾贰元叁角肆分";
    QTest::newRow("many decimals cut") << "12.349999"
                                       << "壹拾贰元叁角肆分";
    // A zero jiao leaves no 零 between 元 and the fen.
    QTest::newRow("zero jiao") << "100.05"
                               << "壹佰元伍分";
    QTest::newRow("zero fen") << "100.50"
                              << "壹佰元伍角";
    // A run of zeros inside the whole part becomes one 零: 10005 reads 壹万零伍.
    QTest::newRow("zeros inside") << "10005"
                                  << "壹万零伍元整";
    QTest::newRow("zero in hundreds") << "1010"
                                      << "壹仟零壹拾元整";
    QTest::newRow("zero in tens") << "101"
                                  << "壹佰零壹元整";
    QTest::newRow("ten") << "10"
                         << "壹拾元整";
    QTest::newRow("trailing zeros") << "10000"
                                    << "壹万元整";
    // In 10010 the zero thousands and hundreds after 万 give a single 零 before 壹拾.
    QTest::newRow("zeros after wan") << "10010"
                                     << "壹万零壹拾元整";
    QTest::newRow("all nines") << "99999"
                               << "玖万玖仟玖佰玖拾玖元整";
    // 100000 keeps 壹 before 拾 at the front, giving 壹拾万.
    QTest::newRow("shi wan") << "100000"
                             << "壹拾万元整";
    QTest::newRow("shi wan and wan") << "110000"
                                     << "壹拾壹万元整";
    QTest::newRow("bai wan") << "1000000"
                             << "壹佰万元整";
    QTest::newRow("bai shi wan") << "1100000"
                                 << "壹佰壹拾万元整";
    QTest::newRow("qian wan") << "10000000"
                              << "壹仟万元整";
    QTest::newRow("qian ling shi wan") << "10100000"
                                       << "壹仟零壹拾万元整";
    QTest::newRow("yi") << "100000000"
                        << "壹亿元整";
    QTest::newRow("yi and qian wan") << "120000000"
                                     << "壹亿贰仟万元整";
    // In 100010000 the zeros between 亿 and 万 give one 零 before 壹万.
    QTest::newRow("yi ling wan") << "100010000"
                                 << "壹亿零壹万元整";
    QTest::newRow("yi ling yuan") << "200000001"
                                  << "贰亿零壹元整";
    QTest::newRow("shi yi") << "1000000000"
                            << "壹拾亿元整";
    QTest::newRow("shi yi ling wan") << "1000050000"
                                     << "壹拾亿零伍万元整";
    QTest::newRow("negative") << "-5"
                              << "负伍元整";
    QTest::newRow("negative with decimals") << "-1234.56"
                                            << "负壹仟贰佰叁拾肆元伍角陆分";
    QTest::newRow("blanks around") << " 88.8 "
                                   << "捌拾捌元捌角";
    QTest::newRow("leading zeros") << "007"
                                   << "柒元整";
    // Below one yuan the words start with the jiao or fen; nothing at all is 零元整.
    QTest::newRow("jiao only") << "0.5"
                               << "伍角";
    QTest::newRow("fen only") << "0.05"
                              << "伍分";
    QTest::newRow("jiao and fen") << "0.56"
                                  << "伍角陆分";
    QTest::newRow("no integer digits") << ".5"
                                       << "伍角";
    QTest::newRow("negative jiao") << "-0.5"
                                   << "负伍角";
    // Zero in every written form, including "-0" and "0.0", gives 零元整 with no sign. So "0.0" keeps
    // 整 where "100.0" does not.
    QTest::newRow("zero") << "0"
                          << "零元整";
    QTest::newRow("zero with decimals") << "0.00"
                                        << "零元整";
    QTest::newRow("zero with one decimal") << "0.0"
                                           << "零元整";
    QTest::newRow("negative zero") << "-0"
                                   << "零元整";
}

void TestConversions::amountInWords() {
    QFETCH(QString, amount);
    QFETCH(QString, words);
    bool ok = false;
    QCOMPARE(AmountInWords(amount, &ok), words);
    QVERIFY(ok);
}

void TestConversions::amountInWordsRefusesOtherCharacters_data() {
    QTest::addColumn<QString>("amount");
    // Text input takes only an optional leading minus, plain digits and at most one point, with
    // blanks allowed only at the ends. Every refusal returns an empty string and clears ok.
    QTest::newRow("thousands separator") << "1,234.00";
    QTest::newRow("exponent") << "1e5";
    QTest::newRow("letters") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("sign only") << "-";
    QTest::newRow("dot only") << ".";
    QTest::newRow("two dots") << "12.3.4";
    // A plus sign is refused here, although AmountText accepts it.
    QTest::newRow("plus sign") << "+5";
    QTest::newRow("inner blank") << "1 000";
    QTest::newRow("full-width digits") << "１２";
    QTest::newRow("double minus") << "--5";
}

void TestConversions::amountInWordsRefusesOtherCharacters() {
    QFETCH(QString, amount);
    // ok starts as true so the test shows the refusal clears it.
    bool ok = true;
    QCOMPARE(AmountInWords(amount, &ok), QString());
    QVERIFY(!ok);
}

void TestConversions::amountInWordsOfNumber_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("ok");
    QTest::newRow("one decimal") << 1234.5 << "壹仟贰佰叁拾肆元伍角" << true;
    QTest::newRow("whole") << 100.0 << "壹佰元整" << true;
    // 0.1 + 0.2 as a double is slightly above 0.3, yet the words are 叁角 with no stray fen.
    QTest::newRow("binary noise") << 0.1 + 0.2 << "叁角" << true;
    QTest::newRow("third decimal cut") << 12.345 << "壹拾贰元叁角肆分" << true;
    QTest::newRow("negative") << -5.0 << "负伍元整" << true;
    QTest::newRow("large") << 120000000.0 << "壹亿贰仟万元整" << true;
    QTest::newRow("not a number") << qQNaN() << "" << false;
    QTest::newRow("infinite") << qInf() << "" << false;
}

void TestConversions::amountInWordsOfNumber() {
    QFETCH(double, amount);
    QFETCH(QString, words);
    QFETCH(bool, ok);
    // done starts as the opposite of the expected flag, so each row proves the function sets it
    // either way.
    bool done = !ok;
    QCOMPARE(AmountInWords(amount, &done), words);
    QCOMPARE(done, ok);
}

void TestConversions::endOfMonth_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("end");
    QTest::newRow("february") << QDate(2014, 2, 10) << QDate(2014, 2, 28);
    QTest::newRow("leap february") << QDate(2012, 2, 1) << QDate(2012, 2, 29);
    // 1900 is divisible by 100 but not 400, so it is not leap; 2000 is divisible by 400, so it is
    // leap.
    QTest::newRow("century not leap") << QDate(1900, 2, 14) << QDate(1900, 2, 28);
    QTest::newRow("400 years leap") << QDate(2000, 2, 14) << QDate(2000, 2, 29);
    QTest::newRow("december") << QDate(2014, 12, 15) << QDate(2014, 12, 31);
    QTest::newRow("thirty days") << QDate(2014, 4, 30) << QDate(2014, 4, 30);
    QTest::newRow("invalid") << QDate() << QDate();
}

void TestConversions::endOfMonth() {
    QFETCH(QDate, date);
    QFETCH(QDate, end);
    QCOMPARE(TclassDatetimeBase::EndOfMonth(date), end);
}

// The arguments go in the order delta, year, day, month, so the rows list them that way.
void TestConversions::addMonthsClamped_data() {
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("month");
    QTest::addColumn<QDate>("result");
    QTest::newRow("31 jan + 1") << 1 << 2014 << 31 << 1 << QDate(2014, 2, 28);
    QTest::newRow("31 jan + 1 leap") << 1 << 2012 << 31 << 1 << QDate(2012, 2, 29);
    QTest::newRow("15 mar - 3") << -3 << 2014 << 15 << 3 << QDate(2013, 12, 15);
    QTest::newRow("december + 12") << 12 << 2014 << 5 << 12 << QDate(2015, 12, 5);
    QTest::newRow("december + 1") << 1 << 2014 << 31 << 12 << QDate(2015, 1, 31);
    QTest::newRow("31 mar - 1") << -1 << 2014 << 31 << 3 << QDate(2014, 2, 28);
    QTest::newRow("31 mar + 1") << 1 << 2014 << 31 << 3 << QDate(2014, 4, 30);
    // Even with no change, day 31 is clamped into April's 30 days.
    QTest::newRow("no change clamps") << 0 << 2014 << 31 << 4 << QDate(2014, 4, 30);
    // Going back 14 months from January 2014 lands on November 2012.
    QTest::newRow("back over two years") << -14 << 2014 << 10 << 1 << QDate(2012, 11, 10);
    // Month 0 is December of the year before, and month 13 is January of the next year.
    QTest::newRow("month 0") << 0 << 2014 << 31 << 0 << QDate(2013, 12, 31);
    QTest::newRow("month 13") << 0 << 2014 << 15 << 13 << QDate(2015, 1, 15);
    // 29 February 2012 plus 24 months falls in 2014, which is not leap, so it clamps to 28. Plus
    // 48 months reaches leap 2016 and keeps the 29th.
    QTest::newRow("29 feb + 24") << 24 << 2012 << 29 << 2 << QDate(2014, 2, 28);
    QTest::newRow("29 feb + 48") << 48 << 2012 << 29 << 2 << QDate(2016, 2, 29);
    // Day 0 is not clamped up; it gives an invalid QDate.
    QTest::newRow("day 0") << 1 << 2014 << 0 << 1 << QDate();
}

void TestConversions::addMonthsClamped() {
    QFETCH(int, delta);
    QFETCH(int, year);
    QFETCH(int, day);
    QFETCH(int, month);
    QFETCH(QDate, result);
    QCOMPARE(TclassDatetimeBase::AddMonthsClamped(delta, year, day, month), result);
}

void TestConversions::shiftYmd_data() {
    QTest::addColumn<QString>("ymd");
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("selector");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");
    // none is an empty string, meaning no result and, in the message column, no prompt.
    const QString none;
    const QString badSelector = TclassDatetimeBase::selectorMessage();
    const QString bad = TclassDatetimeBase::shiftFailedMessage();

    // Selector 0 shifts years, 1 months and 2 days; months and years clamp the day like
    // AddMonthsClamped.
    QTest::newRow("year from 29 feb") << "20120229" << 1 << 0 << "20130228" << none;
    QTest::newRow("year to leap year") << "20120229" << 4 << 0 << "20160229" << none;
    QTest::newRow("year back") << "20140801" << -2 << 0 << "20120801" << none;
    QTest::newRow("month to february") << "20140131" << 1 << 1 << "20140228" << none;
    // 30 November plus 3 months is February 2015, clamped to the 28th.
    QTest::newRow("months over year end") << "20141130" << 3 << 1 << "20150228" << none;
    QTest::newRow("month back") << "20140331" << -1 << 1 << "20140228" << none;
    QTest::newRow("twelve months back") << "20140815" << -12 << 1 << "20130815" << none;
    QTest::newRow("day over year end") << "20141231" << 1 << 2 << "20150101" << none;
    QTest::newRow("day back to 29 feb") << "20120301" << -1 << 2 << "20120229" << none;
    QTest::newRow("no days") << "20140801" << 0 << 2 << "20140801" << none;
    // Any selector outside 0 to 2 gives an empty result and the selector message.
    QTest::newRow("selector 3") << "20140801" << 1 << 3 << none << badSelector;
    QTest::newRow("negative selector") << "20140801" << 1 << -1 << none << badSelector;
    // The text must be exactly eight digits forming a real date; anything else gives an empty
    // result and the shift-failed message.
    QTest::newRow("seven digits") << "2014081" << 1 << 2 << none << bad;
    QTest::newRow("with separators") << "2014-8-1" << 1 << 2 << none << bad;
    QTest::newRow("impossible date") << "20140230" << 1 << 2 << none << bad;
    QTest::newRow("empty") << "" << 1 << 0 << none << bad;
    // One day after 31 December 9999 is refused with the shift-failed message.
    QTest::newRow("past year 9999") << "99991231" << 1 << 2 << none << bad;
}

void TestConversions::shiftYmd() {
    QFETCH(QString, ymd);
    QFETCH(int, amount);
    QFETCH(int, selector);
    QFETCH(QString, result);
    QFETCH(QString, message);
    PromptRecorder prompt;
    QCOMPARE(TclassDatetimeBase::ShiftYmd(ymd, amount, selector), result);
    // An empty expected message means no prompt at all; otherwise exactly that one.
    QCOMPARE(prompt.texts, message.isEmpty() ? QStringList() : QStringList{message});
}

void TestConversions::formatYmd_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("fails");
    QTest::newRow("date") << "20140801"
                          << "2014-08-01" << false;
    // A leading minus is kept in front of the formatted digits.
    QTest::newRow("negative") << "-20140801"
                              << "-2014-08-01" << false;
    // Digits are padded on the left to eight and cut to the first eight, with no date check: 801
    // becomes 00000801, shown as 0000-08-01; 123456789 becomes 1234-56-78.
    QTest::newRow("short padded") << "801"
                                  << "0000-08-01" << false;
    QTest::newRow("long cut") << "123456789"
                              << "1234-56-78" << false;
    QTest::newRow("leading zeros") << "0020140801"
                                   << "2014-08-01" << false;
    QTest::newRow("blanks") << " 20140801 "
                            << "2014-08-01" << false;
    QTest::newRow("plus sign") << "+20140801"
                               << "2014-08-01" << false;
    // "-0" gives 0000-00-00 without the sign.
    QTest::newRow("zero") << "-0"
                          << "0000-00-00" << false;
    // Any text that is not a whole number, with optional blanks and sign, gives an empty result
    // and one prompt.
    QTest::newRow("with separators") << "2014-08-01"
                                     << "" << true;
    QTest::newRow("letters") << "abc"
                             << "" << true;
    QTest::newRow("decimal") << "12.5"
                             << "" << true;
    QTest::newRow("empty") << ""
                           << "" << true;
    QTest::newRow("sign only") << "-"
                               << "" << true;
}

void TestConversions::formatYmd() {
    QFETCH(QString, number);
    QFETCH(QString, result);
    QFETCH(bool, fails);
    PromptRecorder prompt;
    QCOMPARE(TclassDatetimeBase::FormatYmd(number), result);
    QCOMPARE(prompt.texts,
             fails ? QStringList{TclassDatetimeBase::formatFailedMessage()} : QStringList());
}

void TestConversions::padLeft_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fill");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("result");
    QTest::newRow("padded") << "5"
                            << "0" << 2 << "05";
    QTest::newRow("exact") << "12"
                           << "0" << 2 << "12";
    // Longer text is cut to the width and keeps its start.
    QTest::newRow("cut keeps the start") << "123"
                                         << "0" << 2 << "12";
    // An empty fill is treated as a blank.
    QTest::newRow("empty fill is a blank") << "7"
                                           << "" << 3 << "  7";
    // The fill is repeated whole until the width is reached or passed. "ab" once gives 2 of the 3
    // needed characters and twice gives 4, so the result is five characters long.
    QTest::newRow("long fill overshoots") << "7"
                                          << "ab" << 4 << "abab7";
    QTest::newRow("empty text") << ""
                                << "0" << 3 << "000";
    QTest::newRow("width 0") << "abc"
                             << "x" << 0 << "";
    // A width of zero or less gives an empty string.
    QTest::newRow("negative width") << "abc"
                                    << "x" << -1 << "";
    // Width counts QString characters, so 张三 has length 2 and needs two stars to reach 4.
    QTest::newRow("chinese counts characters") << "张三"
                                               << "*" << 4 << "**张三";
}

void TestConversions::padLeft() {
    QFETCH(QString, text);
    QFETCH(QString, fill);
    QFETCH(int, width);
    QFETCH(QString, result);
    QCOMPARE(TclassRestrictBase::PadLeft(text, fill, width), result);
}

void TestConversions::normalizeDateText_data() {
    QTest::addColumn<int>("selector");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("result");
    // With selector 0 a two-digit year gains the prefix 20; a one-digit year is kept as it is.
    QTest::newRow("two-digit year") << 0 << "14" << false << "2014";
    QTest::newRow("full year") << 0 << "2014" << false << "2014";
    QTest::newRow("one-digit year kept") << 0 << "4" << false << "4";
    // With selector 1 a one-digit month gets a leading zero; other selectors leave the part alone.
    QTest::newRow("one-digit month") << 1 << "8" << false << "08";
    QTest::newRow("two-digit month") << 1 << "08" << false << "08";
    QTest::newRow("empty part") << 1 << "" << false << "";
    QTest::newRow("other selector") << 2 << "8" << false << "8";
    // In whole mode the selector does not matter. Each part is tidied as year, month and day, then
    // joined: 14-8-1 becomes 2014, 08, 01.
    QTest::newRow("short whole date") << 0 << "14-8-1" << true << "20140801";
    QTest::newRow("full whole date") << 9 << "2014-08-01" << true << "20140801";
    QTest::newRow("mixed whole date") << 1 << "2014-12-3" << true << "20141203";
    // Text without separators, or with only two parts, comes back unchanged.
    QTest::newRow("no separators") << 0 << "20140801" << true << "20140801";
    QTest::newRow("two parts") << 0 << "14-8" << true << "14-8";
}

void TestConversions::normalizeDateText() {
    QFETCH(int, selector);
    QFETCH(QString, text);
    QFETCH(bool, whole);
    QFETCH(QString, result);
    QCOMPARE(TclassDatetimeBase::NormalizeDateText(selector, text, whole), result);
}

QTEST_GUILESS_MAIN(TestConversions)
#include "tst_conversions.moc"
