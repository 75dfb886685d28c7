#pragma once

#include <QString>

// Fixed-width texts.
class TclassRestrictBase {
public:
    // Cuts `text` to its first `width` characters, then puts `fill` in front until it is at
    // least `width` long. An empty fill counts as one blank.
    static QString PadLeft(const QString& text, const QString& fill, int width);
};
