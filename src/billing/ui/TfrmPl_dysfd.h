#pragma once

#include <QDialog>

class Dataset;
class DatasetModel;
class QLineEdit;
class QPushButton;
class QTableView;

// 批量选择要打印收费单: tick the open bills to print, then print them all at once.
class TfrmPl_dysfd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPl_dysfd(QWidget* parent = nullptr);
    ~TfrmPl_dysfd() override;

    QTableView* grid() const { return m_grid; }
    QPushButton* button(const QString& caption) const;
    // Ticks or unticks the bill of `row`.
    void toggle(int row);

private:
    void query();
    Dataset* m_bills = nullptr;
    DatasetModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QLineEdit* m_office = nullptr;
    QLineEdit* m_room = nullptr;
    QList<QPushButton*> m_buttons;
};
