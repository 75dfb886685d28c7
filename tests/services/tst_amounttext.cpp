/*
 * Checks AmountText, which turns typed amounts into whole cents or a double, formats doubles, and
 * decides through leave what text stays in an entry box. Accepted rows must give the listed cents,
 * parse must equal those cents divided by 100, and leave must return the tidied text with ok set
 * and no prompt. Refused rows must give nullopt, while leave returns the typed text unchanged,
 * clears ok and records exactly one prompt. A PromptRecorder is created in each test that calls
 * leave.
 */
#include "PromptRecorder.h"

#include "services/AmountText.h"

#include <QTest>

class TestAmountText : public QObject {
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void formatDouble_data();
    void formatDouble();
    void leavingTheBox();
};

// Each row gives the typed text, the expected cents and the text leave keeps in the box.
void TestAmountText::accepted_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("kept");
    QTest::newRow("whole") << QStringLiteral("1000") << qint64(100000) << QStringLiteral("1000");
    QTest::newRow("two decimals") << QStringLiteral("12.34") << qint64(1234)
                                  << QStringLiteral("12.34");
    QTest::newRow("trailing zero dropped")
        << QStringLiteral("12.50") << qint64(1250) << QStringLiteral("12.5");
    // Rounding works on the decimal text, half away from zero: 2.675 is 267.5 cents, which rounds
    // to 268. Reading it as a double first would give a value just under 2.675.
    QTest::newRow("half a cent up")
        << QStringLiteral("2.675") << qint64(268) << QStringLiteral("2.68");
    // 1.005 is 100.5 cents, which rounds up to 101.
    QTest::newRow("1.005 up") << QStringLiteral("1.005") << qint64(101) << QStringLiteral("1.01");
    QTest::newRow("below half down")
        << QStringLiteral("2.67499") << qint64(267) << QStringLiteral("2.67");
    // Negative halves round away from zero as well: -267.5 cents becomes -268.
    QTest::newRow("negative half away from zero")
        << QStringLiteral("-2.675") << qint64(-268) << QStringLiteral("-2.68");
    QTest::newRow("plus sign") << QStringLiteral("+5") << qint64(500) << QStringLiteral("5");
    QTest::newRow("thousands") << QStringLiteral("1,000") << qint64(100000)
                               << QStringLiteral("1000");
    QTest::newRow("thousands with decimals")
        << QStringLiteral("12,345,678.9") << qint64(1234567890) << QStringLiteral("12345678.9");
    QTest::newRow("full-width digits")
        << QStringLiteral("１２３") << qint64(12300) << QStringLiteral("123");
    // Full-width minus, digits, comma and point are read like their plain forms.
    QTest::newRow("full-width point, comma and sign")
        << QStringLiteral("－１，２００．５") << qint64(-120050) << QStringLiteral("-1200.5");
    QTest::newRow("leading point") << QStringLiteral(".5") << qint64(50) << QStringLiteral("0.5");
    QTest::newRow("trailing point") << QStringLiteral("7.") << qint64(700) << QStringLiteral("7");
    QTest::newRow("spaces around") << QStringLiteral(" 8 ") << qint64(800) << QStringLiteral("8");
    QTest::newRow("leading zeros")
        << QStringLiteral("000000000012") << qint64(1200) << QStringLiteral("12");
    QTest::newRow("minus zero") << QStringLiteral("-0") << qint64(0) << QStringLiteral("0");
    // The largest accepted amount is 99999999999 cents, one cent under one thousand million.
    QTest::newRow("largest") << QStringLiteral("999999999.99") << qint64(99999999999)
                             << QStringLiteral("999999999.99");
    // -999999999.994 is -99999999999.4 cents, which rounds to -99999999999 and so stays inside the
    // range.
    QTest::newRow("largest negative") << QStringLiteral("-999,999,999.994") << qint64(-99999999999)
                                      << QStringLiteral("-999999999.99");
}

void TestAmountText::accepted() {
    QFETCH(QString, typed);
    QFETCH(qint64, cents);
    QFETCH(QString, kept);
    QCOMPARE(AmountText::parseCents(typed), std::optional<qint64>(cents));
    // parse must equal the cents divided by 100, so both functions agree on rounding.
    QCOMPARE(AmountText::parse(typed), std::optional<double>(double(cents) / 100.0));
    PromptRecorder prompt;
    bool ok = false;
    QCOMPARE(AmountText::leave(typed, &ok), kept);
    QVERIFY(ok);
    QVERIFY(prompt.texts.isEmpty());
}

void TestAmountText::refused_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("exponent") << QStringLiteral("1e3");
    QTest::newRow("capital exponent") << QStringLiteral("2E-2");
    QTest::newRow("too large") << QStringLiteral("99999999999999999");
    // One thousand million itself is refused, so the limit is exclusive. 999999999.995 rounds up
    // to 100000000000 cents, which reaches it.
    QTest::newRow("the limit") << QStringLiteral("1000000000");
    QTest::newRow("negative limit") << QStringLiteral("-1,000,000,000");
    QTest::newRow("rounds up to the limit") << QStringLiteral("999999999.995");
    QTest::newRow("two points") << QStringLiteral("1.2.3");
    QTest::newRow("sign alone") << QStringLiteral("-");
    QTest::newRow("point alone") << QStringLiteral(".");
    QTest::newRow("two signs") << QStringLiteral("--5");
    QTest::newRow("sign at the end") << QStringLiteral("5-");
    QTest::newRow("letters") << QStringLiteral("12元");
    QTest::newRow("hex") << QStringLiteral("0x10");
    QTest::newRow("nan") << QStringLiteral("nan");
    QTest::newRow("inf") << QStringLiteral("inf");
    // Thousands separators are accepted only between groups of exactly three digits in the whole
    // part; "1,00", "1,0000" and ",100" fail.
    QTest::newRow("badly grouped") << QStringLiteral("1,00");
    QTest::newRow("group of four") << QStringLiteral("1,0000");
    QTest::newRow("leading separator") << QStringLiteral(",100");
    QTest::newRow("separator in decimals") << QStringLiteral("1.000,5");
    QTest::newRow("space inside") << QStringLiteral("1 000");
}

void TestAmountText::refused() {
    QFETCH(QString, typed);
    QCOMPARE(AmountText::parseCents(typed), std::nullopt);
    PromptRecorder prompt;
    bool ok = true;
    // On refusal the box keeps exactly what was typed, and ok is cleared even though it started as
    // true.
    QCOMPARE(AmountText::leave(typed, &ok), typed);
    QVERIFY(!ok);
    QCOMPARE(prompt.texts, QStringList{QStringLiteral("输入不正确,请输入数值型!")});
}

void TestAmountText::formatDouble_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // The double 2.675 lies slightly below 2.675 yet formats as 2.68. Formatting thus matches the
    // decimal reading rather than the binary value.
    QTest::newRow("decimal half of a double") << 2.675 << QStringLiteral("2.68");
    QTest::newRow("large, no exponent") << 123456789.5 << QStringLiteral("123456789.5");
    QTest::newRow("negative") << -0.1 << QStringLiteral("-0.1");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
}

void TestAmountText::formatDouble() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(AmountText::format(value), text);
}

void TestAmountText::leavingTheBox() {
    PromptRecorder prompt;
    bool ok = false;
    // A box holding only blanks is left as "0", with ok set and no prompt.
    QCOMPARE(AmountText::leave(QStringLiteral("  "), &ok), QStringLiteral("0"));
    QVERIFY(ok);
    QVERIFY(prompt.texts.isEmpty());
}

QTEST_GUILESS_MAIN(TestAmountText)
#include "tst_amounttext.moc"
