#pragma once

#include <QDialog>

class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTableView;

// 水电异常分析: the bills of a month whose usage jumps against the previous bill's.
class TfrmAbnormalUsage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbnormalUsage(QWidget* parent = nullptr);

    QTableView* grid() const { return m_grid; }
    QStandardItemModel* model() const { return m_model; }
    QSpinBox* yearBox() const { return m_year; }
    QSpinBox* monthBox() const { return m_month; }
    void query();

private:
    QStandardItemModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QSpinBox* m_year = nullptr;
    QSpinBox* m_month = nullptr;
};
