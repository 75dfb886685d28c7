#pragma once

#include <QDialog>

class Dataset;
class DatasetModel;
class QPushButton;
class QTableView;

// The room-order window "房屋信息显示的顺序调整窗体": every room with its display order, which
// the operator types straight into the list.
class TfrmFwsx : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFwsx(QWidget* parent = nullptr);

    Dataset* dataset() const { return m_ds; }
    QTableView* grid() const { return m_grid; }
    DatasetModel* gridModel() const { return m_model; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* saveButton() const { return m_save; }

    void clearAll();  // 清除全部顺序序号
    void saveOrder(); // 保存新序号

protected:
    void done(int result) override;

private:
    void reload();

    Dataset* m_ds = nullptr;
    DatasetModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_save = nullptr;
};
