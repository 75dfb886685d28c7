#pragma once

#include <QString>

class Dataset;
class TclassFileBase;

// Process-wide values every window reads: the INI settings, the custom names, the values of
// the settings row, the operator and the current form kind. Filled by the data module.
struct RuntimeSettings {
    static RuntimeSettings& instance();

    QString programDir; // the data folder, with a trailing slash

    // login.ini, section login1 (empty text when missing)
    QString ip, qxcb, fyx_sf, sys_gg, fwww, dy_tf, is_dy_tz, is_dy_sf;
    QString supplierComp, supplierTel, supplierEmail, supplierWww, supplierSj;

    // fields.ini, section Ffield: captions of the fees and meters
    QString field0, field01, field1, field2, field3, field4, field5, field6;
    QString rs, ls, db, mq;

    // from the settings row (LoadSettingsRow)
    QString comp;
    int mrjz = -1;
    QString md1, md2, md3; // electricity surcharge step, added units, switch, as text
    bool ismoney = false;
    bool iscb = false;

    // login and dispatcher
    QString operatorName;
    int operatorId = 0;
    int formKind = 0;
    int previousFormKind = 0;
    QString formCaption;

    // Reads both INI files of the data folder, keys in their documented order.
    void loadIni(const TclassFileBase& files);
    // Copies comp, mrjz, md1..md3, ismoney and iscb from the open settings dataset.
    void loadSettingsRow(Dataset& cs);

    // Name of custom fee 1..6 (field1..field6), or of the fixed fees (0 -> field0, -1 -> field01).
    QString feeName(int index) const;
    // Switches of login.ini are on only when they read exactly "1".
    static bool isOn(const QString& value) { return value == QLatin1String("1"); }

    // Defaults the settings window offers for the meter names.
    static QString defaultColdWaterName() { return QStringLiteral("水表"); }
    static QString defaultElectricityName() { return QStringLiteral("电表"); }
};
