#pragma once

#include "data/ui/EditWindowBase.h"

class QLineEdit;
class TypeAheadList;

// The client register "客户资料": the active clients beside the input panel, the quick search
// by name and identity number, the identity number filling sex, birth date and native place.
class TfrmClient : public EditWindowBase {
    Q_OBJECT
public:
    explicit TfrmClient(QWidget* parent = nullptr);

    QLineEdit* searchName() const { return m_searchName; }
    QLineEdit* searchNumber() const { return m_searchNumber; }
    TypeAheadList* typeAhead() const { return m_typeAhead; }
    void runQuery(); // 查询显示
    void showAll();  // 全部数据

protected:
    void onNew() override;
    void onEdit() override;
    void onDelete() override;
    void onSave() override;
    void onCancel() override;
    void onRefresh() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_searchName = nullptr;
    QLineEdit* m_searchNumber = nullptr;
    QLineEdit* m_idNumber = nullptr;
    TypeAheadList* m_typeAhead = nullptr;
};
