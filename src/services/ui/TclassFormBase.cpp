/*
 * Shows a window modally and builds a tree from a dataset. ShowFormModal waits in QDialog::exec
 * for a dialog. For any other widget it waits in a local event loop, which ends on a program-made
 * hide (seen by ClosedWatcher) or on the form's destruction. It then saves the form's size and
 * deletes it. FillTree keeps a stack of level prefixes so that each record nests under its nearest
 * earlier ancestor.
 */
#include "services/ui/TclassFormBase.h"

#include "data/Dataset.h"
#include "services/ui/WindowSizes.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTreeWidget>

namespace {

// Ends a local event loop when the window it watches is closed (not when it is minimised).
class ClosedWatcher : public QObject {
public:
    ClosedWatcher(QWidget* window, QEventLoop* loop) : m_window(window), m_loop(loop) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Spontaneous hides come from the window system, for example on minimising. Only a hide
        // made by the program, as close() does, ends the loop.
        if (watched == m_window && event->type() == QEvent::Hide && !event->spontaneous())
            m_loop->quit();
        return false;
    }

private:
    QWidget* m_window;
    QEventLoop* m_loop;
};

} // namespace

namespace TclassFormBase {

int ShowFormModal(QWidget* form, const QString& caption) {
    if (!caption.isEmpty())
        form->setWindowTitle(caption);
    // Deleting on close is turned off because this function deletes the form itself, after reading
    // its size.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    // A plain widget made with a parent would otherwise be drawn inside it.
    if (!form->isWindow())
        form->setWindowFlag(Qt::Window);
    form->setWindowModality(Qt::ApplicationModal);
    WindowSizes::restore(form);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        form->move(area.center() - form->rect().center());
    }
    int result = 0;
    if (auto* dialog = qobject_cast<QDialog*>(form)) {
        result = dialog->exec();
    } else {
        // Waits here as exec() does for a dialog, so the caller goes on only once the window
        // is closed.
        QPointer<QWidget> guard(form);
        QEventLoop loop;
        ClosedWatcher watcher(form, &loop);
        QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
        form->show();
        // If show() left the form hidden, the wait would never end, so the loop is skipped.
        if (form->isVisible())
            loop.exec(QEventLoop::DialogExec);
        // A form destroyed while waiting must not be remembered or deleted again.
        if (!guard)
            return result;
    }
    WindowSizes::remember(form);
    delete form;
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
        // Example with topLength 2: levels "01", "0101", "010101", "0102" put the second under the
        // first and the third under the second. The fourth goes under the first once "010101" and
        // "0101" have been popped.
        if (!level.isEmpty() && level.size() > topLength) {
            while (!path.isEmpty() && !level.startsWith(path.last().first))
                path.removeLast();
            parent = path.isEmpty() ? nullptr : path.last().second;
        } else {
            path.clear();
        }
        auto* item =
            parent ? new QTreeWidgetItem(parent, {caption}) : new QTreeWidgetItem(tree, {caption});
        // The record index is stored so that a selected node leads back to its record.
        item->setData(0, Qt::UserRole, r);
        if (!level.isEmpty())
            path.append({level, item});
    }
}

} // namespace TclassFormBase
