#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class Dataset;
class QWidget;

// Binds input controls to fields of a dataset: each control shows the field of the current row
// and writes back what the operator types (which puts the dataset into edit state).
// Supported: QLineEdit (an AmountEdit also stores the text its leaving rule makes), QDateEdit,
// QCheckBox, QComboBox (item data as the stored key when present, else the text), QSpinBox,
// QDoubleSpinBox, QPlainTextEdit.
class DataBinder : public QObject {
    Q_OBJECT
public:
    explicit DataBinder(Dataset* ds, QObject* parent = nullptr);

    void bind(QWidget* control, const QString& field);
    // Shows the current row in every control again.
    void refresh();

private:
    struct Binding {
        QPointer<QWidget> control;
        QString field;
    };
    void show(const Binding& b);
    void store(QWidget* control, const QVariant& value);

    QPointer<Dataset> m_ds;
    QList<Binding> m_bindings;
    bool m_showing = false;
};
