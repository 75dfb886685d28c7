#include "services/ui/TclassFormBase.h"

#include "data/Dataset.h"
#include "services/ui/WindowSizes.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTreeWidget>

namespace TclassFormBase {

int ShowFormModal(QWidget* form, const QString& caption) {
    if (!caption.isEmpty())
        form->setWindowTitle(caption);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    WindowSizes::restore(form);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        form->move(area.center() - form->rect().center());
    }
    int result = 0;
    if (auto* dialog = qobject_cast<QDialog*>(form)) {
        result = dialog->exec();
        WindowSizes::remember(dialog);
    } else {
        form->setWindowModality(Qt::ApplicationModal);
        form->show();
    }
    if (qobject_cast<QDialog*>(form))
        delete form;
    else
        form->setAttribute(Qt::WA_DeleteOnClose, true);
    return result;
}

void FillTree(QTreeWidget* tree, Dataset& ds, int topLength, const QString& captionField,
              const QString& levelField) {
    tree->clear();
    QList<QPair<QString, QTreeWidgetItem*>> path;
    for (int r = 0; r < ds.recordCount(); ++r) {
        const QString caption = ds.valueAt(r, ds.fieldIndex(captionField)).toString();
        const QString level =
            levelField.isEmpty() ? QString() : ds.valueAt(r, ds.fieldIndex(levelField)).toString();
        QTreeWidgetItem* parent = nullptr;
        if (!level.isEmpty() && level.size() > topLength) {
            while (!path.isEmpty() && !level.startsWith(path.last().first))
                path.removeLast();
            parent = path.isEmpty() ? nullptr : path.last().second;
        } else {
            path.clear();
        }
        auto* item =
            parent ? new QTreeWidgetItem(parent, {caption}) : new QTreeWidgetItem(tree, {caption});
        item->setData(0, Qt::UserRole, r);
        if (!level.isEmpty())
            path.append({level, item});
    }
}

} // namespace TclassFormBase
