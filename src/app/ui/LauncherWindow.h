#pragma once

#include <QDialog>

class QAbstractButton;
class QAction;
class QGridLayout;
class QPushButton;
class TfrmMain;

// A small window of large buttons, each running an action of the main window. A button
// follows its action: disabled, with the action's tool tip, while the action's window is not
// there.
class LauncherWindow : public QDialog {
    Q_OBJECT
public:
    explicit LauncherWindow(TfrmMain& main, const QString& caption);

    QPushButton* button(const QString& caption) const;

    // Makes `button` run `action` and follow its enabled state and tool tip.
    static void bindButton(QAbstractButton* button, QAction* action);

protected:
    QPushButton* addActionButton(const QString& caption, const QString& actionName);
    QPushButton* addButton(const QString& caption);
    QGridLayout* buttonGrid() const { return m_grid; }
    TfrmMain& main() const { return m_main; }

private:
    TfrmMain& m_main;
    QGridLayout* m_grid;
    int m_count = 0;
};
