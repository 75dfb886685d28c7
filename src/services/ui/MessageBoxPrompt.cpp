/*
 * Implements Prompt with modal QMessageBox dialogs over the active window. One helper builds each
 * box: it sets the caption, buttons and default button, and widens the box before running it. Each
 * question defaults to its declining button, so pressing Enter answers No or Cancel.
 */
#include "services/ui/MessageBoxPrompt.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

// A short text would make the box so narrow that its title shows cut ("提…息").
constexpr int kMinimumWidth = 300;

int ask(QMessageBox::Icon icon, const QString& caption, const QString& text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton byDefault) {
    QMessageBox box(icon, caption, text, buttons, QApplication::activeWindow());
    box.setDefaultButton(byDefault);
    MessageBoxPrompt::widen(box);
    return box.exec();
}

} // namespace

void MessageBoxPrompt::widen(QMessageBox& box) {
    // The spacer fills a new bottom row across every column, which makes the box at least
    // kMinimumWidth wide. A layout that is not a grid is left as it is.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(kMinimumWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

void MessageBoxPrompt::information(const QString& text) {
    ask(QMessageBox::Information, caption(), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool MessageBoxPrompt::yesNo(const QString& text) {
    return ask(QMessageBox::Question, caption(), text, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::No) == QMessageBox::Yes;
}

bool MessageBoxPrompt::okCancel(const QString& text) {
    return ask(QMessageBox::Question, caption(), text, QMessageBox::Ok | QMessageBox::Cancel,
               QMessageBox::Cancel) == QMessageBox::Ok;
}
