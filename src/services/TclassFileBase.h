#pragma once

#include <QString>

// INI files, the daily error log and small file operations. Failures that the operator
// must know about are shown through Prompt with the messages below.
class TclassFileBase {
public:
    // The key's value; empty text when the file, section or key is missing.
    QString ReadIniString(const QString& path, const QString& section, const QString& key) const;
    // Writes the key, keeping the file's encoding (GBK or UTF-8; new files are UTF-8) and
    // every other line. On failure shows "写InI文件错误，请查看输入信息是否正确！".
    bool WriteIniString(const QString& path, const QString& section, const QString& key,
                        const QString& value) const;

    // Appends `message` and CR LF to <data folder>/log/yyyy-mm-ddLog.Txt.
    void WriteErrorLog(const QString& message) const;
    static QString errorLogPath();

    bool Rename(const QString& path, const QString& newPath) const;
    QString FileName(const QString& path) const;
    QString FileExtension(const QString& path) const;
    // Copies; an existing destination is kept and the copy gets a free name
    // ("name (2).ext"). Returns false when nothing was copied.
    bool Copy(const QString& source, const QString& destination, QString* copiedTo = nullptr) const;
};
