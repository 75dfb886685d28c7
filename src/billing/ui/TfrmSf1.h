#pragma once

#include <QDialog>

class ChargeCorrection;
class DataBinder;
class DatasetModel;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class TDM;

// 收费数据纠正: the paid bills, corrected (charges, readings, dates, type), reprinted or
// deleted. Works on the data module's bill dataset.
class TfrmSf1 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSf1(QWidget* parent = nullptr);
    ~TfrmSf1() override;

    QTableView* grid() const { return m_grid; }
    QPushButton* button(const QString& caption) const;
    ChargeCorrection& correction() { return *m_correction; }
    QLineEdit* roomFilter() const { return m_room; }
    QSpinBox* yearBox() const { return m_year; }
    QSpinBox* monthBox() const { return m_month; }
    void query();
    void setEditing(bool editing);

private:
    void amountLeft(QLineEdit* edit, bool reading);
    void openReadings();
    void openRentPeriod();

    TDM& m_dm;
    ChargeCorrection* m_correction = nullptr;
    DatasetModel* m_model = nullptr;
    DataBinder* m_binder = nullptr;
    QTableView* m_grid = nullptr;
    QGroupBox* m_info = nullptr;
    QLineEdit* m_room = nullptr;
    QLineEdit* m_display = nullptr;
    QSpinBox* m_year = nullptr;
    QSpinBox* m_month = nullptr;
    QList<QPushButton*> m_buttons;
};

// 修改水电刻度: the readings of the current paid bill; usages and charges follow them.
class TfrmEdit_sdkd : public QDialog {
    Q_OBJECT
public:
    TfrmEdit_sdkd(ChargeCorrection& correction, QWidget* parent = nullptr);
    QLineEdit* edit(const QString& column) const;
    // "确定": saves the bill; closes when saved.
    bool confirm();

private:
    void left(QLineEdit* edit, const QString& column);
    ChargeCorrection& m_correction;
    DataBinder* m_binder = nullptr;
    QList<QPair<QString, QLineEdit*>> m_edits;
};
