#pragma once

#include "leasing/TenantCorrection.h"

#include <QDialog>
#include <QHash>

class DataBinder;
class QLineEdit;
class QPushButton;

// The tenant's record of a room's current lease: name, sex, identity number, phone, native
// place, birth date and remarks, and 保存. The two dialogs below differ in what they open and
// what 保存 does.
class TenantDialog : public QDialog {
    Q_OBJECT
public:
    QWidget* control(const QString& field) const { return m_controls.value(field); }
    QPushButton* saveButton() const { return m_save; }
    TenantCorrection& correction() { return m_correction; }
    bool save();

protected:
    TenantDialog(bool nameEditable, QWidget* parent);
    virtual bool saveRecord() = 0;
    // Called by the subclass once its record is loaded; a failed load closes the dialog.
    void setReady(bool ready) { m_ready = ready; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

    TenantCorrection m_correction;

private:
    void bind(QWidget* control, const QString& field);
    DataBinder* m_binder = nullptr;
    QHash<QString, QWidget*> m_controls;
    QLineEdit* m_idNumber = nullptr;
    QPushButton* m_save = nullptr;
    bool m_ready = false;
};

// 修改租户资料: corrects the tenant of the picked room's lease.
class TfrmHdh : public TenantDialog {
    Q_OBJECT
public:
    explicit TfrmHdh(QWidget* parent = nullptr);

protected:
    bool saveRecord() override { return m_correction.SaveTenant(); }
};

// 请输入新的租户资料: a new client takes the picked room's lease.
class TfrmHzh : public TenantDialog {
    Q_OBJECT
public:
    explicit TfrmHzh(QWidget* parent = nullptr);

protected:
    bool saveRecord() override { return m_correction.SaveNewTenant(); }
};
