#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QMarginsF>
#include <QPageSize>
#include <QRectF>
#include <QString>

// A report template: the page, the bands and the objects placed on them, as read from a
// template file. Positions and sizes are millimetres; font sizes are points.

struct ReportFont {
    QString family;
    qreal size = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// A piece of a memo's text: literal text, a column of the current row, a page variable or
// a column total. `format` is the display pattern written after '|'.
struct ReportTextPart {
    enum Kind { Literal, Field, Page, Pages, Row, Count, Sum, Date, Time };
    Kind kind = Literal;
    QString text; // literal text, or the column of Field and Sum
    QString format;
};

enum ReportBorder {
    BorderLeft = 1,
    BorderTop = 2,
    BorderRight = 4,
    BorderBottom = 8,
    BorderAll = 15
};

struct ReportObject {
    enum Kind { Memo, Line, Frame };
    Kind kind = Memo;
    QString name; // for memos whose whole text the program sets
    QRectF rect;  // memo and frame, relative to the band
    QLineF line;  // line, relative to the band
    QString text; // the memo text as written, with its [fields]
    QList<ReportTextPart> parts;
    ReportFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = true;
    bool stretch = false; // the memo grows downwards to show all of its text
    int borders = 0;      // ReportBorder flags
    qreal penWidth = 0.2; // lines, frames and borders, in mm
    QColor color = Qt::black;
    QColor fill; // invalid: not filled
    int sourceLine = 0;
    bool namedTextSet = false; // the program replaced the text; it is shown as given
};

struct ReportBand {
    enum Kind { Title, PageHeader, Master, Summary, PageFooter };
    Kind kind = Master;
    qreal height = 0;
    bool newPage = false; // master: every row after the first starts a new page
    QList<ReportObject> objects;
};

struct ReportPageSetup {
    QPageSize::PageSizeId sizeId = QPageSize::A4;
    QSizeF customSize; // mm, portrait; used when sizeId is Custom
    bool landscape = false;
    QMarginsF margins{10, 10, 10, 10};
    // Paper size in mm as it lies, width first.
    QSizeF paperSize() const;
    QPageSize pageSize() const;
};

class ReportTemplate {
public:
    static constexpr int CurrentVersion = 1;

    int version = CurrentVersion;
    QString title;
    QString fileName; // as loaded, for messages
    ReportPageSetup page;
    ReportFont font;
    QList<ReportBand> bands; // at most one of each kind

    const ReportBand* band(ReportBand::Kind kind) const;
    // The memo of that name, matched without regard to case, or nullptr.
    ReportObject* findMemo(const QString& name);
    const ReportObject* findMemo(const QString& name) const;
    // Every column that a [field] or a total refers to, in first use order.
    QStringList fieldNames() const;

    // Reads a template file. On failure `error` is a message for the operator that names
    // the file and says what is wrong.
    static bool load(const QString& path, ReportTemplate* result, QString* error);
    // Reads template text; `error` gets the fault without the file name.
    static bool parse(const QByteArray& xml, ReportTemplate* result, QString* error);
    // Splits a memo text into its parts; false with `error` for a bad field.
    static bool parseText(const QString& text, QList<ReportTextPart>* parts, QString* error);
};
