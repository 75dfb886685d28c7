#pragma once

#include <QApplication>

// The application object. A failed statement raised inside an event handler is shown to the
// operator (its text is the statement) instead of ending the program.
class QuilloryApplication : public QApplication {
    Q_OBJECT
public:
    QuilloryApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Loads the Chinese translation of Qt's own texts (standard buttons, file and print
    // dialogs) from the system's Qt translations; false when it is not installed.
    static bool installQtTranslation(QCoreApplication& app);
};
