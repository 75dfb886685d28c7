#pragma once

#include "data/DatasetModel.h"
#include "masterdata/Picked.h"
#include "services/Clock.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class Dataset;
class RecordEditView;
class TDM;

// One input box of a page of the dictionary and ledger editor.
struct BaseinfoField {
    enum class Input {
        Text,
        Amount,  // money; the numeric rule runs when the cursor leaves it
        Integer, // whole number shown with thousands grouping
        Date,
        Memo,       // Enter stays inside it
        Choice,     // one of `choices`
        TypeLookup, // id of a type record (kind 22); the box shows the type's name
        Picked,     // filled by the room picker, not typed
        IdNumber,   // identity number: digits, the last one may be X
        Check,      // a yes/no flag
        Password,   // typed in hidden; empty when a record is edited, blank keeps the stored one
    };
    QString field;
    QString label; // with its colon, as the panel shows it
    Input input = Input::Text;
    QStringList choices;
    bool hidden = false;
};

// Everything that differs between the pages of the editor: which records, which boxes,
// which list, what 新增 fills in and what 保存 requires.
struct BaseinfoPage {
    int formKind = 0;
    int kind = 0;                     // baseinfo.flag of the records
    Dataset* TDM::*dataset = nullptr; // the shared dataset of the data module
    QString panelCaption;
    QList<BaseinfoField> fields;
    QList<ColumnSpec> columns;
    QString focusField; // the box 新增 and 编辑 put the cursor into
    QString deleteLabel;
    // (field, label) pairs that must not be empty, tested in order; lookups as shown.
    QList<QPair<QString, QString>> required;
    QString amountField;   // written in words into `dxze` on every save; empty: none
    QString typeNameField; // receives the shown name of the type lookup on save
    // Pages whose key must be unique go through the guards' duplicate test.
    bool uniqueKey = false;
    QString duplicateLabel;
    QString printCaption;  // empty: the page has no receipt
    QString printTemplate; // under report/
    QString note;
    bool roomPicker = false;
    bool dateFilter = false;
};

// The filter bar of the expense page.
struct ExpenseFilter {
    QDate start;
    QDate end;
    QString title;
    // From the first day of this month to today, any title.
    static ExpenseFilter thisMonth(const QDate& today = Clock::today());
};

// The rules of the pages of the dictionary and ledger editor; they act on the data module
// `DM` and tell the window what to switch and focus through RecordEditView.
namespace BaseinfoPages {

// The page of a form kind, or null (form kind 8 and kinds that are not this editor's).
const BaseinfoPage* page(int formKind);
QList<int> formKinds();
Dataset* dataset(const BaseinfoPage& page);

// 刷新: reopens the page's dataset; the expense page opens with `filter`.
bool Refresh(const BaseinfoPage& page, const ExpenseFilter& filter = ExpenseFilter::thisMonth());
// The entry date as an eight-digit text yyyymmdd, in the statement dialect.
QString DateKeyExpression(const QString& column);
QString ExpenseFilterSql(const ExpenseFilter& filter);
// 查询显示: gives the expense dataset the filtered statement and opens it.
bool OpenExpenseFilter(const ExpenseFilter& filter);
// The expense filter widened just enough to show the expense `id`: its date inside the period,
// and no title when its title does not match. The filter as it is when it shows it already.
ExpenseFilter ExpenseFilterShowing(const ExpenseFilter& filter, qint64 id);

// 新增 with the page's defaults; the new record's id, or 0.
qint64 NewRecord(const BaseinfoPage& page, RecordEditView* view);
bool EditRecord(const BaseinfoPage& page, RecordEditView* view);
bool DeleteRecord(const BaseinfoPage& page);
// Required fields, numbers, the page's own test, then the post. True when saved.
bool SaveRecord(const BaseinfoPage& page, RecordEditView* view);
void CancelRecord(const BaseinfoPage& page, RecordEditView* view);

// The text a box shows for `field` of the current record (a type lookup shows the name).
QString ShownText(const BaseinfoPage& page, Dataset& ds, const QString& field);
// Name of the type record `id` (kind 22), or empty.
QString TypeName(const QVariant& id);

// A building number is at least two bytes in GBK (one Chinese character counts two).
bool BuildingNumberLongEnough(const QString& number);
QString buildingNumberTooShortText();

// What the room picker chose, written into the current record; the other-income page also
// takes the tenant's name from the room's active lease.
void ApplyPickedRoom(const BaseinfoPage& page, Dataset& ds, const PickedRoom& room);
void ApplyPickedClient(Dataset& ds, qint64 clientId);

// Loads the current record of the page into `printDs` for its receipt. False, after telling
// the operator when there is nothing, when there is nothing to print.
bool LoadPrintRecord(const BaseinfoPage& page, Dataset& ds, Dataset& printDs);
QString printOperatorMemo(); // "memo_kdr"

} // namespace BaseinfoPages

// The list of a page: the page's columns, with the type lookup showing the type's name.
class BaseinfoListModel : public DatasetModel {
    Q_OBJECT
public:
    BaseinfoListModel(Dataset* ds, const BaseinfoPage& page, QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QString m_lookupField;
};
