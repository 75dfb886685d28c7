/*
 * Tests ID-number checking, loading of the region code table, region names and the client fields
 * derived from an ID number. loadTable writes bytes to one file in a temporary folder and loads it
 * with LoadRegionCodes into the process-wide RegionCodeTable::shared(). cleanup clears that table
 * after each test function. Data-driven tests pair a _data method, which names columns and adds
 * rows, with a method that fetches those columns by name. The shipped-table tests read the real
 * data file from the source tree and compare it with the copy found in the data folder.
 */
#include "TestHome.h"

#include "services/AppPaths.h"
#include "services/IdNumber.h"
#include "services/TextCodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Region table lines in the order given, as UTF-8.
QByteArray lines(const QStringList& entries) {
    // Joins with a bare newline and appends one more, so the last entry also ends in a line break;
    // an empty list gives just "\n", which loads nothing.
    return entries.join(u'\n').toUtf8() + '\n';
}

} // namespace

class TestIdNumber : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void checkCharacter_data();
    void checkCharacter();
    void checkNumber_data();
    void checkNumber();
    void checkStartsFromClearedRecord();

    void loadSkipsBadLines();
    void loadReadsGbkAndUtf8_data();
    void loadReadsGbkAndUtf8();
    void loadMissingOrEmptyFile();
    void loadSortsAnUnsortedFile();
    void regionName_data();
    void regionName();

    void clientFields_data();
    void clientFields();

    void shippedTable_data();
    void shippedTable();
    void shippedTableIsCopiedIntoTheDataFolder();

private:
    // Writes to the same regioncode.dat each time, truncating it, so each call loads exactly the
    // given bytes. A file that cannot be written ends the whole run with qFatal instead of failing
    // one check.
    bool loadTable(const QByteArray& bytes);
    // Shared by every test function and removed with the test object when it is destroyed.
    QTemporaryDir m_dir;
};

bool TestIdNumber::loadTable(const QByteArray& bytes) {
    const QString path = m_dir.filePath(QStringLiteral("regioncode.dat"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
    file.close();
    return LoadRegionCodes(path);
}

void TestIdNumber::cleanup() {
    // The table is shared across the process, so without this a table loaded by one test would
    // still answer RegionName in the next.
    RegionCodeTable::shared().clear();
}

// The expected check character depends only on the first 17 characters: the second row shares them
// with the first and still expects X. All zeros give a weighted sum of 0, and remainder 0 maps to
// '1'. A length other than 18, or a letter among the first 17, is expected to give a blank space.
void TestIdNumber::checkCharacter_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("check");
    QTest::newRow("X") << "11010519491231002X"
                       << "X";
    QTest::newRow("X whatever the last character") << "110105194912310021"
                                                   << "X";
    QTest::newRow("digit") << "440524188001010014"
                           << "4";
    QTest::newRow("leap day") << "130102200002290034"
                              << "4";
    QTest::newRow("zero") << "000000000000000000"
                          << "1";
    QTest::newRow("17 characters") << "11010519491231002"
                                   << " ";
    QTest::newRow("19 characters") << "11010519491231002XX"
                                   << " ";
    QTest::newRow("letter among the digits") << "1101051949123100AX"
                                             << " ";
}

void TestIdNumber::checkCharacter() {
    QFETCH(QString, number);
    QFETCH(QString, check);
    // Wrapping the QChar in a QString lets the blank result for bad input compare with the string
    // column.
    QCOMPARE(QString(IdCheckChar(number)), check);
}

// kind is expected as 1 for 18 digits and 0 otherwise. status is 2 only when the check character
// matches, and sex is 1 for male and 2 for female.
void TestIdNumber::checkNumber_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<int>("sex");
    QTest::addColumn<int>("status");

    // Sex comes from the 17th character: 2 is even, so 11010519491231002X expects 2, and the male
    // row has 1 there.
    QTest::newRow("18 digits, check X")
        << "11010519491231002X" << true << 1 << "110105" << QDate(1949, 12, 31) << 2 << 2;
    QTest::newRow("18 digits, lower-case x")
        << "11010519491231002x" << true << 1 << "110105" << QDate(1949, 12, 31) << 2 << 2;
    QTest::newRow("18 digits, male")
        << "440524188001010014" << true << 1 << "440524" << QDate(1880, 1, 1) << 1 << 2;
    QTest::newRow("18 digits, 29 february")
        << "130102200002290034" << true << 1 << "130102" << QDate(2000, 2, 29) << 1 << 2;
    // A wrong check character fails the number, yet region, birth date and sex are still expected;
    // only status drops to 0.
    QTest::newRow("wrong check character keeps birth and sex")
        << "110105194912310021" << false << 1 << "110105" << QDate(1949, 12, 31) << 2 << 0;
    QTest::newRow("wrong check digit instead of X")
        << "440524188001010015" << false << 1 << "440524" << QDate(1880, 1, 1) << 1 << 0;
    // Fifteen digits carry a two-digit year read as 19xx, so 49 becomes 1949. With no check
    // character, these numbers pass with status 0. Sex comes from the last digit, 2 here.
    QTest::newRow("15 digits") << "110105491231002" << true << 0 << "110105" << QDate(1949, 12, 31)
                               << 2 << 0;
    QTest::newRow("15 digits, male")
        << "440524800101001" << true << 0 << "440524" << QDate(1980, 1, 1) << 1 << 0;
    // An impossible date fails the number and leaves birth and sex empty, while region and kind
    // are still expected.
    QTest::newRow("15 digits, 30 february")
        << "110105800230001" << false << 0 << "110105" << QDate() << 0 << 0;
    // 1900 is divisible by 100 but not by 400, so it has no 29 February.
    QTest::newRow("18 digits, 29 february 1900")
        << "110101190002290032" << false << 1 << "110101" << QDate() << 0 << 0;
    QTest::newRow("18 digits, month 13")
        << "110101199013010032" << false << 1 << "110101" << QDate() << 0 << 0;
    QTest::newRow("18 digits, year 0")
        << "110101000001010032" << false << 1 << "110101" << QDate() << 0 << 0;
    // Numbers of the wrong shape clear every field, kind included: a wrong length, an X or blank
    // anywhere but the last place, or another letter at the end.
    QTest::newRow("16 characters") << "1101051949123100" << false << 0 << "" << QDate() << 0 << 0;
    QTest::newRow("empty") << "" << false << 0 << "" << QDate() << 0 << 0;
    QTest::newRow("15 characters with X")
        << "11010549123100X" << false << 0 << "" << QDate() << 0 << 0;
    QTest::newRow("X inside 18 characters")
        << "1101051949123100X2" << false << 0 << "" << QDate() << 0 << 0;
    QTest::newRow("other last letter")
        << "11010519491231002Y" << false << 0 << "" << QDate() << 0 << 0;
    QTest::newRow("blank inside") << "11010519491231 02X" << false << 0 << "" << QDate() << 0 << 0;
}

void TestIdNumber::checkNumber() {
    QFETCH(QString, number);
    QFETCH(bool, passes);
    QFETCH(int, kind);
    QFETCH(QString, region);
    QFETCH(QDate, birth);
    QFETCH(int, sex);
    QFETCH(int, status);
    TIDNumInfo info;
    // Every field is compared even for failing numbers, which pins down how much of a failing
    // number is still recorded.
    QCOMPARE(CheckIdNumber(number, info), passes);
    QCOMPARE(int(info.numberKind), kind);
    QCOMPARE(info.regionCode, region);
    QCOMPARE(info.birthDate, birth);
    QCOMPARE(int(info.sex), sex);
    QCOMPARE(int(info.checkStatus), status);
}

void TestIdNumber::checkStartsFromClearedRecord() {
    TIDNumInfo info;
    QVERIFY(CheckIdNumber(QStringLiteral("11010519491231002X"), info));
    // The same record is reused; a failing second call is expected to clear what the first call
    // filled in.
    QVERIFY(!CheckIdNumber(QStringLiteral("123"), info));
    QCOMPARE(info.regionCode, QString());
    QCOMPARE(info.birthDate, QDate());
    QCOMPARE(int(info.sex), 0);
    QCOMPARE(int(info.checkStatus), 0);
}

// Only three entries survive. Comment lines, blank lines, codes that are not exactly six digits,
// an empty name, a missing comma and a third field all drop the line. A trailing carriage return
// and blanks around either field are trimmed.
void TestIdNumber::loadSkipsBadLines() {
    QVERIFY(loadTable(lines({
        "# comment,with,commas",
        "",
        "   ",
        "110000,北京市",
        "110100,city\r",
        " 110101 , 东城区 ",
        "110102,西城区,extra",
        "11010,short code",
        "1101030,long code",
        "11010a,letter",
        "110104,",
        "no comma",
        "#110105,commented out",
    })));
    const auto& entries = RegionCodeTable::shared().entries();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(0).code, QString("110000"));
    QCOMPARE(entries.at(1).name, QString("city"));
    QCOMPARE(entries.at(2).code, QString("110101"));
    QCOMPARE(entries.at(2).name, QString("东城区"));
    // The prefecture entry named city is left out of the full name. A code with no entry of its
    // own, such as 110102 after its line was dropped, still gets the province name.
    QCOMPARE(RegionName("110101"), QString("北京市东城区"));
    QCOMPARE(RegionName("110102"), QString("北京市"));
    QCOMPARE(RegionName("110105"), QString("北京市"));
}

// The same CRLF-ended lines come as GBK, plain UTF-8 and UTF-8 with the three-byte byte-order
// mark, and each must give the same table and full name.
void TestIdNumber::loadReadsGbkAndUtf8_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral("130000,河北省\r\n130100,石家庄市\r\n130102,长安区\r\n");
    QTest::newRow("gbk") << TextCodec::toGbk(text);
    QTest::newRow("utf-8") << text.toUtf8();
    QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

void TestIdNumber::loadReadsGbkAndUtf8() {
    QFETCH(QByteArray, bytes);
    QVERIFY(loadTable(bytes));
    QCOMPARE(RegionCodeTable::shared().entries().size(), 3);
    QCOMPARE(RegionName("130102"), QString("河北省石家庄市长安区"));
}

void TestIdNumber::loadMissingOrEmptyFile() {
    QVERIFY(loadTable(lines({"110000,北京市"})));
    QCOMPARE(RegionName("110101"), QString("北京市"));

    // Every load starts from an empty table.
    QVERIFY(!LoadRegionCodes(m_dir.filePath("missing.dat")));
    QCOMPARE(RegionName("110101"), QString());

    QVERIFY(loadTable(lines({"110000,北京市"})));
    // A file with no usable line reports failure and also leaves the earlier table cleared.
    QVERIFY(!loadTable(lines({"# nothing but comments", "bad line"})));
    QCOMPARE(RegionName("110101"), QString());

    QVERIFY(loadTable(lines({"110000,北京市"})));
    QVERIFY(!LoadRegionCodes(m_dir.path())); // a folder cannot be read
    QCOMPARE(RegionName("110101"), QString());
}

// Lines arrive in mixed order, and the correct names for both provinces show that lookups do not
// depend on file order.
void TestIdNumber::loadSortsAnUnsortedFile() {
    QVERIFY(loadTable(lines({"440524,潮阳县", "110101,东城区", "440000,广东省", "110000,北京市",
                             "440500,汕头市", "110100,city"})));
    QCOMPARE(RegionName("440524"), QString("广东省汕头市潮阳县"));
    QCOMPARE(RegionName("110101"), QString("北京市东城区"));
}

// Each row loads its own table before the lookup, so the rows do not affect each other.
void TestIdNumber::regionName_data() {
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    const QStringList abc{"110000,A", "110100,city", "110101,B"};

    QTest::newRow("city placeholder") << abc << "110101"
                                      << "AB";
    QTest::newRow("unknown county") << abc << "110199"
                                    << "A";
    // Without the province entry (the first two digits followed by 0000) the name is empty, even
    // though the prefecture and county are known.
    QTest::newRow("missing province") << QStringList{"110100,X", "110101,B"} << "110101"
                                      << "";
    // Without the prefecture entry (the first four digits followed by 00) only the province name
    // comes back, even though 110101 itself is in the table.
    QTest::newRow("unknown prefecture, county not looked up")
        << QStringList{"110000,A", "110101,B"} << "110101"
        << "A";
    // A prefecture entry named county is skipped, and the county name follows the province
    // directly.
    QTest::newRow("county placeholder for a prefecture")
        << QStringList{"500000,重庆市", "500200,county", "500229,城口县"} << "500229"
        << "重庆市城口县";
    // A county entry named county is dropped, so the name ends at the prefecture.
    QTest::newRow("county placeholder for a county")
        << QStringList{"620000,甘肃省", "620200,嘉峪关市", "620201,county"} << "620201"
        << "甘肃省嘉峪关市";
    QTest::newRow("full name") << QStringList{"440000,广东省", "440500,汕头市", "440524,潮阳县"}
                               << "440524"
                               << "广东省汕头市潮阳县";
    QTest::newRow("prefecture without counties")
        << QStringList{"440000,广东省", "441900,东莞市"} << "441900"
        << "广东省东莞市";
    QTest::newRow("province code") << abc << "110000"
                                   << "A";
    // All three levels are present, yet the name is empty, so 10 is not accepted as a province.
    QTest::newRow("province 10") << QStringList{"100000,X", "100100,Y", "100101,Z"} << "100101"
                                 << "";
    QTest::newRow("five digits") << abc << "11010"
                                 << "";
    QTest::newRow("seven digits") << abc << "1101011"
                                  << "";
    QTest::newRow("letter") << abc << "11010a"
                            << "";
    QTest::newRow("empty table") << QStringList() << "110101"
                                 << "";
}

void TestIdNumber::regionName() {
    QFETCH(QStringList, table);
    QFETCH(QString, code);
    QFETCH(QString, name);
    // Loading succeeds exactly when the table has lines; an empty list writes only a newline and
    // must fail.
    QCOMPARE(loadTable(lines(table)), !table.isEmpty());
    QCOMPARE(RegionName(code), name);
}

// The fields are display strings: the birth date as yyyy-MM-dd and sex as 女 or 男. A failing number
// leaves all three empty.
void TestIdNumber::clientFields_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("nativePlace");
    QTest::addColumn<QString>("birthDate");
    QTest::addColumn<QString>("sex");
    QTest::newRow("female, known region") << "11010519491231002X" << true << "北京市朝阳区"
                                          << "1949-12-31"
                                          << "女";
    QTest::newRow("blanks around") << "  11010519491231002x " << true << "北京市朝阳区"
                                   << "1949-12-31"
                                   << "女";
    // The table has no 440524 entry, so the native place stops at the prefecture, 广东省汕头市.
    QTest::newRow("male, 15 digits") << "440524800101001" << true << "广东省汕头市"
                                     << "1980-01-01"
                                     << "男";
    // A region with no province entry still validates; only nativePlace stays empty.
    QTest::newRow("unknown region keeps native place") << "520102199012319993" << true << ""
                                                       << "1990-12-31"
                                                       << "男";
    QTest::newRow("wrong check character writes nothing") << "110105194912310021" << false << ""
                                                          << ""
                                                          << "";
    QTest::newRow("impossible date writes nothing") << "110105800230001" << false << ""
                                                    << ""
                                                    << "";
    QTest::newRow("blank") << "   " << false << ""
                           << ""
                           << "";
}

void TestIdNumber::clientFields() {
    QFETCH(QString, number);
    QFETCH(bool, valid);
    QFETCH(QString, nativePlace);
    QFETCH(QString, birthDate);
    QFETCH(QString, sex);
    QVERIFY(loadTable(lines(
        {"110000,北京市", "110100,city", "110105,朝阳区", "440000,广东省", "440500,汕头市"})));
    const ClientIdFields fields = ClientFieldsFromIdNumber(number);
    QCOMPARE(fields.valid, valid);
    QCOMPARE(fields.nativePlace, nativePlace);
    QCOMPARE(fields.birthDate, birthDate);
    QCOMPARE(fields.sex, sex);
}

void TestIdNumber::shippedTable_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("nativePlace");
    QTest::newRow("beijing district") << "11010519491231002X"
                                      << "北京市朝阳区";
    QTest::newRow("hebei district") << "130102200002290034"
                                    << "河北省石家庄市长安区";
    QTest::newRow("chongqing county") << "500229198506151235"
                                      << "重庆市城口县";
    QTest::newRow("county-level city under the province") << "42900419900101001X"
                                                          << "湖北省仙桃市";
    // Code 130171 is expected to resolve only to province and prefecture.
    QTest::newRow("development zone left out") << "130171199001010018"
                                               << "河北省石家庄市";
    QTest::newRow("municipality's grouping code") << "110100199001010019"
                                                  << "北京市";
}

void TestIdNumber::shippedTable() {
    QFETCH(QString, number);
    QFETCH(QString, nativePlace);
    // The path comes from the QUILLORY_SOURCE_DIR macro, so the test reads the file kept with the
    // sources.
    QVERIFY(LoadRegionCodes(QStringLiteral(QUILLORY_SOURCE_DIR "/share/regioncode.dat")));
    // All 31 provinces and their prefectures and counties.
    QVERIFY(RegionCodeTable::shared().entries().size() > 3000);
    const ClientIdFields fields = ClientFieldsFromIdNumber(number);
    QVERIFY(fields.valid);
    QCOMPARE(fields.nativePlace, nativePlace);
}

void TestIdNumber::shippedTableIsCopiedIntoTheDataFolder() {
    TestHome home;
    // TestHome is expected to leave a byte-for-byte copy of the shipped table at this path before
    // anything loads it.
    const QString path = AppPaths::path(AppFile::RegionCodes);
    QFile copy(path), shipped(QStringLiteral(QUILLORY_SOURCE_DIR "/share/regioncode.dat"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), shipped.readAll());

    QVERIFY(LoadRegionCodes(path));
    // Every line of the shipped file is an entry or a comment, in ascending code order.
    shipped.seek(0);
    // Codes are compared as integers from the first six bytes and must rise strictly. A duplicate
    // or a step down fails, with that line as the message. The count gives the number of entries
    // the loader must keep.
    int previous = 0, entries = 0;
    for (const QByteArray& line : shipped.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const int code = line.left(6).toInt();
        QVERIFY2(code > previous, line.constData());
        previous = code;
        ++entries;
    }
    QCOMPARE(RegionCodeTable::shared().entries().size(), entries);
    QCOMPARE(RegionName("340102"), QString("安徽省合肥市瑶海区"));
}

QTEST_GUILESS_MAIN(TestIdNumber)
#include "tst_idnumber.moc"
