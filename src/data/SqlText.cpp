#include "data/SqlText.h"

namespace SqlText {

QString escaped(const QString& text) {
    QString t = text;
    return t.replace(QLatin1Char('\''), QLatin1String("''"));
}

QString quoted(const QString& text) {
    return QLatin1Char('\'') + escaped(text) + QLatin1Char('\'');
}

QString number(const QString& text) {
    bool ok = false;
    const QString t = text.trimmed();
    t.toDouble(&ok);
    return ok ? t : QStringLiteral("null");
}

QString date(const QDate& d) {
    return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

} // namespace SqlText
