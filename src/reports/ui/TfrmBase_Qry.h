#pragma once

#include "reports/BrowseQueries.h"

#include <QDialog>
#include <QHash>

class BrowseModel;
class QAction;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolBar;
class ReportGrid;

// The browse windows' shared frame: a tool bar with 导出数据 (and the hidden 本期查询), the
// query group 查询条件 with its period (days or months) and, where the list has one, the room
// filter, and one read-only paged grid with its footer totals. Shown, it sets the period to
// now and runs the query once.
class TfrmBase_Qry : public QDialog {
    Q_OBJECT
public:
    enum class Period { Days, Months };

    TfrmBase_Qry(BrowseQueries::Kind kind, Period period, bool roomFilter, QWidget* parent);

    // 本期查询 and 查询显示: the list again for the period and filter; false when the period
    // was refused (told) and the grid kept.
    bool refresh();
    void exportData();

    QToolBar* toolBar() const { return m_tools; }
    QDateEdit* startDate() const { return m_start; }
    QDateEdit* endDate() const { return m_end; }
    QSpinBox* startYear() const { return m_startYear; }
    QSpinBox* startMonth() const { return m_startMonth; }
    QSpinBox* endYear() const { return m_endYear; }
    QSpinBox* endMonth() const { return m_endMonth; }
    QLineEdit* roomBox() const { return m_room; }
    QPushButton* queryButton() const { return m_query; }
    ReportGrid* grid() const { return m_grid; }
    BrowseModel* model() const { return m_model; }
    // The row under the grid's cursor, or -1.
    int currentRow() const;

protected:
    // The statement for the period and filters.
    virtual QString statement() const = 0;
    // Sets the period to now; the check-ins list starts at the first of the month.
    virtual void presetPeriod();
    void showEvent(QShowEvent* event) override;

    int startKey() const;
    int endKey() const;
    QString roomText() const;
    QString internalCodeText() const;
    QLabel* endLabel() const { return m_endLabel; }

private:
    QString footer(int column) const;

    BrowseQueries::Kind m_kind;
    Period m_period;
    QList<BrowseQueries::Column> m_columns; // the visible ones, in grid order
    QToolBar* m_tools = nullptr;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QLabel* m_endLabel = nullptr;
    QSpinBox* m_startYear = nullptr;
    QSpinBox* m_startMonth = nullptr;
    QSpinBox* m_endYear = nullptr;
    QSpinBox* m_endMonth = nullptr;
    QLineEdit* m_room = nullptr;
    QLineEdit* m_internalCode = nullptr;
    QPushButton* m_query = nullptr;
    ReportGrid* m_grid = nullptr;
    BrowseModel* m_model = nullptr;
    QHash<QString, double> m_sums; // the footer's totals, read once per query
    bool m_shownOnce = false;
};
