/*
 * Keeps bound controls and the dataset's current row in step: bind connects each control's change
 * signal to store, which writes the field, and the dataset's signals redraw all controls or only
 * those of a changed column. The m_showing flag marks writes coming from either side, so a control
 * being filled does not write back and a value being stored does not redraw the control that typed
 * it.
 */
#include "data/ui/DataBinder.h"

#include "data/Dataset.h"
#include "data/ui/AmountEdit.h"
#include "services/AmountText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <cmath>

DataBinder::DataBinder(Dataset* ds, QObject* parent) : QObject(parent), m_ds(ds) {
    connect(ds, &Dataset::currentRowChanged, this, &DataBinder::refresh);
    connect(ds, &Dataset::opened, this, &DataBinder::refresh);
    connect(ds, &Dataset::closed, this, &DataBinder::refresh);
    connect(ds, &Dataset::stateChanged, this, &DataBinder::refresh);
    // Field names are matched ignoring case, and each binding of the changed field is shown, so
    // two controls on one field agree.
    connect(ds, &Dataset::valueChanged, this, [this](int, int column) {
        if (m_showing || !m_ds)
            return;
        const QString name = m_ds->fieldNames().value(column);
        for (const Binding& b : std::as_const(m_bindings))
            if (b.field.compare(name, Qt::CaseInsensitive) == 0)
                show(b);
    });
}

void DataBinder::bind(QWidget* control, const QString& field) {
    m_bindings.append({control, field});
    if (auto* e = qobject_cast<QLineEdit*>(control)) {
        // textEdited fires only on typing, not on setText, so showing a value never writes it
        // back.
        connect(e, &QLineEdit::textEdited, this, [this, e](const QString& t) { store(e, t); });
        if (auto* amount = qobject_cast<AmountEdit*>(control))
            connect(amount, &AmountEdit::amountLeft, this,
                    [this, amount](const QString& t) { store(amount, t); });
    } else if (auto* d = qobject_cast<QDateEdit*>(control)) {
        // A field without a date shows an empty box, not the box's earliest date.
        if (d->specialValueText().isEmpty())
            d->setSpecialValueText(QStringLiteral(" "));
        connect(d, &QDateEdit::dateChanged, this, [this, d](const QDate& v) { store(d, v); });
    } else if (auto* c = qobject_cast<QCheckBox*>(control))
        connect(c, &QCheckBox::toggled, this, [this, c](bool v) { store(c, v); });
    else if (auto* cb = qobject_cast<QComboBox*>(control)) {
        // An item's data is the stored key when it has one; an item without data stores its text.
        connect(cb, &QComboBox::currentIndexChanged, this, [this, cb](int) {
            store(cb,
                  cb->currentData().isValid() ? cb->currentData() : QVariant(cb->currentText()));
        });
        if (cb->isEditable())
            connect(cb, &QComboBox::editTextChanged, this, [this, cb](const QString& t) {
                // Typed text is stored only while no keyed item is current, so it cannot replace a
                // key.
                if (!cb->currentData().isValid())
                    store(cb, t);
            });
    } else if (auto* s = qobject_cast<QSpinBox*>(control))
        connect(s, &QSpinBox::valueChanged, this, [this, s](int v) { store(s, v); });
    else if (auto* ds = qobject_cast<QDoubleSpinBox*>(control))
        connect(ds, &QDoubleSpinBox::valueChanged, this, [this, ds](double v) { store(ds, v); });
    else if (auto* m = qobject_cast<QPlainTextEdit*>(control))
        connect(m, &QPlainTextEdit::textChanged, this, [this, m] { store(m, m->toPlainText()); });
    show(m_bindings.last());
}

void DataBinder::store(QWidget* control, const QVariant& value) {
    // Without an open dataset or a current row (row -1) there is nothing to write into.
    if (m_showing || !m_ds || !m_ds->isOpen() || m_ds->row() < 0)
        return;
    for (const Binding& b : std::as_const(m_bindings))
        if (b.control == control) {
            m_showing = true;
            m_ds->setValue(b.field, value);
            m_showing = false;
        }
}

void DataBinder::refresh() {
    for (const Binding& b : std::as_const(m_bindings))
        show(b);
}

void DataBinder::show(const Binding& b) {
    if (!b.control || !m_ds)
        return;
    m_showing = true;
    // A closed dataset or no current row gives a null value, which each branch shows as its empty
    // form: blank text, unchecked, zero or the minimum date.
    const QVariant v = m_ds->isOpen() && m_ds->row() >= 0 ? m_ds->value(b.field) : QVariant();
    // AmountEdit is tested before QLineEdit because it is one.
    if (auto* amount = qobject_cast<AmountEdit*>(b.control.data())) {
        // Stored amounts show as the box keeps them; a text that is no amount shows as it is.
        const std::optional<double> value = v.typeId() == QMetaType::Double
                                                ? std::optional<double>(v.toDouble())
                                                : AmountText::parse(v.toString());
        amount->setText(value ? AmountText::format(*value) : v.toString());
    } else if (auto* e = qobject_cast<QLineEdit*>(b.control.data())) {
        // Large numbers without an exponent, as they were typed.
        const double d = v.toDouble();
        // Example: 2e15 is shown as 2000000000000000 rather than 2e+15, and 0.1 as 0.1, since 'g'
        // with 15 digits drops trailing zeros.
        e->setText(v.typeId() != QMetaType::Double ? v.toString()
                   : std::fabs(d) < 1e15           ? QString::number(d, 'g', 15)
                                                   : QString::number(d, 'f', 0));
    } else if (auto* d = qobject_cast<QDateEdit*>(b.control.data())) {
        // Only the first ten characters are read, so a date followed by a time still parses;
        // anything else shows the minimum date, which the special text set in bind blanks.
        const QDate date = QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
        d->setDate(date.isValid() ? date : d->minimumDate());
    } else if (auto* c = qobject_cast<QCheckBox*>(b.control.data())) {
        // Any non-zero number checks the box; text that is not a number converts to 0 and leaves
        // it clear.
        c->setChecked(v.toDouble() != 0.0);
    } else if (auto* cb = qobject_cast<QComboBox*>(b.control.data())) {
        // Three tries: the value as item data, its text as item data, then its text as an item
        // label; a stored 3 matches data 3, data "3" or label "3".
        int i = v.isNull() ? -1 : cb->findData(v);
        if (i < 0 && !v.isNull())
            i = cb->findData(v.toString());
        if (i < 0)
            i = cb->findText(v.toString());
        if (i >= 0)
            cb->setCurrentIndex(i);
        else if (cb->isEditable())
            cb->setEditText(v.toString());
        else
            cb->setCurrentIndex(-1);
    } else if (auto* s = qobject_cast<QSpinBox*>(b.control.data())) {
        s->setValue(v.toInt());
    } else if (auto* ds = qobject_cast<QDoubleSpinBox*>(b.control.data())) {
        ds->setValue(v.toDouble());
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(b.control.data())) {
        // Setting the same text again would still replace the document and its undo history, so
        // equal text is left alone.
        if (m->toPlainText() != v.toString())
            m->setPlainText(v.toString());
    }
    m_showing = false;
}
