/*
 * Holds the process-wide settings. instance() hands out one shared object. loadIni fills the login
 * and caption texts from the two INI files. loadSettingsRow copies the settings row once its
 * dataset is open, and feeName maps fee numbers to the captions loadIni read. Each field keeps its
 * value until a later load overwrites it.
 */
#include "data/RuntimeSettings.h"

#include "data/Dataset.h"
#include "services/AppPaths.h"
#include "services/TclassFileBase.h"

// A function-local static, so the object is built on the first call and every caller gets the same
// one.
RuntimeSettings& RuntimeSettings::instance() {
    static RuntimeSettings settings;
    return settings;
}

void RuntimeSettings::loadIni(const TclassFileBase& files) {
    // Keeps the trailing slash, so file names can be appended directly.
    programDir = AppPaths::home() + QLatin1Char('/');
    const QString login = AppPaths::path(AppFile::LoginIni);
    const QString l1 = QStringLiteral("login1");
    auto readLogin = [&](const char* key) {
        return files.ReadIniString(login, l1, QLatin1String(key));
    };
    ip = readLogin("ip");
    qxcb = readLogin("qxcb");
    fyx_sf = readLogin("fyx_sf");
    sys_gg = readLogin("sys_gg");
    fwww = readLogin("fwww");
    dy_tf = readLogin("dy_tf");
    is_dy_tz = readLogin("is_dy_tz");
    is_dy_sf = readLogin("is_dy_sf");
    supplierComp = readLogin("comp");
    supplierTel = readLogin("tel");
    supplierEmail = readLogin("email");
    supplierWww = readLogin("www");
    supplierSj = readLogin("sj");

    const QString fields = AppPaths::path(AppFile::FieldsIni);
    const QString ff = QStringLiteral("Ffield");
    auto readField = [&](const char* key) {
        return files.ReadIniString(fields, ff, QLatin1String(key));
    };
    field0 = readField("field0");
    field01 = readField("field01");
    field1 = readField("field1");
    field2 = readField("field2");
    field3 = readField("field3");
    field4 = readField("field4");
    field5 = readField("field5");
    field6 = readField("field6");
    rs = readField("rs");
    ls = readField("ls");
    db = readField("db");
    mq = readField("mq");
}

void RuntimeSettings::loadSettingsRow(Dataset& cs) {
    // A closed or empty settings dataset leaves every earlier value untouched rather than
    // resetting it.
    if (!cs.isOpen() || cs.isEmpty())
        return;
    comp = cs.fieldByName(QStringLiteral("comp")).asString();
    mrjz = cs.fieldByName(QStringLiteral("mrjz")).asInteger();
    md1 = cs.fieldByName(QStringLiteral("md1")).asString();
    md2 = cs.fieldByName(QStringLiteral("md2")).asString();
    // md3 is kept as the text "True" or "False", not as a bool like ismoney and iscb.
    md3 = cs.fieldByName(QStringLiteral("md3")).asBoolean() ? QStringLiteral("True")
                                                            : QStringLiteral("False");
    ismoney = cs.fieldByName(QStringLiteral("ismoney")).asBoolean();
    iscb = cs.fieldByName(QStringLiteral("iscb")).asBoolean();
}

// Example: feeName(-1) gives field01, feeName(3) gives field3, and any number outside -1..6, such
// as 7, gives an empty text.
QString RuntimeSettings::feeName(int index) const {
    switch (index) {
    case 0:
        return field0;
    case -1:
        return field01;
    case 1:
        return field1;
    case 2:
        return field2;
    case 3:
        return field3;
    case 4:
        return field4;
    case 5:
        return field5;
    case 6:
        return field6;
    default:
        return {};
    }
}
