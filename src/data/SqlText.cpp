/*
 * Builds text fragments for SQL statements; nothing here touches the database.
 */
#include "data/SqlText.h"

namespace SqlText {

QString escaped(const QString& text) {
    QString t = text;
    // Example: O'Neil becomes O''Neil.
    return t.replace(QLatin1Char('\''), QLatin1String("''"));
}

QString likeText(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        // Example: 50%_a[b becomes 50[%][_]a[[]b.
        if (c == u'%' || c == u'_' || c == u'[')
            out += u'[' + QString(c) + u']';
        else if (c == u'\'')
            out += QLatin1String("''");
        else
            out += c;
    }
    return out;
}

QString quoted(const QString& text) {
    return QLatin1Char('\'') + escaped(text) + QLatin1Char('\'');
}

QString number(const QString& text) {
    bool ok = false;
    const QString t = text.trimmed();
    // Only validity is used; the trimmed text is returned, so " 12 " gives 12 and "12abc" gives
    // null.
    t.toDouble(&ok);
    return ok ? t : QStringLiteral("null");
}

QString date(const QDate& d) {
    return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

} // namespace SqlText
