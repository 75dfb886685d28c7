// quillory-sql --home DIR [STATEMENT]: runs statements against a data folder's database and
// prints the rows tab-separated, header first.
#include "data/Connection.h"
#include "services/AppPaths.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <cstdio>

namespace {
QString cell(const QVariant& v) {
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString home;
    QStringList statements;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--home") && i + 1 < args.size())
            home = args[++i];
        else
            statements << args[i];
    }
    if (home.isEmpty()) {
        std::fprintf(stderr, "usage: quillory-sql --home DIR [STATEMENT]\n");
        return 2;
    }
    AppPaths::setHome(home);
    QString error;
    Connection conn;
    if (!AppPaths::prepareHome(&error) || !conn.open(AppPaths::path(AppFile::Database), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QTextStream out(stdout);
    if (statements.isEmpty()) {
        QTextStream in(stdin);
        QString line;
        while (in.readLineInto(&line))
            if (!line.trimmed().isEmpty())
                statements << line;
    }
    int status = 0;
    for (const QString& sql : statements) {
        QSqlQuery q(conn.database());
        if (!q.exec(sql)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
            status = 1;
            continue;
        }
        if (q.isSelect()) {
            const QSqlRecord rec = q.record();
            QStringList header;
            for (int c = 0; c < rec.count(); ++c)
                header << rec.fieldName(c);
            out << header.join(QLatin1Char('\t')) << '\n';
            while (q.next()) {
                QStringList row;
                for (int c = 0; c < rec.count(); ++c)
                    row << cell(q.value(c));
                out << row.join(QLatin1Char('\t')) << '\n';
            }
        } else {
            out << q.numRowsAffected() << '\n';
        }
        out.flush();
    }
    return status;
}
