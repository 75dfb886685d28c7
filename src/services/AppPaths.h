#pragma once

#include <QString>
#include <QStringList>

// Every file the program reads or writes lives in one data folder. This is the one place
// that knows where it is and where each file sits inside it.
enum class AppFile {
    Home,        // the data folder itself
    Database,    // fw.db
    LoginIni,    // login.ini
    FieldsIni,   // fields.ini
    RegionCodes, // regioncode.dat
    ReportDir,   // report/
    LogDir,      // log/
    ExportDir,   // export/
    BackupDir,   // BackUp/
    ImageDir,    // image_dj/
};

namespace AppPaths {

// The data folder chosen by the rules: --home DIR, else QUILLORY_HOME, else the executable's
// folder when it is writable, else the per-user data location.
QString resolveHome(const QStringList& arguments, const QString& executableDir);

void setHome(const QString& dir);
QString home();

// Absolute path of a file or folder of the data folder; `name` is appended inside folders.
QString path(AppFile file, const QString& name = {});

// Creates the sub-folders and copies the files shipped with the program (region table,
// report templates) that are missing. Existing files are never overwritten.
bool prepareHome(QString* error = nullptr);

// Empty when the data folder and its database can be written; otherwise the message that tells
// the operator at start that nothing can be saved, and what to do.
QString readOnlyWarning();

} // namespace AppPaths
