#pragma once

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QList>
#include <QString>

// Resident identity numbers of 15 and 18 digits, and the region table that names the
// native place encoded in their first six digits.

// What a check found out about a number.
struct TIDNumInfo {
    quint8 numberKind = 0; // 0: 15 digits, 1: 18 digits
    QString regionCode;    // the first six characters
    QString regionName;    // native place, when the region table knows the code
    QDate birthDate;
    quint8 sex = 0;         // 1 male, 2 female, 0 not determined
    quint8 checkStatus = 0; // 2 when the check character of an 18-digit number matched
};

struct TRegionCodeTransRec {
    QString code; // six digits
    QString name; // "city" and "county" are placeholders that are never shown
};

// Division codes and names, read from regioncode.dat: "code,name" lines in GBK or UTF-8,
// "#" comments, codes of six digits. Kept sorted by code so that look-ups halve the table.
class RegionCodeTable {
public:
    // Replaces the entries with those of the file; false when the file is missing or gives
    // no entry (an unreadable file counts as empty).
    bool load(const QString& path);
    // The same from the file's bytes.
    bool loadBytes(const QByteArray& bytes);
    void clear() { m_entries.clear(); }

    // Province, prefecture and county names of a six-digit code, placeholders left out;
    // empty when the province is unknown.
    QString name(const QString& code) const;

    const QList<TRegionCodeTransRec>& entries() const { return m_entries; }

    // The table of the running program, loaded after login.
    static RegionCodeTable& shared();

private:
    const TRegionCodeTransRec* find(int code) const;
    QList<TRegionCodeTransRec> m_entries;
};

// The shared table's operations.
bool LoadRegionCodes(const QString& path);
QString RegionName(const QString& code);

// Checks a number and fills `info` from it. Fails on a length other than 15 or 18, on
// non-digits (an 18-digit number may end in X or x), on a birth date that does not exist and,
// for 18 digits, on a wrong check character; in the last case `info` still holds the region,
// birth date and sex.
bool CheckIdNumber(const QString& text, TIDNumInfo& info);

// The check character ('0'-'9' or 'X') of an 18-character number, computed from its first 17
// digits; a blank when the text does not have 18 characters or they are not digits.
QChar IdCheckChar(const QString& number);

// What a client record takes from an identity number when the operator leaves the field.
struct ClientIdFields {
    bool valid = false;  // false: leave the client's fields as they are
    QString nativePlace; // empty when the region is unknown: keep the old native place
    QString birthDate;   // yyyy-mm-dd
    QString sex;         // "男" or "女"
};
// Runs the check on the trimmed text; blank or failing numbers give `valid` false.
ClientIdFields ClientFieldsFromIdNumber(const QString& text);
