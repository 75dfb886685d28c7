#pragma once

#include "billing/BatchReading.h"

#include <QAbstractTableModel>
#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;

// The rows of a batch reading as a grid: the current readings are typed in place, usages,
// charges and the row's state follow at once.
class BatchReadingModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Room,
        Tenant,
        Type,
        ColdPrevious,
        Cold,
        ColdUsage,
        PowerPrevious,
        Power,
        PowerUsage,
        Rent,
        Total,
        State,
        ColumnCount
    };
    explicit BatchReadingModel(BatchReading& batch, QObject* parent = nullptr);
    void reload();
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    BatchReading& m_batch;
    QString m_cold, m_power;
};

// 批量抄表: every let room not yet read in a month, typed row after row, saved at once.
class TfrmBatchReading : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBatchReading(QWidget* parent = nullptr);

    QTableView* grid() const { return m_grid; }
    BatchReadingModel* model() const { return m_model; }
    QSpinBox* yearBox() const { return m_year; }
    QSpinBox* monthBox() const { return m_month; }
    QPushButton* loadButton() const { return m_load; }
    QPushButton* saveButton() const { return m_save; }
    QLabel* summary() const { return m_summary; }
    void load();
    void save();

private:
    void updateSummary();
    BatchReading m_batch;
    BatchReadingModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QSpinBox* m_year = nullptr;
    QSpinBox* m_month = nullptr;
    QPushButton* m_load = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_summary = nullptr;
};
