#include "app/ui/QuilloryApplication.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/WindowRegistry.h"
#include "data/TDM.h"
#include "services/AppPaths.h"
#include "services/Prompt.h"
#include "services/ui/MessageBoxPrompt.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--version") == 0) {
            std::printf("quillory %s\n", QUILLORY_VERSION);
            return 0;
        }
    }

    QuilloryApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillory"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLORY_VERSION));
    MessageBoxPrompt prompt;
    Prompt::install(&prompt);

    AppPaths::setHome(
        AppPaths::resolveHome(QApplication::arguments(), QApplication::applicationDirPath()));
    QString error;
    if (!AppPaths::prepareHome(&error)) {
        // A read-only folder that lacks its sub-folders cannot be prepared: say why.
        const QString readOnly = AppPaths::readOnlyWarning();
        showInfo(readOnly.isEmpty() ? error : readOnly);
        return 1;
    }
    // Said once at start, before any write fails.
    if (const QString readOnly = AppPaths::readOnlyWarning(); !readOnly.isEmpty())
        showInfo(readOnly);

    // The data module reads the settings; the database opens at login.
    TDM dm;
    WindowRegistry::registerProgramWindows();

    TfrmMain mainWindow;
    QObject::connect(&mainWindow, &TfrmMain::sessionEnded, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // The login dialog opens once the window is on screen.
    mainWindow.showMaximized();
    return app.exec();
}
