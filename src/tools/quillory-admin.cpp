// quillory-admin: backup, restore and checking of backup files from the command line, for
// scheduled backups. The same code as the program's own backup and restore windows.
//
//   quillory-admin --home DIR backup FILE    writes a checked backup of DIR's database to FILE
//   quillory-admin --home DIR restore FILE   replaces DIR's database with the one in FILE
//   quillory-admin verify FILE               reads FILE back and checks it
//   quillory-admin --home DIR import FILE.mdb  replaces DIR's database with the data of an old
//                                            Access database, printing what was imported
//
// The exit status is 0 only on success; otherwise the reason is written to standard error.
// The program must not be running on DIR during a restore.
#include "app/DataSafety.h"
#include "app/LegacyImport.h"
#include "data/Connection.h"
#include "data/RuntimeSettings.h"
#include "services/AppPaths.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

int usage(QTextStream& err) {
    err << "usage: quillory-admin --home DIR backup FILE\n"
           "       quillory-admin --home DIR restore FILE\n"
           "       quillory-admin [--home DIR] verify FILE\n"
           "       quillory-admin --home DIR import FILE.mdb\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    QString home, command, file;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--home") && i + 1 < args.size())
            home = args[++i];
        else if (args[i].startsWith(QLatin1String("--")))
            return usage(err);
        else if (command.isEmpty())
            command = args[i];
        else if (file.isEmpty())
            file = args[i];
        else
            return usage(err);
    }
    if (file.isEmpty())
        return usage(err);

    QString error;
    if (command == QLatin1String("verify")) {
        BackupFile::Manifest m;
        if (!BackupFile::verify(file, &error, &m)) {
            err << error << '\n';
            return 1;
        }
        out << "ok";
        if (!m.checksum.isEmpty())
            out << "\t" << m.date << "\t" << m.operatorName << "\tschema " << m.schemaVersion
                << "\tprogram " << m.programVersion;
        out << '\n';
        return 0;
    }
    if (home.isEmpty() ||
        (command != QLatin1String("backup") && command != QLatin1String("restore") &&
         command != QLatin1String("import")))
        return usage(err);
    AppPaths::setHome(home);
    RuntimeSettings::instance().operatorName = QStringLiteral("quillory-admin");
    const QString dbPath = AppPaths::path(AppFile::Database);

    if (command == QLatin1String("backup")) {
        Connection conn;
        if (!AppPaths::prepareHome(&error) || !conn.open(dbPath, &error) ||
            !DataSafety::backup(conn, file, &error)) {
            err << error << '\n';
            return 1;
        }
        out << file << '\n';
        return 0;
    }
    if (command == QLatin1String("import")) {
        LegacyImport::Report report;
        // Run by hand with the file named on the command line: that is the confirmation.
        if (!AppPaths::prepareHome(&error) ||
            !LegacyImport::run(file, dbPath, {}, &report, &error,
                               [&err](const QString& table, qint64 done, qint64 total) {
                                   err << table << ' ' << done << '/' << total << '\n';
                                   err.flush();
                               })) {
            if (!report.tables.isEmpty())
                out << report.text() << '\n';
            err << error << '\n';
            return 1;
        }
        out << report.text() << '\n';
        return 0;
    }
    QString kept;
    if (!AppPaths::prepareHome(&error) || !DataSafety::restore(file, dbPath, &error, &kept)) {
        err << error << '\n';
        return 1;
    }
    if (!kept.isEmpty())
        out << "previous database kept as " << kept << '\n';
    return 0;
}
