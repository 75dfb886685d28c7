#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

// Quick search of name and code lists as the operator types: by substring, or by the pinyin
// initials of Chinese characters ("zs" finds 张三).
namespace QuickSearch {

// The capital pinyin initial of a GB2312 Chinese character of the first level (the common
// characters, ordered by pinyin), or a null QChar: single-byte characters, symbols, characters
// of the second level and characters outside GB2312 have none.
QChar PinyinInitial(QStringView character);

// The initial of a GB2312 code (first byte high), or a null QChar.
QChar PinyinInitialOfCode(int code);

// The entries whose j-th character has the pattern's j-th letter as its initial, for every j;
// "?" stands for any character and letters match in either case. An entry shorter than the
// pattern matches only when every pattern position past its end is "?". An empty pattern
// keeps every entry. List order is kept.
QStringList FilterByInitials(const QStringList& list, const QString& pattern);

// The entries that contain `pattern` (case-sensitive); an empty pattern keeps every entry.
QStringList FilterBySubstring(const QStringList& list, const QString& pattern);

// List boxes take the kept entries as one text, separated by carriage returns.
inline QString joinEntries(const QStringList& entries) {
    return entries.join(u'\r');
}

} // namespace QuickSearch
