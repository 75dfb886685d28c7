/*
 * Shows a pop-up list under a line edit while the user types, refilling it from m_entries through
 * the optional filter on each edit. Clicking or activating an entry, or pressing Enter, copies it
 * into the edit and emits chosen. The event filter catches keys typed in the edit, so the arrows
 * move the selection while focus stays in the edit. The list hides on Escape, or when focus goes
 * to any widget other than the edit or the list.
 */
#include "services/ui/TypeAheadList.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

TypeAheadList::TypeAheadList(QLineEdit* box, Filter filter)
    : QListWidget(box->window()), m_box(box), m_filter(std::move(filter)) {
    setObjectName(QStringLiteral("typeAhead"));
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    hide();
    connect(box, &QLineEdit::textEdited, this, &TypeAheadList::showFor);
    connect(this, &QListWidget::itemClicked, this, &TypeAheadList::choose);
    connect(this, &QListWidget::itemActivated, this, &TypeAheadList::choose);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != m_box && now != this)
            hide();
    });
    box->installEventFilter(this);
}

void TypeAheadList::showFor(const QString& typed) {
    clear();
    addItems(m_filter ? m_filter(m_entries, typed) : m_entries);
    place();
    show();
    raise();
}

void TypeAheadList::place() {
    if (!m_box)
        return;
    QWidget* top = parentWidget();
    const QPoint at = m_box->mapTo(top, QPoint(0, m_box->height()));
    // The height fits the space below the edit, kept between 40 and 200 pixels; the width is at
    // least 160.
    const int height = qMin(200, qMax(40, top->height() - at.y() - 4));
    setGeometry(at.x(), at.y(), qMax(m_box->width(), 160), height);
}

void TypeAheadList::choose(QListWidgetItem* item) {
    auto* box = qobject_cast<QLineEdit*>(m_box.data());
    if (!item || !box)
        return;
    const QString text = item->text();
    box->setText(text);
    hide();
    box->setFocus(Qt::OtherFocusReason);
    emit chosen(text);
}

bool TypeAheadList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_box && event->type() == QEvent::KeyPress && isVisible()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            hide();
            return true;
        }
        if (key == Qt::Key_Down && count() > 0) {
            // Pressing Down with no current row (-1) selects the first entry.
            setCurrentRow(qMin(currentRow() + 1, count() - 1));
            return true;
        }
        if (key == Qt::Key_Up && count() > 0) {
            setCurrentRow(qMax(currentRow() - 1, 0));
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && currentItem()) {
            choose(currentItem());
            return true;
        }
    }
    return QListWidget::eventFilter(watched, event);
}
