/*
 * Decides where the data folder is, keeps it in one process-wide string and builds every data path
 * from it. resolveHome only works out a folder. setHome stores it, and path, prepareHome and
 * readOnlyWarning all read that stored value, so setHome must be called first or they work from an
 * empty string. prepareHome creates the fixed sub-folders and copies shipped resources that are
 * missing. readOnlyWarning then makes real writes to find out whether anything can be saved.
 */
#include "services/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Absolute data folder stored by setHome; it stays empty until setHome runs.
QString g_home;

// True only when a probe file can really be created in the folder; the probe is removed again
// afterwards.
bool isWritableDir(const QString& dir) {
    QFileInfo info(dir);
    if (!info.isDir() || !info.isWritable())
        return false;
    // isWritable() only looks at permission bits; a read-only mount lies about them.
    QFile probe(QDir(dir).filePath(QStringLiteral(".quillory-write-test")));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}
} // namespace

namespace AppPaths {

QString resolveHome(const QStringList& arguments, const QString& executableDir) {
    // The first --home wins, in either the two-argument form or the --home=DIR form; a final
    // --home with no value after it is ignored and the search goes on.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--home") && i + 1 < arguments.size())
            return QDir(arguments.at(i + 1)).absolutePath();
        if (a.startsWith(QLatin1String("--home=")))
            return QDir(a.mid(7)).absolutePath();
    }
    // Only reached when no argument names a folder; an empty variable counts as unset.
    const QString env = qEnvironmentVariable("QUILLORY_HOME");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    if (!executableDir.isEmpty() && isWritableDir(executableDir))
        return QDir(executableDir).absolutePath();
    // Last resort is the per-user location, or ~/.quillory when the platform gives none; this
    // folder is not probed for writability.
    QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (user.isEmpty())
        user = QDir::home().filePath(QStringLiteral(".quillory"));
    return user;
}

void setHome(const QString& dir) {
    g_home = QDir(dir).absolutePath();
}

QString home() {
    return g_home;
}

// Fixed files ignore `name`, while folder kinds and Home append it, so path(AppFile::LogDir,
// "a.txt") gives <home>/log/a.txt.
QString path(AppFile file, const QString& name) {
    QDir dir(g_home);
    auto inside = [&](const char* folder) {
        const QString f = dir.filePath(QLatin1String(folder));
        return name.isEmpty() ? f : QDir(f).filePath(name);
    };
    switch (file) {
    case AppFile::Home:
        return name.isEmpty() ? dir.absolutePath() : dir.filePath(name);
    case AppFile::Database:
        return dir.filePath(QStringLiteral("fw.db"));
    case AppFile::LoginIni:
        return dir.filePath(QStringLiteral("login.ini"));
    case AppFile::FieldsIni:
        return dir.filePath(QStringLiteral("fields.ini"));
    case AppFile::RegionCodes:
        return dir.filePath(QStringLiteral("regioncode.dat"));
    case AppFile::ReportDir:
        return inside("report");
    case AppFile::LogDir:
        return inside("log");
    case AppFile::ExportDir:
        return inside("export");
    case AppFile::BackupDir:
        return inside("BackUp");
    case AppFile::ImageDir:
        return inside("image_dj");
    }
    return {};
}

bool prepareHome(QString* error) {
    QDir dir(g_home);
    // Stops at the first sub-folder that cannot be made; any folders made before it stay in place.
    for (const char* sub : {"report", "log", "export", "BackUp", "image_dj"}) {
        if (!dir.mkpath(QLatin1String(sub))) {
            if (error)
                *error = QStringLiteral("无法创建文件夹 %1").arg(dir.filePath(QLatin1String(sub)));
            return false;
        }
    }
    // Shipped files are resources under :/ship, laid out as they are in the data folder.
    const QString root = QStringLiteral(":/ship/");
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = src.mid(root.size());
        if (rel.startsWith(QLatin1String("data/")))
            continue; // the schema is used, not copied
        const QString dst = dir.filePath(rel);
        if (QFileInfo::exists(dst))
            continue;
        // Resource entries can be nested, so the target's parent folder is created before the
        // copy.
        QDir().mkpath(QFileInfo(dst).absolutePath());
        if (!QFile::copy(src, dst)) {
            if (error)
                *error = QStringLiteral("无法复制文件 %1").arg(dst);
            return false;
        }
        // Files copied out of Qt resources come out read-only; this makes them writable by the
        // owner.
        QFile::setPermissions(dst, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                       QFile::ReadOther);
    }
    return true;
}

QString readOnlyWarning() {
    // Asking the file system is not enough (permissions, read-only mounts, network shares):
    // try to write.
    const QString probe = QDir(g_home).filePath(QStringLiteral(".write-test"));
    QFile f(probe);
    const bool folderWritable = f.open(QIODevice::WriteOnly) && f.write("x", 1) == 1;
    f.close();
    QFile::remove(probe);
    const QString db = path(AppFile::Database);
    QFile dbFile(db);
    // A missing database counts as writable because it can still be created; an existing one must
    // open for reading and writing.
    const bool dbWritable = !QFileInfo::exists(db) || dbFile.open(QIODevice::ReadWrite);
    if (folderWritable && dbWritable)
        return {};
    return QStringLiteral("数据文件夹 %1 是只读的：程序只能查看数据，入住、抄表、收费、设置等"
                          "任何修改都无法保存。请让该文件夹和其中的 fw.db 可写，或用 --home "
                          "指定一个可写的数据文件夹。")
        .arg(QDir::toNativeSeparators(g_home));
}

} // namespace AppPaths
