#pragma once

#include <QString>

class Dataset;
class TDM;

// Adding, saving and deleting a record of a dataset, the three record commands every editing
// window has: new records take their id from the counter, saved records are marked and posted,
// deletions are confirmed first.
class TclassDataBase_AddEditDel {
public:
    // Appends a record to `ds` with the next id of `table`; returns the id. A counter that
    // cannot move throws SqlError (see TDM::NextId) and nothing is appended.
    qint64 Add(TDM& dm, Dataset& ds, const QString& table) const;
    // Marks and posts the pending record; false (after a message) when it could not be saved.
    bool Save(TDM& dm, Dataset& ds) const;
    // Asks "是否要删除该<label>" and deletes the current record when the operator agrees.
    void Delete(TDM& dm, Dataset& ds, const QString& label) const;
};

// The database service object; its record commands are in addEditDel.
class TclassDataBase {
public:
    TclassDataBase_AddEditDel addEditDel;
};
