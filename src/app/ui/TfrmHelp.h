#pragma once

#include <QDialog>
#include <QStringList>

class QStackedWidget;
class QTextBrowser;

// The help window: one read-only note per page; the caller picks the page by its title.
class TfrmHelp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHelp(const QString& pageTitle = {}, QWidget* parent = nullptr);

    static QStringList pageTitles();

    // Shows the page of that title; false (and the page unchanged) for an unknown title.
    bool showPage(const QString& title);
    QString currentPageTitle() const;
    QTextBrowser* currentNote() const;

private:
    QStackedWidget* m_pages;
};
