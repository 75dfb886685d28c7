#pragma once

#include "masterdata/Picked.h"

#include <QDialog>
#include <QHash>

class DataBinder;
class Dataset;
class DatasetModel;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;
class TypeAheadList;

// The client picker "客户选择窗体": the active clients with a search by name, and a panel to
// add a client on the spot and choose it at once. The choice goes back through
// Picked::client(); closing without one leaves it empty.
class TfrmSel_client : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSel_client(QWidget* parent = nullptr);

    // Opens the picker modally and answers the client chosen (invalid when none was); the same
    // value is left in Picked::client().
    static PickedClient pick(QWidget* parent);

    Dataset* dataset() const { return m_ds; }
    QTableView* grid() const { return m_grid; }
    DatasetModel* gridModel() const { return m_model; }
    QGroupBox* searchBar() const { return m_bar; }
    QLineEdit* nameBox() const { return m_name; }
    TypeAheadList* typeAhead() const { return m_typeAhead; }
    QPushButton* queryButton() const { return m_query; }
    QPushButton* chooseButton() const { return m_choose; }
    // The quick add panel and its boxes (bound to name, expand2, expand1, expand5, expand9,
    // expand4).
    QGroupBox* addPanel() const { return m_panel; }
    QWidget* addBox(const QString& field) const { return m_boxes.value(field); }
    QPushButton* newButton() const { return m_new; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool isAdding() const;

    bool selectClient(qint64 id);
    void runQuery();      // 查询显示
    void choose();        // 选择客户
    void addNew();        // 新增
    void saveAndChoose(); // 保存并选择
    void cancelAdd();     // 取消

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void showState();

    Dataset* m_ds = nullptr;
    DatasetModel* m_model = nullptr;
    DataBinder* m_binder = nullptr;
    QTableView* m_grid = nullptr;
    QGroupBox* m_bar = nullptr;
    QLineEdit* m_name = nullptr;
    TypeAheadList* m_typeAhead = nullptr;
    QPushButton* m_query = nullptr;
    QPushButton* m_choose = nullptr;
    QGroupBox* m_panel = nullptr;
    QHash<QString, QWidget*> m_boxes;
    QPushButton* m_new = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};
