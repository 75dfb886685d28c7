#pragma once

#include "data/RecordEditView.h"

#include <QString>

class Dataset;

// The record guards of the editing windows: new record, edit, delete with the in-use test,
// save with the duplicate test, cancel. One instance for the process; every operation takes
// the dataset it works on and the window (may be null) to switch and focus.
class Tclass_ctr_Baseinfo {
public:
    static Tclass_ctr_Baseinfo& instance();

    // Appends a record of `kind` with the next id; 0 when the dataset cannot take one (closed,
    // or a record is being edited already).
    qint64 NewRecord(Dataset& ds, int kind, RecordEditView* view, const QString& focusField);
    // Puts the current record into edit state and remembers its `code` as the key before
    // editing. False for an empty list.
    bool Edit(Dataset& ds, RecordEditView* view, const QString& focusField);
    QString keyBeforeEdit() const { return m_keyBeforeEdit; }
    void setKeyBeforeEdit(const QString& key) { m_keyBeforeEdit = key; }
    // With `testInUse`, refuses a record that others refer to; then asks and deletes.
    // True when the record was deleted.
    bool Delete(int kind, Dataset& ds, bool testInUse, const QString& label);
    // Refuses a key that another record of `kind` holds, otherwise posts. True on success,
    // when the window is back to browsing; on failure the record stays as typed.
    bool Save(int kind, Dataset& ds, const QString& label, const QString& keyBefore,
              const QString& newKey, RecordEditView* view);
    void Cancel(Dataset& ds, RecordEditView* view);

    // The column that holds the key of a kind: the building number for buildings.
    static QString keyField(int kind);
    static QString duplicateText(const QString& label);
    static QString inUseText(const QString& label);

private:
    Tclass_ctr_Baseinfo() = default;
    QString m_keyBeforeEdit;
};
