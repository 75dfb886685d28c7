// quillory-sql: runs Access-dialect statements against a data folder's database, for support
// work and tests.
//
//   quillory-sql --home DIR [STATEMENT]
//   quillory-sql --translate [STATEMENT]
//   quillory-sql --home DIR --check
//
// Without STATEMENT the statements are read from standard input, one per line; blank lines and
// lines starting with "--" are skipped. A select prints a header line with the column names,
// then one line per row, values separated by tabs (null as NULL, dates as stored, numbers in
// their shortest form; tabs and line breaks inside a text as \t, \n, \r). Other statements print
// the number of rows they changed. A failing statement prints its error on standard error and
// the next line is run; the exit status is 1 when any statement failed.
// --translate prints the SQLite text of each statement instead of running it.
// --check reads every page of the data folder's database and prints "ok" or what is wrong.
#include "data/AccessSql.h"
#include "data/Connection.h"
#include "data/DatabaseFile.h"
#include "data/JetFunctions.h"
#include "services/AppPaths.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

namespace {

QString cell(const QVariant& v) {
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Jet::numberText(v.toDouble());
    case QMetaType::QByteArray:
        return QLatin1String("0x") + QString::fromLatin1(v.toByteArray().toHex());
    default:
        break;
    }
    QString s = v.toString();
    s.replace(u'\t', QLatin1String("\\t"));
    s.replace(u'\n', QLatin1String("\\n"));
    s.replace(u'\r', QLatin1String("\\r"));
    return s;
}

int usage(QTextStream& err) {
    err << "usage: quillory-sql --home DIR [STATEMENT]\n"
           "       quillory-sql --translate [--home DIR] [STATEMENT]\n"
           "       quillory-sql --home DIR --check\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    QString home;
    QStringList statements;
    bool translateOnly = false;
    bool checkOnly = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--home") && i + 1 < args.size())
            home = args[++i];
        else if (args[i] == QLatin1String("--translate"))
            translateOnly = true;
        else if (args[i] == QLatin1String("--check"))
            checkOnly = true;
        else if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h"))
            return usage(err);
        else if (args[i].startsWith(QLatin1String("--")) || !statements.isEmpty())
            return usage(err);
        else
            statements << args[i];
    }
    if (home.isEmpty() && !translateOnly)
        return usage(err);
    if (checkOnly) {
        AppPaths::setHome(home);
        QString error;
        if (!DatabaseFile::check(AppPaths::path(AppFile::Database), &error,
                                 DatabaseFile::Depth::Full)) {
            err << error << '\n';
            return 1;
        }
        out << "ok\n";
        return 0;
    }

    Connection conn;
    if (!translateOnly) {
        AppPaths::setHome(home);
        QString error;
        if (!AppPaths::prepareHome(&error) ||
            !conn.open(AppPaths::path(AppFile::Database), &error)) {
            err << error << '\n';
            return 1;
        }
    }

    const bool fromInput = statements.isEmpty();
    QTextStream in(stdin);
    int status = 0;
    for (qsizetype i = 0;; ++i) {
        QString sql;
        if (!fromInput) {
            if (i >= statements.size())
                break;
            sql = statements[i];
        } else {
            if (!in.readLineInto(&sql))
                break;
            const QString trimmed = sql.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")))
                continue;
            sql = trimmed;
        }

        if (translateOnly) {
            const AccessSql::Translation t = AccessSql::translate(sql);
            if (t.ok) {
                out << t.sql << '\n';
            } else {
                out.flush();
                err << AccessSql::failure(sql, t.error) << '\n';
                err.flush();
                status = 1;
            }
            out.flush();
            continue;
        }

        QSqlQuery q(conn.database());
        q.setForwardOnly(true);
        QString error;
        if (!AccessSql::exec(q, sql, &error)) {
            out.flush();
            err << error << '\n';
            err.flush();
            status = 1;
            continue;
        }
        if (q.isSelect()) {
            const QSqlRecord rec = q.record();
            QStringList line;
            for (int c = 0; c < rec.count(); ++c)
                line << rec.fieldName(c);
            out << line.join(u'\t') << '\n';
            while (q.next()) {
                line.clear();
                for (int c = 0; c < rec.count(); ++c)
                    line << cell(q.value(c));
                out << line.join(u'\t') << '\n';
            }
            // A row that fails to compute ends the rows early; that is a failure too.
            if (q.lastError().isValid()) {
                out.flush();
                err << AccessSql::failure(sql, q.lastError().text()) << '\n';
                err.flush();
                status = 1;
            }
        } else {
            out << q.numRowsAffected() << '\n';
        }
        out.flush();
    }
    return status;
}
