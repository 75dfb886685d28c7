#pragma once

#include "data/ui/EditWindowBase.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// Correction of stored check-outs ("退房信息纠正"): browse by room code, edit amounts and the
// check-out date, delete, correct the readings and reprint the check-out sheet.
class TfrmSfTf1 : public EditWindowBase {
    Q_OBJECT
public:
    explicit TfrmSfTf1(QWidget* parent = nullptr);
    ~TfrmSfTf1() override;

    QLineEdit* roomFilter() const { return m_room; }
    QPushButton* queryButton() const { return m_query; }
    QPushButton* allButton() const { return m_all; }
    QPushButton* reprintButton() const { return m_reprint; }
    QPushButton* readingsButton() const { return m_readings; }

    // "查询显示" and "全部数据".
    void runQuery();
    void showAll();
    // "补打退房单".
    void reprint();
    // "修改水电刻度".
    void editReadings();

protected:
    void onEdit() override;
    void onDelete() override;
    void onSave() override;
    void onCancel() override;
    void onRefresh() override;

private:
    QLineEdit* amountBox(const QString& field);

    QLineEdit* m_room = nullptr;
    QPushButton* m_query = nullptr;
    QPushButton* m_all = nullptr;
    QPushButton* m_reprint = nullptr;
    QPushButton* m_readings = nullptr;
};

// The readings of one stored check-out ("修改退房的水电刻度"); amounts stay as they are.
class TfrmEdit_sdkd1 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEdit_sdkd1(Dataset* tf, QWidget* parent = nullptr);

    QLineEdit* box(const QString& field) const;
    QPushButton* okButton() const { return m_ok; }
    void confirm();
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Dataset* m_ds;
    QHash<QString, QLineEdit*> m_boxes;
    QHash<QObject*, QString> m_fieldOf;
    QPushButton* m_ok = nullptr;
};
