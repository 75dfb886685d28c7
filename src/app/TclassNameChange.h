#pragma once

#include <QList>
#include <QString>

// Turns the name of a main-window action into its form kind and status caption. The table is
// fixed; the caption is the registry's own text and may differ from the action's caption.
class TclassNameChange {
public:
    struct Row {
        const char* name;
        int formKind;
        const char* caption; // UTF-8, may be empty
        bool hasAction;      // whether the main window has an action of this name
    };

    // The one registry of the process, created on first use.
    static TclassNameChange& instance();

    // Exact, case-sensitive look-ups; 0 and the empty text for names not in the table.
    int FormKind(const QString& actionName) const;
    QString Caption(const QString& actionName) const;

    static QList<Row> rows();

private:
    TclassNameChange() = default;
    const Row* find(const QString& actionName) const;
};
