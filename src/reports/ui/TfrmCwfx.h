#pragma once

#include "data/DatasetModel.h"
#include "reports/ErrorScan.h"

#include <QDialog>
#include <array>

class Dataset;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolButton;

// 系统错误智能识别窗口: "开始全面扫描" repairs and checks the whole office; four panels list what
// each check found, with the commands that correct or delete it.
class TfrmCwfx : public QDialog {
    Q_OBJECT
public:
    enum Panel { PaidUntilPanel, BuildingPanel, PaymentTypePanel, StaleBillPanel };

    explicit TfrmCwfx(QWidget* parent = nullptr);
    ~TfrmCwfx() override;

    // "开始全面扫描"; false when a scan is running already (it then does nothing).
    bool scan();
    bool isScanning() const { return m_scanning; }
    ErrorScan::Findings findings() const { return m_findings; }

    // "编辑", "保存", "取消" of panels 1 to 3.
    void edit(Panel panel);
    bool save(Panel panel);
    void cancel(Panel panel);
    bool isEditing(Panel panel) const;
    // "查看情况" of panel 1: the journal of the focused room.
    void viewRoom();
    // "编辑" of panel 4: the charge correction of the focused bill's room.
    void editBill();
    // "删除" of panel 4.
    bool deleteBill();

    QPushButton* scanButton() const { return m_scan; }
    QToolButton* helpButton() const { return m_help; }
    QProgressBar* progress() const { return m_progress; }
    QGroupBox* panel(Panel p) const { return m_panels[p].box; }
    QTableView* grid(Panel p) const { return m_panels[p].grid; }
    Dataset* dataset(Panel p) const { return m_panels[p].ds; }
    // The panel's command button with that caption.
    QPushButton* button(Panel p, const QString& caption) const;
    QDateEdit* paidUntilEdit() const { return m_paidUntil; }
    QComboBox* buildingBox() const { return m_building; }
    QComboBox* paymentTypeBox() const { return m_paymentType; }
    // The labels of panel 4's focused bill.
    QLabel* billRoomLabel() const { return m_billRoom; }
    QLabel* billAmountLabel() const { return m_billAmount; }
    QLabel* billMonthLabel() const { return m_billMonth; }

private:
    struct PanelParts {
        QGroupBox* box = nullptr;
        Dataset* ds = nullptr;
        DatasetModel* model = nullptr;
        QTableView* grid = nullptr;
        QLabel* room = nullptr;
        QWidget* editor = nullptr;
        QList<QPushButton*> buttons;
        bool editing = false;
    };
    PanelParts& makePanel(Panel p, const QString& title, const QList<ColumnSpec>& columns);
    int currentRow(Panel p) const;
    QVariant currentValue(Panel p, const QString& field) const;
    void showCurrent(Panel p);
    void setEditing(Panel p, bool editing);
    void openGrids();
    void reopen(Panel p);

    std::array<PanelParts, 4> m_panels;
    QPushButton* m_scan = nullptr;
    QToolButton* m_help = nullptr;
    QProgressBar* m_progress = nullptr;
    QDateEdit* m_paidUntil = nullptr;
    QComboBox* m_building = nullptr;
    QComboBox* m_paymentType = nullptr;
    QLabel* m_billRoom = nullptr;
    QLabel* m_billAmount = nullptr;
    QLabel* m_billMonth = nullptr;
    bool m_scanning = false;
    ErrorScan::Findings m_findings;
};
