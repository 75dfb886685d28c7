#pragma once

#include <QListWidget>
#include <QPointer>
#include <QStringList>

#include <functional>

class QLineEdit;

// The list that drops down under a search box while the operator types: the entries the
// filter keeps for the typed text, one per line. Clicking a line copies it into the box and
// hides the list; Escape or leaving the box hides it too.
class TypeAheadList : public QListWidget {
    Q_OBJECT
public:
    using Filter = std::function<QStringList(const QStringList& entries, const QString& typed)>;

    TypeAheadList(QLineEdit* box, Filter filter);

    void setEntries(const QStringList& entries) { m_entries = entries; }
    const QStringList& entries() const { return m_entries; }
    // Filters for the box's text and shows the list under the box.
    void showFor(const QString& typed);

signals:
    // A line was copied into the box.
    void chosen(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(QListWidgetItem* item);
    void place();

    // Held as a plain widget: events reach the filter while the box is being destroyed, when
    // it is no longer a line edit.
    QPointer<QWidget> m_box;
    Filter m_filter;
    QStringList m_entries;
};
