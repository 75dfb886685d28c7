/*
 * Passes each record command on to the data module: Add takes its id from NextId before appending,
 * Save uses MarkAndPost, and Delete uses ConfirmDelete.
 */
#include "data/TclassDataBase.h"

#include "data/Dataset.h"
#include "data/TDM.h"

qint64 TclassDataBase_AddEditDel::Add(TDM& dm, Dataset& ds, const QString& table) const {
    const qint64 id = dm.NextId(table);
    ds.append();
    ds.setValue(QStringLiteral("id"), id);
    return id;
}

bool TclassDataBase_AddEditDel::Save(TDM& dm, Dataset& ds) const {
    return dm.MarkAndPost(ds);
}

void TclassDataBase_AddEditDel::Delete(TDM& dm, Dataset& ds, const QString& label) const {
    dm.ConfirmDelete(ds, label);
}
