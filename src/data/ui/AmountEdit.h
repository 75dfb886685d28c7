#pragma once

#include <QLineEdit>

#include <optional>

// A box for money. When the operator leaves it, the amount rule of AmountText runs: an empty
// box becomes "0", an amount is shown as its canonical text rounded to cents, and anything
// else is told with the numeric-box message and left as typed. A box that changed that way
// emits `amountLeft`, which the data binder stores like typing.
class AmountEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AmountEdit(QWidget* parent = nullptr);

    // The amount shown, or nothing when the text is no amount (empty counts as 0).
    std::optional<double> amount() const;
    void setAmount(double value);

    // Runs the leaving rule now; true when the text is an amount.
    bool applyRule();

    // Before a save or a payment reads the record: moves the cursor to `target`, so the box
    // being typed in is left and its rule runs once. False when that box is an amount box
    // whose text is no amount (the operator has been told).
    static bool leaveForSave(QWidget* target);

signals:
    void amountLeft(const QString& text);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The operator was told that the text is no amount during this visit to the box; leaving
    // it does not tell again.
    bool m_told = false;
    bool m_quiet = false;
};
