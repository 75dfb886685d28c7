// quillory-report: the figures of an office as text, from the same code as the windows, for
// scripts that watch an office and for comparing figures.
//
//   quillory-report --home DIR COMMAND [OPTIONS]
//
// Commands:
//   home [--today YYYY-MM-DD] [--list reminders|unread|read|arrears|empty]
//       Runs the home page's start-up repairs, then prints its three counters (empty rooms,
//       rooms due for a meter reading, rooms in arrears). With --list it prints the rows of
//       that list instead, as the home page shows them.
//   receivable YYYYMM [--collected] [--building TEXT] [--today YYYY-MM-DD] [--out FILE]
//       The twelve-month receivable and received table; leaves the working table filled, as
//       the window does.
//   journal YYYY-MM-DD YYYY-MM-DD [--out FILE]
//       The account journal of the period.
//
// Output is tab-separated with a header line; null prints as empty text, numbers in their
// shortest form. With --out FILE the table goes to FILE instead (a workbook when its name ends
// in .xlsx). Exit status 0 on success, 1 when the work failed, 2 for a wrong command line.
#include "app/HomeReminders.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/JetFunctions.h"
#include "data/RuntimeSettings.h"
#include "data/SqlError.h"
#include "data/TDM.h"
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

struct Context {
    QString home;
    QStringList args; // the command's own arguments
    QTextStream& out;
    QTextStream& err;
};

QString cell(const QVariant& v) {
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double)
        return Jet::numberText(v.toDouble());
    QString s = v.toString();
    s.replace(u'\t', QLatin1String("\\t"));
    s.replace(u'\n', QLatin1String("\\n"));
    s.replace(u'\r', QLatin1String("\\r"));
    return s;
}

void printRows(Dataset& ds, const QStringList& columns, QTextStream& out) {
    out << columns.join(u'\t') << '\n';
    QList<int> index;
    for (const QString& c : columns)
        index << ds.fieldIndex(c);
    for (int r = 0; r < ds.recordCount(); ++r) {
        QStringList line;
        for (int i : index)
            line << (i < 0 ? QString() : cell(ds.valueAt(r, i)));
        out << line.join(u'\t') << '\n';
    }
}

// Opens the data folder's database as the program does after a login.
bool connect(TDM& dm, QTextStream& err) {
    QString error;
    if (!dm.ConnectDatabase(dm.settings().ip, &error)) {
        err << error << '\n';
        return false;
    }
    return true;
}

int homeCommand(Context& c) {
    QString listName;
    for (qsizetype i = 0; i < c.args.size(); ++i) {
        const QString& a = c.args[i];
        if (a == QLatin1String("--today") && i + 1 < c.args.size()) {
            if (!Clock::setTodayFromText(c.args[++i])) {
                c.err << "--today wants a date as YYYY-MM-DD, not " << c.args[i] << '\n';
                return 2;
            }
        } else if (a == QLatin1String("--list") && i + 1 < c.args.size()) {
            listName = c.args[++i];
        } else {
            c.err << "home: unknown argument " << a << '\n';
            return 2;
        }
    }
    HomeReminders::List list = HomeReminders::List::Reminders;
    if (!listName.isEmpty() && !HomeReminders::listFromName(listName, &list)) {
        c.err << "--list wants one of " << HomeReminders::listNames().join(u'|') << '\n';
        return 2;
    }
    TDM dm;
    if (!connect(dm, c.err))
        return 1;
    HomeReminders home(dm);
    const HomeReminders::Counters counters = home.refresh();
    if (listName.isEmpty()) {
        c.out << "empty\treminders\tarrears\n"
              << counters.empty << '\t' << counters.reminders << '\t' << counters.arrears << '\n';
        return 0;
    }
    Dataset ds(&dm.connection());
    home.open(list, ds);
    printRows(ds, HomeReminders::listColumns(list), c.out);
    return 0;
}

// Messages of the core (such as a refused date range) go to the error output.
class ErrorPrompt : public Prompt {
public:
    explicit ErrorPrompt(QTextStream& err) : m_err(err) {}
    void information(const QString& text) override { m_err << text << '\n'; }
    bool yesNo(const QString& text) override { return information(text), false; }
    bool okCancel(const QString& text) override { return information(text), false; }

private:
    QTextStream& m_err;
};

// Takes "--name VALUE" out of the arguments; empty when it is not there.
QString takeOption(QStringList& args, const QString& name) {
    const qsizetype i = args.indexOf(name);
    if (i < 0 || i + 1 >= args.size())
        return {};
    const QString value = args[i + 1];
    args.remove(i, 2);
    return value;
}

// The report commands work on a connection of their own, as the report windows do.
bool openReports(Connection& connection, Context& c) {
    QString error;
    if (!connection.open(AppPaths::path(AppFile::Database), &error)) {
        c.err << error << '\n';
        return false;
    }
    RuntimeSettings::instance().loadIni(TclassFileBase());
    return true;
}

int writeTable(const ReportOutput::Table& table, const QString& file, Context& c) {
    if (file.isEmpty()) {
        c.out << ReportOutput::text(table);
        return 0;
    }
    QString error;
    if (!ReportOutput::write(table, file, &error)) {
        c.err << error << '\n';
        return 1;
    }
    return 0;
}

template <class C>
ReportOutput::Table readColumns(Connection& c, const QString& sql, const QList<C>& cols) {
    QStringList fields, captions;
    for (const C& col : cols) {
        fields << col.field;
        captions << col.caption;
    }
    return ReportOutput::read(c, sql, fields, captions);
}

int receivableCommand(Context& c) {
    const bool collected = c.args.removeAll(QStringLiteral("--collected")) > 0;
    const QString building = takeOption(c.args, QStringLiteral("--building"));
    const QString today = takeOption(c.args, QStringLiteral("--today"));
    const QString file = takeOption(c.args, QStringLiteral("--out"));
    if (!today.isEmpty() && !Clock::setTodayFromText(today)) {
        c.err << "--today wants a date as YYYY-MM-DD, not " << today << '\n';
        return 2;
    }
    static const QRegularExpression monthText(QStringLiteral("^(\\d{4})(\\d{2})$"));
    const QRegularExpressionMatch m =
        c.args.size() == 1 ? monthText.match(c.args[0]) : QRegularExpressionMatch();
    const int year = m.hasMatch() ? m.captured(1).toInt() : 0;
    const int month = m.hasMatch() ? m.captured(2).toInt() : 0;
    if (month < 1 || month > 12 || year < 1900) {
        c.err << "receivable wants a month as YYYYMM\n";
        return 2;
    }
    Connection connection;
    if (!openReports(connection, c))
        return 1;
    ReceivableTable::Query q;
    q.year = year;
    q.month = month;
    q.basis = collected ? ReceivableTable::Basis::Collected : ReceivableTable::Basis::DueDate;
    q.building = building;
    q.today = Clock::today();
    ReceivableTable::fill(connection, q);
    return writeTable(
        readColumns(connection, ReceivableTable::displaySql(), ReceivableTable::columns()), file,
        c);
}

int journalCommand(Context& c) {
    const QString file = takeOption(c.args, QStringLiteral("--out"));
    if (c.args.size() != 2) {
        c.err << "journal wants two dates YYYY-MM-DD YYYY-MM-DD\n";
        return 2;
    }
    const QDate start = QDate::fromString(c.args[0], QStringLiteral("yyyy-MM-dd"));
    const QDate end = QDate::fromString(c.args[1], QStringLiteral("yyyy-MM-dd"));
    if (!start.isValid() || !end.isValid()) {
        c.err << "not a date (YYYY-MM-DD): " << (start.isValid() ? c.args[1] : c.args[0]) << '\n';
        return 2;
    }
    Connection connection;
    if (!openReports(connection, c))
        return 1;
    if (!AccountJournal::fill(connection, start, end))
        return 1;
    return writeTable(
        readColumns(connection, AccountJournal::displaySql(), AccountJournal::columns()), file, c);
}

struct Command {
    const char* name;
    std::function<int(Context&)> run;
};

const Command kCommands[] = {
    {"home", homeCommand},
    {"receivable", receivableCommand},
    {"journal", journalCommand},
};

int usage(QTextStream& err) {
    err << "usage: quillory-report --home DIR home [--today YYYY-MM-DD]\n"
           "                      [--list reminders|unread|read|arrears|empty]\n"
           "       quillory-report --home DIR receivable YYYYMM [--collected] [--building TEXT]\n"
           "                      [--today YYYY-MM-DD] [--out FILE]\n"
           "       quillory-report --home DIR journal YYYY-MM-DD YYYY-MM-DD [--out FILE]\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    ErrorPrompt prompt(err);
    Prompt::install(&prompt);
    QStringList args = app.arguments().mid(1);
    QString home;
    if (args.size() >= 2 && args[0] == QLatin1String("--home")) {
        home = args[1];
        args = args.mid(2);
    }
    if (home.isEmpty() || args.isEmpty())
        return usage(err);
    for (const Command& command : kCommands) {
        if (args[0] != QLatin1String(command.name))
            continue;
        AppPaths::setHome(home);
        QString error;
        if (!AppPaths::prepareHome(&error)) {
            err << error << '\n';
            return 1;
        }
        Context c{home, args.mid(1), out, err};
        try {
            return command.run(c);
        } catch (const SqlError& e) {
            out.flush();
            err << e.statement() << '\n' << e.reason() << '\n';
            return 1;
        }
    }
    return usage(err);
}
