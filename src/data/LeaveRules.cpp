#include "data/LeaveRules.h"

#include "data/Dataset.h"
#include "services/AmountText.h"
#include "services/Prompt.h"

#include <QRegularExpression>

namespace LeaveRules {

QString LeaveAmountBox(const QString& text, bool* ok) {
    return AmountText::leave(text, ok);
}

bool LeaveAmountField(Dataset& ds, const QString& field) {
    const QVariant v = ds.value(field);
    if (v.isNull())
        return true;
    // A stored number reads as its shortest text, so the rule rounds what it really holds.
    const QString typed =
        v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15) : v.toString();
    bool ok = false;
    const QString kept = AmountText::leave(typed, &ok);
    if (ok && kept != typed)
        ds.setValue(field, kept);
    return ok;
}

bool AllAmountFields(Dataset& ds, const QStringList& fields) {
    for (const QString& f : fields)
        if (!LeaveAmountField(ds, f))
            return false;
    return true;
}

bool isPlainNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return number.match(text.trimmed()).hasMatch();
}

QString LeaveNumberBox(const QString& text, bool* ok) {
    const QString t = text.trimmed();
    const bool good = t.isEmpty() || isPlainNumber(t);
    if (ok)
        *ok = good;
    if (t.isEmpty())
        return QStringLiteral("0");
    if (!good)
        showInfo(AmountText::notANumberText());
    return text;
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
