#pragma once

#include <QString>

// What the record guards and the record rules of a subsystem need from the editing window they
// serve, without knowing its widgets.
class RecordEditView {
public:
    virtual ~RecordEditView() = default;
    // Brings the window's buttons, grids and input panels in line with its dataset: editing
    // while the dataset is in insert or edit state, browsing otherwise.
    virtual void ToggleEditControls() = 0;
    // Puts the cursor into the box bound to `field`.
    virtual void FocusField(const QString& field) = 0;
    // Lets the operator type into the box of `field`, or not.
    virtual void SetFieldEnabled(const QString& field, bool enabled) {
        Q_UNUSED(field);
        Q_UNUSED(enabled);
    }
};
