// Prepares the bill template for N bills (one page each) and writes them to one PDF.
// Usage: bench_report [bills=1000] [template=<shipped bill.frf>] [output.pdf]
#include "reports/ReportEngine.h"
#include "reports/ReportRenderer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Each appended row must give its 32 values in the same order as the 32 columns, since they are
// matched by position.
ReportTable makeBills(int count) {
    const QStringList columns = {
        "cmemo", "mj",       "fw_code", "lxr",  "lxdh",    "glc",    "thismonth", "jzlx",
        "fwzj",  "upls",     "ls",      "lsyl", "sfprice", "lsfy",   "upydl",     "df",
        "ydl",   "dfprice",  "ydfy",    "dsf",  "swf",     "field1", "field2",    "otherfy",
        "znj",   "up_yskye", "ysje",    "dxze", "myrq",    "cbrq",   "kdr",       "kdrq"};
    ReportTable t(columns);
    for (int i = 0; i < count; ++i) {
        // water cycles through 10..26 and power through 80..192, so neighbouring bills differ.
        const double water = 10 + i % 17;
        const double power = 80 + i % 113;
        // The fixed 90 equals the 30 + 10 + 50 charges set below. For i = 20: water 13, power 100,
        // total 1200 + 45.5 + 80 + 90 = 1415.5.
        const double total = 1200 + water * 3.5 + power * 0.8 + 90;
        // The room code puts 100 bills per building: i = 0 gives A1#101, i = 100 gives A2#101.
        t.appendRow({QStringLiteral("朝南，带阳台"),
                     QStringLiteral("45.5"),
                     QStringLiteral("A%1#%2").arg(1 + i / 100).arg(101 + i % 100),
                     QStringLiteral("租户%1").arg(i + 1),
                     QStringLiteral("13800138000"),
                     QStringLiteral("一号楼管理处"),
                     201408,
                     QStringLiteral("月交租"),
                     1200.0,
                     1000.0 + i,
                     1000.0 + i + water,
                     water,
                     3.5,
                     water * 3.5,
                     5000.0 + i,
                     5000.0 + i + power,
                     power,
                     0.8,
                     power * 0.8,
                     30.0,
                     10.0,
                     50.0,
                     0.0,
                     0.0,
                     0.0,
                     0.0,
                     total,
                     QStringLiteral("壹仟肆佰叁拾捌元肆角"),
                     QStringLiteral("2014-08-01至2014-08-31"),
                     QStringLiteral("2014-07-28至2014-08-28"),
                     QStringLiteral("system"),
                     QStringLiteral("2014-08-28 10:15:00")});
    }
    return t;
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A non-numeric count gives 0 bills.
    const int count = args.size() > 1 ? args.at(1).toInt() : 1000;
    const QString templatePath =
        args.size() > 2 ? args.at(2) : QStringLiteral(":/ship/report/bill.frf");
    // The folder is removed when main returns, so the default PDF does not survive. Pass an output
    // path to keep it.
    QTemporaryDir dir;
    const QString output = args.size() > 3 ? args.at(3) : dir.filePath(QStringLiteral("bills.pdf"));

    // The table is built before the timer starts, so its building time is not counted.
    const ReportTable bills = makeBills(count);
    QElapsedTimer timer;
    timer.start();
    ReportEngine engine;
    if (!engine.loadFromFile(templatePath)) {
        std::fprintf(stderr, "%s\n", qPrintable(engine.errorString()));
        return 1;
    }
    // The engine holds a pointer to bills, which lives until main returns.
    engine.setData(&bills);
    for (const auto& [name, text] : {std::pair{"Memo_tz", "公告：九月五日停水检修。"},
                                     {"Memo_f1", "管理费："},
                                     {"Memo_f2", "卫生费："},
                                     {"Memo_f3", "网络费："},
                                     {"Memo_f4", "停车费："},
                                     {"Memo_ls", "冷水："},
                                     {"Memo_db", "电表："}})
        engine.setText(QString::fromUtf8(name), QString::fromUtf8(text));
    if (!engine.prepare()) {
        std::fprintf(stderr, "%s\n", qPrintable(engine.errorString()));
        return 1;
    }
    // The prepare figure includes loading the template and setting the texts.
    const qint64 prepared = timer.elapsed();
    QString error;
    if (!ReportRenderer::writePdf(engine.prepared(), output, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const qint64 total = timer.elapsed();
    const int pages = engine.prepared().pageCount();
    std::printf("bills %d, pages %d\n", count, pages);
    std::printf("prepare %lld ms, render to PDF %lld ms, total %lld ms\n", prepared,
                total - prepared, total);
    // qMax avoids dividing by zero when the whole job took under 1 ms. Example: 1000 pages in 2500
    // ms gives 400.0 pages per second.
    std::printf("%.1f pages per second, PDF %.1f MB\n", pages * 1000.0 / qMax<qint64>(total, 1),
                QFileInfo(output).size() / 1048576.0);
    return 0;
}
