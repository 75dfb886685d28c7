#include "data/Connection.h"
#include "services/AppPaths.h"
#include "services/Prompt.h"
#include "services/ui/MessageBoxPrompt.h"

#include <QApplication>
#include <QMainWindow>
#include <cstdio>

int main(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--version") == 0) {
            std::printf("quillory %s\n", QUILLORY_VERSION);
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillory"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLORY_VERSION));
    MessageBoxPrompt prompt;
    Prompt::install(&prompt);

    AppPaths::setHome(AppPaths::resolveHome(QApplication::arguments(), QApplication::applicationDirPath()));
    QString error;
    if (!AppPaths::prepareHome(&error)) {
        showInfo(error);
        return 1;
    }
    Connection connection;
    if (!connection.open(AppPaths::path(AppFile::Database), &error)) {
        showInfo(error);
        return 1;
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quillory"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
