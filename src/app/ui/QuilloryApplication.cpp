/*
 * Installs Qt's Chinese translations at start-up. A SqlError thrown from any event handler is
 * caught and its statement shown, so it does not end the program.
 */
#include "app/ui/QuilloryApplication.h"

#include "data/SqlError.h"
#include "services/Prompt.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QuilloryApplication::QuilloryApplication(int& argc, char** argv) : QApplication(argc, argv) {
    installQtTranslation(*this);
}

bool QuilloryApplication::installQtTranslation(QCoreApplication& app) {
    // The translator is parented to the application so it lives as long as the application does.
    // If loading fails, it is deleted at once and nothing is installed.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

bool QuilloryApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const SqlError& error) {
        // Already in the daily log; the operator sees the statement and carries on.
        showInfo(error.statement());
        // false tells Qt the event was not handled.
        return false;
    }
}
