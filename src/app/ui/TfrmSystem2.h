#pragma once

#include <QDialog>
#include <QHash>

class DataBinder;
class Dataset;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

// "基本设置(这里的设置很重要)": the settings row and the INI keys the office sets once. The
// row is edited in place in the data module's settings dataset; "确定" saves and ends the
// program, so every part starts again with the new values.
class TfrmSystem2 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSystem2(QWidget* parent = nullptr);
    ~TfrmSystem2() override;

    QTabWidget* pages() const { return m_pages; }
    QLineEdit* companyEdit() const { return m_company; }
    QLineEdit* phoneEdit() const { return m_phone; }
    QSpinBox* settlementDayBox() const { return m_settlementDay; }
    QLineEdit* feeNameEdit(int index) const { return m_feeNames[index]; }
    // The price or threshold box of a utility column ("rs", "ls2", "df3", ...).
    QLineEdit* utilityEdit(const QString& column) const { return m_utility.value(column); }
    QCheckBox* switchBox(const QString& key) const { return m_switches.value(key); }
    QCheckBox* dontShowBox() const { return m_dontShow; }
    QPushButton* okButton() const { return m_ok; }

public slots:
    void confirm();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* basicPage();
    QWidget* pricePage(int firstColumn);
    QWidget* balancePage(const QStringList& columns, const QString& note1, const QString& note2);
    QWidget* thresholdPage();
    QWidget* namesPage();
    QWidget* otherPage();
    void buildMeterCaptions();
    QLineEdit* numberBox(const QString& column);
    void leaveNumberBox(QLineEdit* box);
    void watch(QWidget* control);

    Dataset* m_cs;
    DataBinder* m_binder;
    QTabWidget* m_pages;
    QLineEdit* m_company;
    QLineEdit* m_phone;
    QSpinBox* m_settlementDay;
    QLineEdit* m_feeNames[4];
    QLineEdit* m_meterNames[2];
    QHash<QString, QLineEdit*> m_utility;
    QHash<QString, QLabel*> m_utilityCaptions;
    QHash<QString, QCheckBox*> m_balance;
    QHash<QString, QCheckBox*> m_switches;
    QCheckBox* m_dontShow;
    QPushButton* m_ok;
    bool m_saved = false;
};
