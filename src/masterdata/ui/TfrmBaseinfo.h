#pragma once

#include "data/ui/EditWindowBase.h"
#include "masterdata/BaseinfoPages.h"

#include <functional>
#include <optional>

class QDateEdit;
class QLineEdit;
class QPushButton;

// The editor of the dictionary and ledger kinds of `baseinfo`: the current form kind chooses
// its one page (room types, buildings, expense types, expenses, other income, rent
// prepayments, client events, employees, depreciation, booking deposits). Form kind 8 opens
// it without a page.
class TfrmBaseinfo : public EditWindowBase {
    Q_OBJECT
public:
    explicit TfrmBaseinfo(QWidget* parent = nullptr);
    ~TfrmBaseinfo() override;

    const BaseinfoPage* page() const { return m_page; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* roomPickerButton() const { return m_pickRoom; }
    // The filter bar of the expense page.
    QDateEdit* filterStart() const { return m_start; }
    QDateEdit* filterEnd() const { return m_end; }
    QLineEdit* filterTitle() const { return m_title; }
    QPushButton* queryButton() const { return m_query; }

    // 查询显示 of the expense page.
    void runQuery();
    // The page's receipt through its template, in the preview.
    void print();
    void pickRoom();

protected:
    void onNew() override;
    void onEdit() override;
    void onDelete() override;
    void onSave() override;
    void onCancel() override;
    void onRefresh() override;
    bool revealSavedRecord(const QVariant& id) override;

private:
    void buildPanel();
    void keepPasswordHidden(QLineEdit* box);
    void buildFilterBar();
    QWidget* makeBox(const BaseinfoField& field);
    void fillTypeList(class QComboBox* box);

    const BaseinfoPage* m_page = nullptr;
    Dataset* m_printDs = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_pickRoom = nullptr;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QLineEdit* m_title = nullptr;
    QPushButton* m_query = nullptr;
};
