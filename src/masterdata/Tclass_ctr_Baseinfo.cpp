/*
 * Implements the process-wide record guards that editing windows call around a dataset's new,
 * edit, delete, save and cancel steps. Each step first checks the dataset's state: a new record is
 * refused while another is pending, and Save runs only from Insert or Edit. Edit stores the
 * current code in m_keyBeforeEdit, and callers pass it back as keyBefore to Save for the duplicate
 * test. When a step succeeds, the given window has its edit controls toggled, and Cancel toggles
 * them in every case.
 */
#include "masterdata/Tclass_ctr_Baseinfo.h"

#include "data/Dataset.h"
#include "data/TDM.h"
#include "services/Prompt.h"

namespace {

bool isEditing(const Dataset& ds) {
    return ds.state() == Dataset::State::Edit || ds.state() == Dataset::State::Insert;
}

void toggle(RecordEditView* view) {
    if (view)
        view->ToggleEditControls();
}

void focus(RecordEditView* view, const QString& field) {
    if (view && !field.isEmpty())
        view->FocusField(field);
}

} // namespace

Tclass_ctr_Baseinfo& Tclass_ctr_Baseinfo::instance() {
    // A function-local static built on first call, so m_keyBeforeEdit is one value shared by every
    // window that uses the guards.
    static Tclass_ctr_Baseinfo guards;
    return guards;
}

QString Tclass_ctr_Baseinfo::keyField(int kind) {
    // Only kind 16 differs; for example, keyField(4) gives "code".
    return kind == 16 ? QStringLiteral("expand4") : QStringLiteral("code");
}

QString Tclass_ctr_Baseinfo::duplicateText(const QString& label) {
    return label + QStringLiteral("已经存在,请输入其他") + label;
}

QString Tclass_ctr_Baseinfo::inUseText(const QString& label) {
    return label + QStringLiteral("已经使用,不能进行删除!");
}

qint64 Tclass_ctr_Baseinfo::NewRecord(Dataset& ds, int kind, RecordEditView* view,
                                      const QString& focusField) {
    // Appending while a record is pending would post it unchecked.
    if (isEditing(ds))
        return 0;
    // A closed dataset is opened through the data module first, and if that fails nothing is
    // appended.
    if (!ds.isOpen() && !DM->RefreshDataset(ds))
        return 0;
    // The id is drawn only after the open check, so a failed open uses up no id.
    const qint64 id = DM->NextId(QStringLiteral("baseinfo"));
    ds.append();
    ds.setValue(QStringLiteral("id"), id);
    ds.setValue(QStringLiteral("flag"), kind);
    toggle(view);
    focus(view, focusField);
    return id;
}

bool Tclass_ctr_Baseinfo::Edit(Dataset& ds, RecordEditView* view, const QString& focusField) {
    if (!ds.isOpen() || ds.isEmpty() || ds.row() < 0 || isEditing(ds))
        return false;
    ds.edit();
    m_keyBeforeEdit = ds.value(QStringLiteral("code")).toString();
    toggle(view);
    focus(view, focusField);
    return true;
}

bool Tclass_ctr_Baseinfo::Delete(int kind, Dataset& ds, bool testInUse, const QString& label) {
    if (!ds.isOpen() || ds.isEmpty() || ds.row() < 0)
        return false;
    // The in-use test runs only when it is asked for, with the record's id passed as text.
    if (testInUse && !DM->RecordUnused(kind, ds.value(QStringLiteral("id")).toString())) {
        showInfo(inUseText(label));
        return false;
    }
    // ConfirmDelete returns nothing, so success is read from the row count; a declined prompt
    // leaves the count unchanged and gives false.
    const int before = ds.recordCount();
    DM->ConfirmDelete(ds, label);
    return ds.recordCount() < before;
}

bool Tclass_ctr_Baseinfo::Save(int kind, Dataset& ds, const QString& label,
                               const QString& keyBefore, const QString& newKey,
                               RecordEditView* view) {
    const bool inserting = ds.state() == Dataset::State::Insert;
    if (!inserting && ds.state() != Dataset::State::Edit)
        return false;

    bool free = true;
    // A new record needs a key that no record of the kind holds, while an edited one may keep its
    // own key, which CodeFreeExcept leaves out by keyBefore.
    if (inserting)
        free = DM->CodeFree(kind, newKey);
    else if (kind == 16)
        // The except-test compares `code`; the building number lives in `expand4`.
        free = newKey == keyBefore || DM->CodeFree(kind, newKey);
    else
        free = DM->CodeFreeExcept(kind, newKey, keyBefore);
    if (!free) {
        showInfo(duplicateText(label));
        return false;
    }

    // The key is tested trimmed; store it trimmed, or " 单间" would slip past "单间".
    const QString field = keyField(kind);
    if (ds.fieldIndex(field) >= 0) {
        const QString typed = ds.value(field).toString();
        // The field is rewritten only when trimming alone makes it equal newKey; any other
        // difference stays as typed.
        if (typed != newKey && typed.trimmed() == newKey)
            ds.setValue(field, newKey);
    }

    if (inserting)
        DM->MarkPostRefresh(ds);
    else
        DM->MarkAndPost(ds);
    // A failed post leaves the record pending and the window editing.
    if (isEditing(ds))
        return false;
    toggle(view);
    return true;
}

void Tclass_ctr_Baseinfo::Cancel(Dataset& ds, RecordEditView* view) {
    // There is no state test here: the toggle runs whatever state the dataset was in.
    ds.cancel();
    toggle(view);
}
