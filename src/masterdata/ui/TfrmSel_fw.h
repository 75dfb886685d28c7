#pragma once

#include "masterdata/Picked.h"

#include <QDialog>

class Dataset;
class DatasetModel;
class QLineEdit;
class QPushButton;
class QTableView;
class TypeAheadList;

// The room picker "房屋选择窗体": the list of every room with the quick search of the rooms
// window. 选择 or a double click hands the current room back through Picked::room() and
// closes; 返回 closes with nothing picked.
class TfrmSel_fw : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSel_fw(QWidget* parent = nullptr);

    // Opens the picker modally and answers the room chosen (invalid when none was); the same
    // value is left in Picked::room().
    static PickedRoom pick(QWidget* parent);

    Dataset* dataset() const { return m_ds; }
    QTableView* grid() const { return m_grid; }
    DatasetModel* gridModel() const { return m_model; }
    QLineEdit* roomBox() const { return m_room; }
    TypeAheadList* typeAhead() const { return m_typeAhead; }
    QPushButton* queryButton() const { return m_query; }
    QPushButton* chooseButton() const { return m_choose; }
    QPushButton* backButton() const { return m_back; }

    // Makes the room `id` the current row; false when the list does not show it.
    bool selectRoom(qint64 id);
    void runQuery(); // 查询显示
    void choose();   // 选择

private:
    Dataset* m_ds = nullptr;
    DatasetModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QLineEdit* m_room = nullptr;
    TypeAheadList* m_typeAhead = nullptr;
    QPushButton* m_query = nullptr;
    QPushButton* m_choose = nullptr;
    QPushButton* m_back = nullptr;
};
