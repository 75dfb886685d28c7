#pragma once

#include "reports/ReceivableTable.h"

#include <QDialog>

class Dataset;
class DatasetModel;
class QAction;
class QChartView;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class ReportGrid;

// 房屋综合情况: the receivable and received table of a month, every room in one row with its
// twelve-month strip, with a bar chart of the year's receivable against received.
class TfrmStat_mx3_1 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStat_mx3_1(QWidget* parent = nullptr);

    // 应收日期查询 / 收取租金查询. A query asked for while one runs is refused.
    void query(ReceivableTable::Basis basis);
    bool isRunning() const { return m_running; }

    QSpinBox* yearBox() const { return m_year; }
    QSpinBox* monthBox() const { return m_month; }
    QComboBox* buildingBox() const { return m_building; }
    QPushButton* dueButton() const { return m_due; }
    QPushButton* collectedButton() const { return m_collected; }
    ReportGrid* grid() const { return m_grid; }
    DatasetModel* model() const { return m_model; }
    QChartView* chart() const { return m_chart; }
    QAction* detailAction() const { return m_detail; }
    QAction* readingsAction() const { return m_readings; }
    QAction* roomAction() const { return m_room; }
    const ReceivableTable::Dates& dates() const { return m_dates; }

    void exportGrid();
    void print();

private:
    void showChart();
    void openDetail();
    void openByKind(int kind);
    QString currentRoom() const;
    void setRunning(bool running);

    QSpinBox* m_year = nullptr;
    QSpinBox* m_month = nullptr;
    QComboBox* m_building = nullptr;
    QPushButton* m_due = nullptr;
    QPushButton* m_collected = nullptr;
    QProgressBar* m_progress = nullptr;
    ReportGrid* m_grid = nullptr;
    Dataset* m_ds = nullptr;
    DatasetModel* m_model = nullptr;
    QChartView* m_chart = nullptr;
    QAction* m_detail = nullptr;
    QAction* m_readings = nullptr;
    QAction* m_room = nullptr;
    ReceivableTable::Dates m_dates;
    bool m_running = false;
};
