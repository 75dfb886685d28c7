#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QTableView;
class QTableWidget;

// A read-only grid for the report windows: optional bands captioned above groups of columns,
// the grid, and a footer line under it whose cells follow the grid's columns.
class ReportGrid : public QWidget {
    Q_OBJECT
public:
    struct Band {
        QString caption;
        int first = 0; // model columns, both included
        int last = 0;
    };

    explicit ReportGrid(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model);
    void setBands(const QList<Band>& bands);
    QList<Band> bands() const { return m_bands; }
    // Text of the footer cell of each column, asked again whenever the rows change.
    void setFooter(std::function<QString(int column)> text);
    QString footerText(int column) const;

    QTableView* view() const { return m_view; }

private:
    void refreshFooter();
    void syncWidths();

    QTableView* m_view = nullptr;
    QWidget* m_bandBar = nullptr;
    QTableWidget* m_footer = nullptr;
    QList<Band> m_bands;
    std::function<QString(int)> m_footerText;
};
