/*
 * Window helpers for the data module: flipping the edit controls of a form, setting all actions of
 * a menu, and closing the work area's subwindows before the main window.
 */
#include "data/ui/DmWidgets.h"

#include "data/RuntimeSettings.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QGroupBox>
#include <QMdiArea>
#include <QMenu>
#include <QWidget>

namespace DmWidgets {

void ToggleEditControls(QWidget* form, bool byKind) {
    const int kind = RuntimeSettings::instance().formKind;
    const QList<QWidget*> widgets = form->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QAbstractItemView*>(w) &&
            !qobject_cast<QGroupBox*>(w))
            continue;
        if (byKind && w->property("tag").toInt() != kind)
            continue;
        // A flip, not a set: a second call restores the first state, and a control already out of
        // step stays so.
        w->setEnabled(!w->isEnabled());
    }
}

void EnableMenuItems(QMenu* menu, bool enabled) {
    for (QAction* a : menu->actions())
        a->setEnabled(enabled);
}

void CloseAllWindows(QWidget* mainWindow) {
    for (QMdiArea* area : mainWindow->findChildren<QMdiArea*>())
        area->closeAllSubWindows();
    mainWindow->close();
}

} // namespace DmWidgets
