/*
 * Builds a dialog of large buttons in a two-column grid. addButton places and styles each button.
 * addActionButton also passes the button to bindButton, which keeps its enabled state and tool tip
 * in step with the named main-window action.
 */
#include "app/ui/LauncherWindow.h"

#include "app/ui/TfrmMain.h"
#include "app/ui/WindowRegistry.h"

#include <QAction>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

LauncherWindow::LauncherWindow(TfrmMain& main, const QString& caption)
    : QDialog(&main), m_main(main) {
    setWindowTitle(caption);
    m_grid = new QGridLayout;
    m_grid->setSpacing(12);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addLayout(m_grid);
}

QPushButton* LauncherWindow::addButton(const QString& caption) {
    auto* b = new QPushButton(caption);
    // The caption is also the object name that button() searches for.
    b->setObjectName(caption);
    b->setMinimumSize(150, 64);
    QFont f = b->font();
    f.setPointSizeF(f.pointSizeF() * 1.25);
    f.setBold(true);
    b->setFont(f);
    b->setAutoDefault(false);
    // Buttons fill row by row, two per row: the third button (count 2) goes to row 1, column 0.
    m_grid->addWidget(b, m_count / 2, m_count % 2);
    ++m_count;
    return b;
}

QPushButton* LauncherWindow::addActionButton(const QString& caption, const QString& actionName) {
    QPushButton* b = addButton(caption);
    bindButton(b, m_main.action(actionName));
    return b;
}

QPushButton* LauncherWindow::button(const QString& caption) const {
    return findChild<QPushButton*>(caption);
}

void LauncherWindow::bindButton(QAbstractButton* button, QAction* action) {
    // With no action of that name, the button stays disabled and shows the registry's unavailable
    // text.
    if (!action) {
        button->setEnabled(false);
        button->setToolTip(WindowRegistry::unavailableText());
        return;
    }
    auto follow = [button, action] {
        button->setEnabled(action->isEnabled());
        button->setToolTip(action->toolTip());
    };
    follow();
    connect(action, &QAction::changed, button, follow);
    connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
}
