/*
 * Names Jet column types as Access shows them, builds the typed Values that readers hand to the
 * import, and maps a Jet 3 code page to the iconv charset its text is decoded from. Each Value
 * factory sets `kind` plus the one payload field that kind reads; every other field keeps its
 * default.
 */
#include "data/LegacyReader.h"

namespace Legacy {

QString jetTypeName(JetType type) {
    switch (type) {
    case JetType::Boolean:
        return QStringLiteral("Yes/No");
    case JetType::Byte:
        return QStringLiteral("Byte");
    case JetType::Integer:
        return QStringLiteral("Integer");
    case JetType::Long:
        return QStringLiteral("Long Integer");
    case JetType::Currency:
        return QStringLiteral("Currency");
    case JetType::Single:
        return QStringLiteral("Single");
    case JetType::Double:
        return QStringLiteral("Double");
    case JetType::DateTime:
        return QStringLiteral("Date/Time");
    case JetType::Binary:
        return QStringLiteral("Binary");
    case JetType::Text:
        return QStringLiteral("Text");
    case JetType::Ole:
        return QStringLiteral("OLE Object");
    case JetType::Memo:
        return QStringLiteral("Memo");
    case JetType::ReplicationId:
        return QStringLiteral("Replication ID");
    case JetType::Decimal:
        return QStringLiteral("Decimal");
    case JetType::Complex:
        return QStringLiteral("Complex");
    }
    // Reached only for a number outside the enum, which a reader can produce by casting a raw
    // column type: JetType(0x11) gives "type 17".
    return QStringLiteral("type %1").arg(int(type));
}

Value Value::ofBoolean(bool b) {
    Value v;
    v.kind = Kind::Boolean;
    v.boolean = b;
    return v;
}
Value Value::ofInteger(qint64 i) {
    Value v;
    v.kind = Kind::Integer;
    v.integer = i;
    return v;
}
Value Value::ofReal(double d) {
    Value v;
    v.kind = Kind::Real;
    v.real = d;
    return v;
}
// The decimal stays text, so a Currency or Decimal value reaches the import without rounding
// through a double.
Value Value::ofExact(const QString& decimal) {
    Value v;
    v.kind = Kind::Exact;
    v.text = decimal;
    return v;
}
Value Value::ofText(const QString& s) {
    Value v;
    v.kind = Kind::Text;
    v.text = s;
    return v;
}
Value Value::ofDateTime(const QString& yyyyMMddHHmmss) {
    Value v;
    v.kind = Kind::DateTime;
    v.text = yyyyMMddHHmmss;
    return v;
}
Value Value::ofBytes(const QByteArray& b) {
    Value v;
    v.kind = Kind::Binary;
    v.bytes = b;
    return v;
}

// Code page 0 falls back to CP1252. Any page not listed becomes "CP" plus its number: 1251 gives
// "CP1251".
QString jet3Charset(int codePage) {
    switch (codePage) {
    case 936:
        return QStringLiteral("GBK");
    case 950:
        return QStringLiteral("BIG5");
    case 0:
        return QStringLiteral("CP1252");
    default:
        return QStringLiteral("CP%1").arg(codePage);
    }
}

} // namespace Legacy
