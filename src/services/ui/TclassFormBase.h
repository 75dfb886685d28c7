#pragma once

#include <QString>

class Dataset;
class QTreeWidget;
class QWidget;

// Window services: showing a window modally and filling a tree from a dataset.
namespace TclassFormBase {

// Shows `form` application-modal, centred at the size WindowSizes gives it, titled `caption` when
// that is not empty, and returns only when it has been closed, freeing it then. A dialog returns
// its result; any other window 0. The form is taken over by this call.
int ShowFormModal(QWidget* form, const QString& caption = {});

// Clears the tree and adds one node per record of `ds`, in record order, captioned with
// `captionField`. Records whose `levelField` value is longer than `topLength` go under the
// nearest earlier node whose value is a prefix of theirs; all others are top-level nodes.
void FillTree(QTreeWidget* tree, Dataset& ds, int topLength, const QString& captionField,
              const QString& levelField = {});

} // namespace TclassFormBase
