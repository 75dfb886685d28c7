// Reading old Access files through the row reader: every Jet type with its value, Chinese
// text in Jet 4 and in a Jet 3 code page, a password-protected file, and files refused.
#include "Jet4Writer.h"

#include "data/LegacyReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// QUILLORY_TEST_DATA is pasted in as a string literal, so it joins "/legacy/" by literal
// concatenation and the fixture name is appended at run time.
QString fixture(const char* name) {
    return QStringLiteral(QUILLORY_TEST_DATA "/legacy/") + QString::fromLatin1(name);
}

// The rows of `table`, each value written as kind:text for comparison.
QList<QStringList> rowsOf(Legacy::Reader& r, const QString& table) {
    QList<QStringList> out;
    QString error;
    // On failure the error is only warned about and the rows collected so far are returned, so the
    // caller's comparison shows the mismatch instead of the test stopping here.
    const bool ok = r.readRows(
        table,
        [&](const QList<Legacy::Value>& values) {
            QStringList row;
            for (const Legacy::Value& v : values) {
                switch (v.kind) {
                case Legacy::Value::Kind::Null:
                    row << QStringLiteral("null");
                    break;
                case Legacy::Value::Kind::Boolean:
                    // The bool is formatted as an integer, which is why the expected rows read
                    // bool:0 and bool:1.
                    row << QStringLiteral("bool:%1").arg(v.boolean);
                    break;
                case Legacy::Value::Kind::Integer:
                    row << QStringLiteral("int:%1").arg(v.integer);
                    break;
                case Legacy::Value::Kind::Real:
                    // Seventeen significant digits let a double round-trip exactly, so 444.555
                    // shows up as 444.55500000000001 in the expected rows.
                    row << QStringLiteral("real:%1").arg(v.real, 0, 'g', 17);
                    break;
                case Legacy::Value::Kind::Exact:
                    // Exact values are compared as the reader's own text (for example 3.5000),
                    // never passed through a double, so currency and decimals are checked digit
                    // for digit.
                    row << QStringLiteral("exact:") + v.text;
                    break;
                case Legacy::Value::Kind::Text:
                    row << QStringLiteral("text:") + v.text;
                    break;
                case Legacy::Value::Kind::DateTime:
                    row << QStringLiteral("date:") + v.text;
                    break;
                case Legacy::Value::Kind::Binary:
                    // toHex gives lowercase hex digits with no separators.
                    row << QStringLiteral("bytes:") + QString::fromLatin1(v.bytes.toHex());
                    break;
                }
            }
            out << row;
            return true;
        },
        &error);
    if (!ok)
        qWarning() << error;
    return out;
}

// Each column is listed as its name, a space and the name jetTypeName gives its type, in the order
// columns() returns them.
QStringList typesOf(Legacy::Reader& r, const QString& table) {
    QStringList out;
    for (const Legacy::Column& c : r.columns(table))
        out << c.name + QLatin1Char(' ') + Legacy::jetTypeName(c.type);
    return out;
}

// A copy of `name` in `dir` with `from` replaced by `to` (same length).
QString patchedCopy(const QTemporaryDir& dir, const char* name, const QByteArray& from,
                    const QByteArray& to) {
    QFile in(fixture(name));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = in.readAll();
    // Only the first occurrence of `from` is replaced.
    const qsizetype at = data.indexOf(from);
    // Equal lengths keep every later offset in the file where it was; any failure returns an empty
    // path, which callers test with isEmpty.
    if (at < 0 || from.size() != to.size())
        return {};
    data.replace(at, to.size(), to);
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
        return {};
    return path;
}

} // namespace

class TestLegacyReader : public QObject {
    Q_OBJECT
private slots:
    // Each row opens one fixture; `format` is the label the reader must report for it.
    void readsEveryJetTypeWithItsValue_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("format");
        QTest::newRow("jet4") << fixture("jet4-all-types.mdb")
                              << QStringLiteral("Jet 4 (Access 2000-2003)");
        QTest::newRow("jet3") << fixture("jet3-all-types.mdb")
                              << QStringLiteral("Jet 3 (Access 97)");
    }
    void readsEveryJetTypeWithItsValue() {
        QFETCH(QString, file);
        QFETCH(QString, format);
        Legacy::Opened o = Legacy::openFile(file);
        QVERIFY2(o.reader, qPrintable(o.error));
        QCOMPARE(o.reader->format(), format);
        QCOMPARE(o.reader->tables(), (QStringList{"Table1", "Table2", "Table3", "Table4"}));
        QCOMPARE(typesOf(*o.reader, "Table1"),
                 (QStringList{"A Text", "B Text", "C Byte", "D Integer", "E Long Integer",
                              "F Double", "G Date/Time", "H Currency", "I Yes/No"}));
        QCOMPARE(typesOf(*o.reader, "Table4"), (QStringList{"name Text", "data Replication ID"}));
        // Table2 is only checked by its column count, 89.
        QCOMPARE(o.reader->columns("Table2").size(), 89);
        QCOMPARE(o.reader->rowCount("Table1"), 2);
        QList<QStringList> rows = rowsOf(*o.reader, "Table1");
        std::sort(rows.begin(), rows.end()); // the two files keep them in opposite order
        QCOMPARE(rows, (QList<QStringList>{
                           {"text:a", "text:b", "int:0", "int:0", "int:0", "real:0",
                            "date:1981-12-12 00:00:00", "exact:0.0000", "bool:0"},
                           {"text:abcdefg", "text:hijklmnop", "int:2", "int:222", "int:333333333",
                            "real:444.55500000000001", "date:1974-09-21 00:00:00", "exact:3.5000",
                            "bool:1"},
                       }));
    }

    void readsMemoAndDecimalExactly() {
        Legacy::Opened o = Legacy::openFile(fixture("jet4-memo-decimal.mdb"));
        QVERIFY2(o.reader, qPrintable(o.error));
        QCOMPARE(typesOf(*o.reader, "test"),
                 (QStringList{"col1 Memo", "col2 Decimal", "col3 Decimal", "col4 Decimal",
                              "col5 Decimal", "col6 Decimal", "col7 Decimal"}));
        QCOMPARE(rowsOf(*o.reader, "test"),
                 (QList<QStringList>{{"text:some data", "exact:1", "exact:0", "exact:0", "exact:4",
                                      "exact:-1", "exact:1"}}));
    }

    // Memos on long-value pages come whole well past libmdb's usual 16 KB; one that fills the
    // reader's buffer is marked, so the import can say it was cut.
    void readsLongMemosWholeAndMarksOnesThatFillTheBuffer_data() {
        QTest::addColumn<int>("characters");
        QTest::addColumn<bool>("truncated");
        QTest::newRow("100,000 characters") << 100000 << false;
        QTest::newRow("1,500,000 characters") << 1500000 << true;
    }
    void readsLongMemosWholeAndMarksOnesThatFillTheBuffer() {
        QFETCH(int, characters);
        QFETCH(bool, truncated);
        // The two-character pattern is repeated characters / 2 times, so the memo has exactly
        // `characters` characters; each is three bytes in UTF-8, so 100,000 characters make
        // 300,000 bytes.
        const QString memo = QStringLiteral("备注").repeated(characters / 2);
        QTemporaryDir dir;
        Jet4Writer w;
        // The file is written fresh into the temporary directory, so the memo's length is set by
        // this test and not by a fixture.
        w.addTable("notes", {{"id", Jet4Writer::Long}, {"memo", Jet4Writer::Memo}});
        QVERIFY(w.addRow({1, memo}));
        // A short second row checks that reading goes on correctly after the long memo and that a
        // memo which fits is not marked.
        QVERIFY(w.addRow({2, QStringLiteral("短")}));
        QString error;
        QVERIFY2(w.write(dir.filePath("long.mdb"), &error), qPrintable(error));
        Legacy::Opened o = Legacy::openFile(dir.filePath("long.mdb"));
        QVERIFY2(o.reader, qPrintable(o.error));
        QList<Legacy::Value> memos;
        QVERIFY(o.reader->readRows(
            "notes",
            [&](const QList<Legacy::Value>& v) {
                memos << v.value(1);
                return true;
            },
            &error));
        QCOMPARE(memos.size(), 2);
        QCOMPARE(memos[0].truncated, truncated);
        if (truncated) {
            // A cut memo must still be a prefix of the original, so it loses characters only at
            // its end.
            QVERIFY(memo.startsWith(memos[0].text));
            // The kept text must fill the buffer to within 8 bytes, which shows the cut happened
            // at the buffer's end and not earlier.
            QVERIFY(memos[0].text.toUtf8().size() >= Legacy::kLongValueBytes - 8);
        } else {
            QCOMPARE(memos[0].text, memo);
        }
        QCOMPARE(memos[1].text, QStringLiteral("短"));
        QVERIFY(!memos[1].truncated);
    }

    void readsChineseJet4Text() {
        Legacy::Opened o = Legacy::openFile(fixture("jet4-cp936-node-adodb.mdb"));
        QVERIFY2(o.reader, qPrintable(o.error));
        // value(2) is the third row read; if fewer rows come back it gives an empty list and the
        // comparison fails.
        QCOMPARE(
            rowsOf(*o.reader, "Users").value(2),
            (QStringList{"int:3", "text:张三", "text:男", "date:1986-12-18 00:00:00", "bool:1"}));
    }

    void opensAPasswordProtectedJet4FileWithoutThePassword() {
        // No password is passed to openFile; the reader must still open the file and read its
        // rows.
        Legacy::Opened o = Legacy::openFile(fixture("jet4-password.mdb"));
        QVERIFY2(o.reader, qPrintable(o.error));
        QCOMPARE(rowsOf(*o.reader, "Table1"),
                 (QList<QStringList>{
                     {"int:1", "text:One"}, {"int:2", "text:Two"}, {"int:3", "text:Three"}}));
    }

    // Jet 3 keeps text in the code page of the machine that wrote it; an office's file is GBK.
    void decodesJet3TextInItsCodePage_data() {
        QTest::addColumn<QByteArray>("charset");
        QTest::addColumn<QString>("expected");
        // With the variable unset the reader uses the code page in the file header, so the patched
        // bytes decode one byte per character as CP1252.
        QTest::newRow("header code page 1252") << QByteArray() << QStringLiteral("ÕÅÈýÀîËÄ9");
        QTest::newRow("MDB_JET3_CHARSET=GBK") << QByteArray("GBK") << QStringLiteral("张三李四9");
    }
    void decodesJet3TextInItsCodePage() {
        QFETCH(QByteArray, charset);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // "张三李四9" in GBK, as long as the text it replaces
        const QString path = patchedCopy(dir, "jet3-all-types.mdb", "hijklmnop",
                                         "\xd5\xc5\xc8\xfd\xc0\xee\xcb\xc4"
                                         "9");
        QVERIFY(!path.isEmpty());
        // Only openFile needs the variable, so it is set just around that call and put back to the
        // saved value before any check can end the test.
        const QByteArray before = qgetenv("MDB_JET3_CHARSET");
        if (charset.isEmpty())
            qunsetenv("MDB_JET3_CHARSET");
        else
            qputenv("MDB_JET3_CHARSET", charset);
        Legacy::Opened o = Legacy::openFile(path);
        qputenv("MDB_JET3_CHARSET", before);
        QVERIFY2(o.reader, qPrintable(o.error));
        QStringList texts;
        // The patched text sits in column B of Table1, so only the second value of each row is
        // collected; contains is used because row order is not fixed.
        for (const QStringList& row : rowsOf(*o.reader, "Table1"))
            texts << row.value(1);
        QVERIFY2(texts.contains(QStringLiteral("text:") + expected), qPrintable(texts.join('|')));
    }

    void namesTheCharsetOfACodePage_data() {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("charset");
        QTest::newRow("simplified Chinese") << 936 << "GBK";
        QTest::newRow("western") << 1252 << "CP1252";
        // A code page of 0 falls back to the same CP1252 as 1252.
        QTest::newRow("unset") << 0 << "CP1252";
    }
    void namesTheCharsetOfACodePage() {
        QFETCH(int, codePage);
        QFETCH(QString, charset);
        QCOMPARE(Legacy::jet3Charset(codePage), charset);
    }

    void refusesFilesThatAreNoAccessDatabase_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // The line is 17 bytes in UTF-8, so 200 repeats make a 3,400-byte file.
        QTest::newRow("text file") << QByteArray("id,name\n1,张三\n").repeated(200)
                                   << QStringLiteral("不是 Access (Jet) 数据库文件");
        // The 16-byte SQLite header plus 4080 zero bytes make a 4096-byte file.
        QTest::newRow("sqlite file")
            << QByteArray("SQLite format 3\0", 16).append(QByteArray(4080, '\0'))
            << QStringLiteral("不是 Access (Jet) 数据库文件");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("不是 Access (Jet) 数据库文件");
        // A 20-byte head carrying the Jet signature, padded to 220 bytes, must be reported as
        // incomplete rather than as not an Access file.
        QByteArray headOnly("\0\1\0\0Standard Jet DB\0", 20);
        headOnly.append(QByteArray(200, '\0'));
        QTest::newRow("cut short") << headOnly << QStringLiteral("文件不完整");
    }
    void refusesFilesThatAreNoAccessDatabase() {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // Every row writes to the same name, so the message prefix checked below is the same for
        // each one.
        const QString path = dir.filePath("fw.mdb");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        Legacy::Opened o = Legacy::openFile(path);
        QVERIFY(!o.reader);
        // Each refusal starts with the file name and a fixed prefix; the reason is checked with
        // contains because more text may follow it.
        QVERIFY2(o.error.startsWith(QStringLiteral("fw.mdb 不能导入：")), qPrintable(o.error));
        QVERIFY2(o.error.contains(reason), qPrintable(o.error));
    }

    // An .accdb with a password is encrypted page by page; its header says so by a non-zero
    // encoding key (kept masked, like the rest of the header).
    void refusesAnEncryptedAccdb() {
        // The password fixture is used as the base and its header is rewritten to claim an ACE
        // database.
        QFile in(fixture("jet4-password.mdb"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray data = in.readAll();
        // Replacing 15 bytes with a 15-character signature keeps the file's size and every later
        // offset unchanged.
        data.replace(4, 15, "Standard ACE DB");
        data[0x14] = 2; // Access 2007 and later
        // XOR with a non-zero byte changes each of the four bytes, so a key that was stored as
        // zero reads as non-zero after this.
        for (int i = 0; i < 4; ++i)
            data[0x3e + i] = char(data[0x3e + i] ^ 0x5a);
        QTemporaryDir dir;
        QFile out(dir.filePath("fw.accdb"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(data);
        out.close();
        Legacy::Opened o = Legacy::openFile(out.fileName());
        QVERIFY(!o.reader);
        QVERIFY2(o.error.startsWith(QStringLiteral("fw.accdb 不能导入：这是加密的 .accdb 数据库")),
                 qPrintable(o.error));
    }

    void refusesAMissingFile() {
        // The directory does not exist, so reading fails before any content is looked at.
        Legacy::Opened o = Legacy::openFile(QStringLiteral("/nonexistent/fw.mdb"));
        QVERIFY(!o.reader);
        QVERIFY2(o.error.contains(QStringLiteral("无法读取文件")), qPrintable(o.error));
    }
};

QTEST_GUILESS_MAIN(TestLegacyReader)
#include "tst_legacyreader.moc"
