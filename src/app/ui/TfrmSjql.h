#pragma once

#include <QDialog>

class QPushButton;

// "数据清零": empties the business tables after a confirmation.
class TfrmSjql : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSjql(QWidget* parent = nullptr);

    QPushButton* okButton() const { return m_ok; }
    QPushButton* backButton() const { return m_back; }

public slots:
    void confirm();

private:
    QPushButton* m_ok;
    QPushButton* m_back;
};
