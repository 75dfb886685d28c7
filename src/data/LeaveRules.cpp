#include "data/LeaveRules.h"

#include "services/AmountText.h"
#include "services/Prompt.h"

#include <QRegularExpression>

namespace LeaveRules {

QString LeaveAmountBox(const QString& text, bool* ok) {
    return AmountText::leave(text, ok);
}

QString LeaveIdNumberBox(const QString& text, bool* ok) {
    // Identity numbers end in a check character that may be X; an empty box stays empty
    // rather than holding the number 0.
    static const QRegularExpression digits(QStringLiteral("^\\d+[Xx]?$"));
    const QString t = text.trimmed();
    const bool good = t.isEmpty() || digits.match(t).hasMatch();
    if (!good)
        showInfo(QStringLiteral("输入不正确,请输入数值型!"));
    if (ok)
        *ok = good;
    return text;
}

} // namespace LeaveRules
