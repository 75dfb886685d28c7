#include "services/ui/MessageBoxPrompt.h"

#include <QApplication>
#include <QMessageBox>

void MessageBoxPrompt::information(const QString& text) {
    QMessageBox::information(QApplication::activeWindow(), caption(), text);
}

bool MessageBoxPrompt::yesNo(const QString& text) {
    return QMessageBox::question(QApplication::activeWindow(), caption(), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

bool MessageBoxPrompt::okCancel(const QString& text) {
    return QMessageBox::question(QApplication::activeWindow(), caption(), text,
                                 QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
}
