/*
 * Declares the monthly meter-reading dialog. Its accessors expose the grid, room and month
 * controls, the two current-reading edits, the warning label and the charts, and `button()` finds
 * any action or search button by caption. `newReading` and `chooseRoom` are public entry points
 * that the dialog's own handlers also call.
 */
#pragma once

#include <QDialog>

class DataBinder;
class DatasetModel;
class MeterReading;
class QCheckBox;
class QChartView;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class TDM;

// 每月抄表: the open bills, one reading typed and saved at a time, and the monthly usage of
// the chosen room drawn as two charts.
class TfrmOperation : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOperation(QWidget* parent = nullptr);
    ~TfrmOperation() override;

    QTableView* grid() const { return m_grid; }
    QComboBox* roomBox() const { return m_roomBox; }
    QPushButton* roomPickerButton() const { return m_pick; }
    QLineEdit* coldWaterEdit() const { return m_ls; }
    QLineEdit* electricityEdit() const { return m_df; }
    QSpinBox* yearBox() const { return m_year; }
    QSpinBox* monthBox() const { return m_month; }
    QPushButton* button(const QString& caption) const;
    QLabel* abnormalLabel() const { return m_abnormal; }
    QChartView* waterChart() const { return m_waterChart; }
    QChartView* powerChart() const { return m_powerChart; }

    void newReading();
    void chooseRoom(qint64 roomId);

private:
    void setEditing(bool editing);
    void showMonth();
    void monthChanged();
    void readingLeft(QLineEdit* edit);
    void checkAbnormal();
    void drawCharts();
    void fillRoomList();

    // Bound to the global `DM` at construction; its bills dataset `cdsCb` is shared with the
    // model, binder and reading object.
    TDM& m_dm;
    // Owned by the dialog and deleted in the destructor after `Cancel`.
    MeterReading* m_reading = nullptr;
    DatasetModel* m_model = nullptr;
    DataBinder* m_binder = nullptr;
    QTableView* m_grid = nullptr;
    QGroupBox* m_input = nullptr;
    QLineEdit* m_roomCode = nullptr;
    QComboBox* m_roomBox = nullptr;
    QPushButton* m_pick = nullptr;
    QSpinBox* m_year = nullptr;
    QSpinBox* m_month = nullptr;
    QLineEdit *m_ls = nullptr, *m_upls = nullptr, *m_lsyl = nullptr;
    QLineEdit *m_df = nullptr, *m_upydl = nullptr, *m_ydl = nullptr;
    QCheckBox *m_isls = nullptr, *m_isdb = nullptr;
    QLabel* m_abnormal = nullptr;
    QLineEdit* m_search = nullptr;
    QChartView* m_waterChart = nullptr;
    QChartView* m_powerChart = nullptr;
    // Every action and search button, searched by caption in `button()` and enabled or disabled by
    // caption in `setEditing`.
    QList<QPushButton*> m_buttons;
    // True only while `showMonth` sets the spin boxes, so `monthChanged` skips writing them back.
    bool m_showingMonth = false;
};
