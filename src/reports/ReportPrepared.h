#pragma once

#include "reports/ReportTemplate.h"

#include <QList>
#include <QString>

// One object on a prepared page, with its final text and its place on the paper (mm from
// the paper's top-left corner).
struct PreparedItem {
    ReportObject::Kind kind = ReportObject::Memo;
    QRectF rect;
    QLineF line;
    QString text;
    ReportFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = true;
    int borders = 0;
    qreal penWidth = 0.2;
    QColor color = Qt::black;
    QColor fill;
};

struct PreparedPage {
    QList<PreparedItem> items;
};

// A report laid out into pages, ready to be painted, printed or exported.
struct PreparedReport {
    QString name;  // template file name without folder
    QString title; // the template's title
    ReportPageSetup page;
    QList<PreparedPage> pages;

    int pageCount() const { return int(pages.size()); }
    bool isEmpty() const { return pages.isEmpty(); }
    // Plain-text listing of every page and object, for comparisons and for reading.
    QString toText() const;
};
