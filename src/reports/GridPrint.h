#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A printed list of a grid's rows: the title, the column captions at the top of every page, one
// line per row, and the totals of the money columns at the end. Produces the template text the
// report engine reads; the columns share the page width by their weights.
namespace GridPrint {

struct Column {
    QString caption;
    QString field;
    qreal weight = 1; // share of the page width
    bool money = false;
};

QByteArray templateXml(const QString& title, const QList<Column>& columns, bool landscape = true);

} // namespace GridPrint
