// quillory-report: the office's reports from the command line, for scheduled exports and for
// comparing figures. Each command runs the same code as its window and leaves the working
// table filled, as the window does.
//
//   quillory-report --home DIR receivable YYYYMM [--collected] [--building TEXT]
//                   [--today YYYY-MM-DD] [--out FILE]
//   quillory-report --home DIR journal YYYY-MM-DD YYYY-MM-DD [--out FILE]
//
// Output goes to FILE (a workbook when its name ends in .xlsx, else tab-separated text) or,
// without --out, to standard output as tab-separated text: a header line of column names, then
// one line per row.
#include "data/Connection.h"
#include "data/RuntimeSettings.h"
#include "data/SqlError.h"
#include "reports/AccountJournal.h"
#include "reports/ReceivableTable.h"
#include "reports/ReportOutput.h"
#include "services/AppPaths.h"
#include "services/Clock.h"
#include "services/Prompt.h"
#include "services/TclassFileBase.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextStream>

#include <functional>

namespace {

QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

int usage() {
    err() << "usage: quillory-report --home DIR receivable YYYYMM [--collected] [--building TEXT]\n"
             "                       [--today YYYY-MM-DD] [--out FILE]\n"
             "       quillory-report --home DIR journal YYYY-MM-DD YYYY-MM-DD [--out FILE]\n";
    err().flush();
    return 2;
}

// Messages of the core (such as a refused date range) go to the error output.
class ErrorPrompt : public Prompt {
public:
    void information(const QString& text) override { err() << text << '\n'; }
    bool yesNo(const QString& text) override { return information(text), false; }
    bool okCancel(const QString& text) override { return information(text), false; }
};

// What every command shares: the data folder's database, the options, and the output.
struct Command {
    Connection connection;
    QStringList args; // after the command name, options included
    QString out;

    QString option(const QString& name) {
        const qsizetype i = args.indexOf(name);
        if (i < 0 || i + 1 >= args.size())
            return {};
        const QString value = args[i + 1];
        args.remove(i, 2);
        return value;
    }
    bool flag(const QString& name) { return args.removeAll(name) > 0; }

    int output(const ReportOutput::Table& table) {
        if (out.isEmpty()) {
            QTextStream s(stdout);
            s << ReportOutput::text(table);
            return 0;
        }
        QString error;
        if (!ReportOutput::write(table, out, &error)) {
            err() << error << '\n';
            return 1;
        }
        return 0;
    }
};

template <class C>
ReportOutput::Table readColumns(Connection& c, const QString& sql, const QList<C>& cols) {
    QStringList fields, captions;
    for (const C& col : cols) {
        fields << col.field;
        captions << col.caption;
    }
    return ReportOutput::read(c, sql, fields, captions);
}

int receivable(Command& cmd) {
    const bool collected = cmd.flag(QStringLiteral("--collected"));
    const QString building = cmd.option(QStringLiteral("--building"));
    const QString today = cmd.option(QStringLiteral("--today"));
    if (!today.isEmpty() && !Clock::setTodayFromText(today)) {
        err() << "--today: not a date (YYYY-MM-DD): " << today << '\n';
        return 2;
    }
    static const QRegularExpression monthText(QStringLiteral("^(\\d{4})(\\d{2})$"));
    const QRegularExpressionMatch m =
        cmd.args.size() == 1 ? monthText.match(cmd.args[0]) : QRegularExpressionMatch();
    if (!m.hasMatch())
        return usage();
    const int year = m.captured(1).toInt(), month = m.captured(2).toInt();
    if (month < 1 || month > 12 || year < 1900) {
        err() << "not a month (YYYYMM): " << cmd.args[0] << '\n';
        return 2;
    }
    ReceivableTable::Query q;
    q.year = year;
    q.month = month;
    q.basis = collected ? ReceivableTable::Basis::Collected : ReceivableTable::Basis::DueDate;
    q.building = building;
    q.today = Clock::today();
    ReceivableTable::fill(cmd.connection, q);
    return cmd.output(
        readColumns(cmd.connection, ReceivableTable::displaySql(), ReceivableTable::columns()));
}

int journal(Command& cmd) {
    if (cmd.args.size() != 2)
        return usage();
    const QDate start = QDate::fromString(cmd.args[0], QStringLiteral("yyyy-MM-dd"));
    const QDate end = QDate::fromString(cmd.args[1], QStringLiteral("yyyy-MM-dd"));
    if (!start.isValid() || !end.isValid()) {
        err() << "not a date (YYYY-MM-DD): " << (start.isValid() ? cmd.args[1] : cmd.args[0])
              << '\n';
        return 2;
    }
    if (!AccountJournal::fill(cmd.connection, start, end))
        return 1;
    return cmd.output(
        readColumns(cmd.connection, AccountJournal::displaySql(), AccountJournal::columns()));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const qsizetype h = args.indexOf(QStringLiteral("--home"));
    if (h < 0 || h + 1 >= args.size())
        return usage();
    const QString home = args[h + 1];
    args.remove(h, 2);
    if (args.isEmpty())
        return usage();
    const QString name = args.takeFirst();
    const QHash<QString, std::function<int(Command&)>> commands{
        {QStringLiteral("receivable"), receivable}, {QStringLiteral("journal"), journal}};
    if (!commands.contains(name))
        return usage();

    ErrorPrompt prompt;
    Prompt::install(&prompt);
    AppPaths::setHome(home);
    Command cmd;
    QString error;
    if (!AppPaths::prepareHome(&error) ||
        !cmd.connection.open(AppPaths::path(AppFile::Database), &error)) {
        err() << error << '\n';
        return 1;
    }
    RuntimeSettings::instance().loadIni(TclassFileBase());
    cmd.args = args;
    cmd.out = cmd.option(QStringLiteral("--out"));
    try {
        return commands.value(name)(cmd);
    } catch (const SqlError& e) {
        err() << e.statement() << '\n' << e.reason() << '\n';
        return 1;
    }
}
