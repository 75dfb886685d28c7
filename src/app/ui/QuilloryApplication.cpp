#include "app/ui/QuilloryApplication.h"

#include "data/SqlError.h"
#include "services/Prompt.h"

QuilloryApplication::QuilloryApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QuilloryApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const SqlError& error) {
        // Already in the daily log; the operator sees the statement and carries on.
        showInfo(error.statement());
        return false;
    }
}
