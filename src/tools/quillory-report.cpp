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
//
// Output is tab-separated with a header line; null prints as empty text, numbers in their
// shortest form. Exit status 0 on success, 1 when the work failed, 2 for a wrong command line.
#include "app/HomeReminders.h"
#include "data/Dataset.h"
#include "data/JetFunctions.h"
#include "data/SqlError.h"
#include "data/TDM.h"
#include "services/AppPaths.h"
#include "services/Clock.h"

#include <QCoreApplication>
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

struct Command {
    const char* name;
    std::function<int(Context&)> run;
};

const Command kCommands[] = {
    {"home", homeCommand},
};

int usage(QTextStream& err) {
    err << "usage: quillory-report --home DIR home [--today YYYY-MM-DD]\n"
           "                      [--list reminders|unread|read|arrears|empty]\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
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
