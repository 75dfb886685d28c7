#pragma once

#include <QString>
#include <QStringList>

class Connection;
class Dataset;

// "基本设置": the settings row `cs` and the keys of fields.ini and login.ini that the settings
// window edits, and the save sequence of its "确定".
namespace SystemSettings {

// Room prices, shop prices and abnormal-usage thresholds: a blank one is stored as 0.
const QStringList& utilityColumns();
// What the operator reads for a utility column in a message ("房屋水电单价：热水表单价").
QString utilityLabel(const QString& column);

// The names longer than these (in GBK bytes: a Chinese character takes two) cannot be typed.
constexpr int kFeeNameBytes = 8;
constexpr int kMeterNameBytes = 6;
int gbkBytes(const QString& text);

// The INI keys the window edits.
struct IniValues {
    // fields.ini [Ffield]
    QString field0, field01, field1, field2; // the four room fee names
    QString ls, db;                          // the cold-water and electricity meter names
    // login.ini [login1]
    bool qxcb = false;      // utilities charged every month
    bool fyx_sf = false;    // fixed fees charged every month
    bool dy_tf = false;     // print the check-out form at once
    bool is_dy_sf = false;  // print the receipt right after charging
    bool autoBackup = true; // the automatic backup on exit (auto_backup; on unless "0")

    // Reads the files; the meter names fall back to "水表" and "电表".
    static IniValues read(const QString& fieldsIni, const QString& loginIni);
};

// The meter names of fields.ini for the captions (rs, ls, db, mq), with a plain name where
// the file has none.
QStringList meterNames(const QString& fieldsIni);

// "确定": checks the company name and phone, completes `clientflag` and blank utility columns,
// posts the settings row (with its audit row) and writes both INI files, keeping the encoding
// each file has. False, with the operator told, when a value stops it; nothing is posted then.
bool save(Connection& connection, Dataset& cs, const IniValues& ini, const QString& fieldsIni,
          const QString& loginIni);

// Told after a save; the program then ends so every part starts with the new values.
QString savedText();

} // namespace SystemSettings
