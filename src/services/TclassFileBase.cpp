/*
 * Reads and writes INI keys by treating the file as a list of lines decoded through TextCodec.
 * findKey locates the key, and the value is then read, replaced, inserted or appended before the
 * file is saved with QSaveFile. A write carries the file's detected encoding and line-ending style
 * through, so untouched lines come back as they were read. The other members append to a dated
 * error log under AppPaths, rename, copy to a free name and split file names. Those that report
 * failures do so through Prompt.
 */
#include "services/TclassFileBase.h"
#include "services/Clock.h"

#include "services/AppPaths.h"
#include "services/Prompt.h"
#include "services/TextCodec.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {

// Returns the name between the brackets, or empty text for any other line; an empty "[]" also
// counts as no header.
QString sectionHeader(const QString& line) {
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return {};
}

// Index of the line holding `key` inside `section`, or -1; `sectionEnd` gets the line after
// the section's last line (or -1 when the section is missing).
int findKey(const QStringList& lines, const QString& section, const QString& key, int* sectionEnd) {
    bool inside = false;
    *sectionEnd = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString header = sectionHeader(lines[i]);
        if (!header.isEmpty()) {
            // Reaching the next header ends the search, so only the first section with that name
            // is searched.
            if (inside)
                return -1;
            inside = header.compare(section, Qt::CaseInsensitive) == 0;
            if (inside)
                *sectionEnd = i + 1;
            continue;
        }
        if (!inside)
            continue;
        const QString t = lines[i].trimmed();
        // sectionEnd follows the last non-blank line, so a new key goes before any blank lines
        // that separate sections.
        if (!t.isEmpty())
            *sectionEnd = i + 1;
        if (t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
            continue;
        const int eq = t.indexOf(QLatin1Char('='));
        // eq > 0 skips lines that start with '='. Keys match regardless of case and surrounding
        // blanks.
        if (eq > 0 && t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

QString TclassFileBase::ReadIniString(const QString& path, const QString& section,
                                      const QString& key) const {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Lines keep any carriage return; the trimmed() calls in findKey and below remove it.
    const QStringList lines = TextCodec::decode(f.readAll()).split(QLatin1Char('\n'));
    int end = -1;
    const int i = findKey(lines, section, key, &end);
    if (i < 0)
        return {};
    const QString t = lines[i].trimmed();
    return t.mid(t.indexOf(QLatin1Char('=')) + 1).trimmed();
}

bool TclassFileBase::WriteIniString(const QString& path, const QString& section, const QString& key,
                                    const QString& value) const {
    auto fail = [] {
        showInfo(QStringLiteral("写InI文件错误，请查看输入信息是否正确！"));
        return false;
    };
    // A key containing '=' or a value containing a line break could not be read back as the same
    // single line, so both are refused.
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty() || key.contains(QLatin1Char('=')) ||
        value.contains(QLatin1Char('\n')))
        return fail();
    TextCodec::Encoding enc = TextCodec::Encoding::Utf8;
    QStringList lines;
    bool crlf = true;
    {
        QFile f(path);
        if (f.exists()) {
            if (!f.open(QIODevice::ReadOnly))
                return fail();
            const QByteArray bytes = f.readAll();
            // An empty file, or one containing any CR LF, is written back with CR LF; any other
            // file with LF only.
            crlf = bytes.isEmpty() || bytes.contains("\r\n");
            QString text = TextCodec::decode(bytes, &enc);
            text.remove(QLatin1Char('\r'));
            // The final line break is dropped so that split() gives no trailing empty line; join
            // below adds exactly one back.
            if (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            if (!text.isEmpty())
                lines = text.split(QLatin1Char('\n'));
        }
    }
    const QString entry = key + QLatin1Char('=') + value;
    int end = -1;
    const int i = findKey(lines, section, key, &end);
    // An existing key is overwritten in place. A missing key goes after the section's last
    // non-blank line. A missing section is appended at the end together with its key.
    if (i >= 0)
        lines[i] = entry;
    else if (end >= 0)
        lines.insert(end, entry);
    else
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;

    const QString eol = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    // QSaveFile writes to a temporary file and replaces the original only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return fail();
    out.write(TextCodec::encode(lines.join(eol) + eol, enc));
    if (!out.commit())
        return fail();
    return true;
}

QString TclassFileBase::errorLogPath() {
    return AppPaths::path(AppFile::LogDir,
                          Clock::today().toString(QStringLiteral("yyyy-MM-dd")) +
                              QStringLiteral("Log.Txt"));
}

void TclassFileBase::WriteErrorLog(const QString& message) const {
    const QString path = errorLogPath();
    // The log folder is created when needed. If the file cannot be opened, the message is not
    // written and nothing is shown.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::Append)) {
        QString line = message;
        // Line breaks in the message become blanks, so each call adds exactly one log line.
        line.replace(QLatin1String("\r\n"), QLatin1String(" "))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        f.write(line.toUtf8() + "\r\n");
    }
}

bool TclassFileBase::Rename(const QString& path, const QString& newPath) const {
    if (QFile::rename(path, newPath))
        return true;
    showInfo(QStringLiteral("文件改名失败！") + path + QStringLiteral(" To ") + newPath);
    return false;
}

QString TclassFileBase::FileName(const QString& path) const {
    const QString name = QFileInfo(path).fileName();
    // A path ending in a separator has an empty file name and is reported like an empty path.
    if (path.trimmed().isEmpty() || name.isEmpty()) {
        showInfo(QStringLiteral("文件路径") + path +
                 QStringLiteral("错误，无法得到改路径下的文件名！"));
        return {};
    }
    return name;
}

QString TclassFileBase::FileExtension(const QString& path) const {
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // The extension includes its dot: "a.tar.gz" gives ".gz", and a name without a dot gives empty
    // text.
    return dot < 0 ? QString() : name.mid(dot);
}

bool TclassFileBase::Copy(const QString& source, const QString& destination,
                          QString* copiedTo) const {
    if (!QFileInfo(source).isFile())
        return false;
    QString target = destination;
    // Copying into a folder keeps the source's file name.
    if (QFileInfo(destination).isDir())
        target = QDir(destination).filePath(QFileInfo(source).fileName());
    const QFileInfo info(target);
    // Example: when "report.xls" exists, "report (2).xls", then "report (3).xls" and so on are
    // tried until one is free. A name without a suffix gets no dot.
    for (int n = 2; QFileInfo::exists(target); ++n) {
        const QString suffix =
            info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
        target =
            info.dir().filePath(info.completeBaseName() + QStringLiteral(" (%1)").arg(n) + suffix);
    }
    if (!QFile::copy(source, target))
        return false;
    if (copiedTo)
        *copiedTo = target;
    return true;
}
