/*
 * Builds fixed-width text by cutting it to the width and then prepending the fill. A fill longer
 * than one character can therefore overshoot the width.
 */
#include "services/TclassRestrictBase.h"

QString TclassRestrictBase::PadLeft(const QString& text, const QString& fill, int width) {
    const QString pad = fill.isEmpty() ? QStringLiteral(" ") : fill;
    const qsizetype w = qMax(0, width);
    QString result = text.left(w);
    while (result.size() < w)
        result.prepend(pad);
    return result;
}
