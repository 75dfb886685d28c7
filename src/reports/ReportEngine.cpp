/*
 * Turns a loaded ReportTemplate plus a ReportData into a PreparedReport of pages of placed items,
 * and formats values for memos. prepare() first builds running-sum lists for every column named by
 * a sum part, then lays bands out in pass 1, measuring stretching memos with bandHeight() and
 * breaking pages when a band would reach the page footer. Pass 2 walks the recorded placements
 * with each page's row range and the final page count and calls emitBand(), which fills memo texts
 * through evaluate() and formatValue(). toText() lists a prepared report as plain lines in
 * millimetres.
 */
#include "reports/ReportEngine.h"
#include "services/Clock.h"

#include "reports/ReportRenderer.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

// Number formats have a digit pattern ("0", "0.00", "#,##0.00") with optional text
// around it, and up to three sections: positive;negative;zero. An empty section leaves
// the value blank; without a negative section a minus sign goes in front.
bool isNumberFormat(const QString& f) {
    // A '0' or '#' anywhere, surrounding text included, sends a format down the number path; the
    // date letters yyyy, MM, dd, HH, mm and ss contain neither.
    return f.contains(QLatin1Char('0')) || f.contains(QLatin1Char('#'));
}

QString formatNumber(double v, const QString& format) {
    // Matches the first run of placeholders and commas with an optional decimal part, or a bare
    // decimal part like ".00"; text before and after it is kept as written.
    static const QRegularExpression core(QStringLiteral("[#0,]+(\\.[#0]+)?|\\.[#0]+"));
    const QStringList sections = format.split(QLatin1Char(';'));
    QString section = sections.at(0);
    bool signInPattern = false;
    // Negative values take the second section, whose text is taken to carry the sign, and zero
    // takes the third; e.g. "0.00;(0.00)" prints -3 as "(3.00)".
    if (v < 0 && sections.size() >= 2) {
        section = sections.at(1);
        signInPattern = true;
    } else if (v == 0 && sections.size() >= 3) {
        section = sections.at(2);
    }
    const QRegularExpressionMatch m = core.match(section);
    if (!m.hasMatch())
        return section; // a section of plain text, often empty
    const QString pattern = m.captured(0);
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    // Decimals are the placeholders after the point: "#,##0.00" gives 2 and a scale of 100.
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
    // Example for the rounding below: 2.675 is stored just under 2.675, so times 100 it is
    // 267.4999…; the added 1e-7 lifts it past 267.5, it rounds to 268 and prints 2.68.
    const double scale = std::pow(10.0, decimals);
    // Half away from zero, as money is rounded by hand; the nudge absorbs binary error.
    double a = std::round(std::fabs(v) * scale + 1e-7) / scale;
    // The C locale keeps '.' as decimal point and ',' as group separator whatever the system
    // locale; grouping is on only when the pattern has a comma.
    QLocale locale = QLocale::c();
    locale.setNumberOptions(pattern.contains(QLatin1Char(','))
                                ? QLocale::NumberOptions()
                                : QLocale::NumberOptions(QLocale::OmitGroupSeparator));
    QString digits = locale.toString(a, 'f', decimals);
    // The minus goes in front only without a negative section and for a nonzero rounded value, so
    // -0.004 with "0.00" prints "0.00", not "-0.00".
    if (v < 0 && !signInPattern && a != 0)
        digits.prepend(QLatin1Char('-'));
    // Surrounding text replaces nothing: "Total 0.0 kg" with 3.25 gives scale 10, 32.5 rounds to
    // 33, and the result is "Total 3.3 kg".
    return section.left(m.capturedStart(0)) + digits + section.mid(m.capturedEnd(0));
}

QDateTime parseDateText(const QString& text) {
    const QString t = text.trimmed();
    // Date-time patterns are tried before date-only ones and the first that parses wins;
    // zero-padded and unpadded forms are both accepted, and a bare date becomes midnight.
    for (const char* pattern : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-M-d H:mm:ss",
                                "yyyy-MM-dd HH:mm", "yyyy-M-d H:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(pattern));
        if (dt.isValid())
            return dt;
    }
    for (const char* pattern : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(t, QLatin1String(pattern));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    return {};
}

QString plainNumber(double v) {
    // Whole numbers below 1e15 print without a point; others use six decimals with trailing zeros
    // and a bare point trimmed, e.g. 2.5 gives "2.500000" and then "2.5".
    if (v == double(qlonglong(v)) && std::fabs(v) < 1e15)
        return QString::number(qlonglong(v));
    QString s = QString::number(v, 'f', 6);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

bool toNumber(const QVariant& v, double* out) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        *out = v.toDouble();
        return true;
    case QMetaType::QString: {
        bool ok = false;
        *out = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

QString quoted(const QString& text) {
    QString t = text;
    // Backslashes are escaped first so the ones added for newlines and quotes are not doubled.
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    t.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    t.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Every coordinate in toText() is printed in millimetres with one decimal.
QString mm(qreal v) {
    return QString::number(v, 'f', 1);
}

} // namespace

// Where a band lands: page, top edge on the paper, height, and the row it shows.
struct ReportEngine::Placement {
    const ReportBand* band = nullptr;
    // page is a 0-based index into the page list of prepare(); y is in mm from the paper's top;
    // row is -1 for bands that show no row.
    int page = 0;
    qreal y = 0;
    qreal height = 0;
    int row = -1;
};

// What a band's fields are evaluated against.
struct ReportEngine::Context {
    int row = -1;     // current row, -1 for none
    int page = 1;     // 1-based
    int pages = 0;    // 0 while the page count is unknown
    // A range with aggLast below aggFirst is empty and yields a count and sum of 0.
    int aggFirst = 0; // rows that [@sum] and [@count] cover
    int aggLast = -1;
    const QHash<QString, QList<double>>* prefix = nullptr; // running sums by column
};

void ReportEngine::clear() {
    // m_printTime is not reset, so a time set before loading still applies.
    m_template = ReportTemplate();
    m_loaded = false;
    m_error.clear();
    m_data = nullptr;
    m_prepared = PreparedReport();
}

bool ReportEngine::loadFromFile(const QString& path) {
    clear();
    m_loaded = ReportTemplate::load(path, &m_template, &m_error);
    return m_loaded;
}

bool ReportEngine::loadFromData(const QByteArray& xml, const QString& fileName) {
    clear();
    QString detail;
    m_loaded = ReportTemplate::parse(xml, &m_template, &detail);
    if (!m_loaded)
        m_error = QStringLiteral("报表模板格式错误：%1\n%2").arg(fileName, detail);
    // The file name is stored even when parsing fails; the error text carries it and the parser's
    // detail.
    m_template.fileName = fileName;
    return m_loaded;
}

bool ReportEngine::setText(const QString& objectName, const QString& text) {
    ReportObject* o = m_template.findMemo(objectName);
    if (!o)
        return false;
    o->text = text;
    // From now on evaluate() returns this text as it is and ignores the memo's parts, fields and
    // totals included.
    o->namedTextSet = true;
    return true;
}

QStringList ReportEngine::missingColumns() const {
    QStringList missing;
    for (const QString& name : m_template.fieldNames()) {
        // With no data bound every field name the template uses counts as missing.
        if (!m_data || !m_data->hasColumn(name))
            missing << name;
    }
    return missing;
}

QString ReportEngine::formatValue(const QVariant& value, const QString& format) {
    // Null and invalid values always print empty, whatever the format.
    if (!value.isValid() || value.isNull())
        return {};
    if (format.isEmpty()) {
        switch (value.typeId()) {
        case QMetaType::Bool:
            // Bools print as one of two fixed words.
            return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
        case QMetaType::Double:
        case QMetaType::Float:
            return plainNumber(value.toDouble());
        case QMetaType::QDate:
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        // A QDateTime at exactly midnight prints as a date only; integers and strings fall through
        // to toString().
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                            : dt.toString(QStringLiteral("yyyy-MM-dd H:mm:ss"));
        }
        default:
            return value.toString();
        }
    }
    if (isNumberFormat(format)) {
        double v = 0;
        // A value that cannot be read as a number prints with toString(), so a text column with a
        // number format still shows.
        if (!toNumber(value, &v))
            return value.toString();
        return formatNumber(v, format);
    }
    // Any other format is a date pattern: a QDate becomes midnight, text goes through
    // parseDateText(), and what is no date prints as plain text.
    QDateTime dt;
    if (value.typeId() == QMetaType::QDate)
        dt = QDateTime(value.toDate(), QTime(0, 0));
    else if (value.typeId() == QMetaType::QDateTime)
        dt = value.toDateTime();
    else
        dt = parseDateText(value.toString());
    if (!dt.isValid())
        return value.toString();
    return dt.toString(format);
}

QString ReportEngine::evaluate(const ReportObject& o, const Context& c) const {
    if (o.namedTextSet)
        return o.text;
    QString out;
    for (const ReportTextPart& p : o.parts) {
        switch (p.kind) {
        case ReportTextPart::Literal:
            out += p.text;
            break;
        case ReportTextPart::Field:
            // Without data or without a current row (row -1) a field prints empty.
            out += formatValue(m_data && c.row >= 0 ? m_data->value(c.row, p.text) : QVariant(),
                               p.format);
            break;
        case ReportTextPart::Page:
            out += formatValue(c.page, p.format);
            break;
        case ReportTextPart::Pages:
            // In pass 1 pages is still 0, so heights are measured with 0 in place of the page
            // count.
            out += formatValue(c.pages, p.format);
            break;
        case ReportTextPart::Row:
            // Row numbers are 1-based; a band with no row prints nothing.
            out += c.row >= 0 ? formatValue(c.row + 1, p.format) : QString();
            break;
        case ReportTextPart::Count:
            // E.g. aggFirst 3 and aggLast 7 count 5 rows.
            out += formatValue(qMax(0, c.aggLast - c.aggFirst + 1), p.format);
            break;
        case ReportTextPart::Sum: {
            double sum = 0;
            // Keys are lowercased as in prepare(). With running sums s the total of rows a..b is
            // s[b+1]-s[a]: values 5,1,2,3 give s = 0,5,6,8,11, and rows 1..3 sum to 11-5 = 6.
            const auto it = c.prefix->constFind(p.text.toLower());
            if (it != c.prefix->constEnd() && c.aggLast >= c.aggFirst)
                sum = it->at(c.aggLast + 1) - it->at(c.aggFirst);
            out += formatValue(sum, p.format);
            break;
        }
        case ReportTextPart::Date:
            // Without a format the date prints as yyyy-MM-dd through formatValue().
            out += formatValue(m_printTime.date(), p.format);
            break;
        case ReportTextPart::Time:
            // With a format the whole date-time is passed, so the format may mix date and time
            // letters.
            out += p.format.isEmpty() ? m_printTime.time().toString(QStringLiteral("H:mm:ss"))
                                      : formatValue(m_printTime, p.format);
            break;
        }
    }
    return out;
}

qreal ReportEngine::bandHeight(const ReportBand& band, const Context& c) const {
    qreal h = band.height;
    for (const ReportObject& o : band.objects) {
        if (o.kind != ReportObject::Memo || !o.stretch)
            continue;
        // The width is reduced by 1 mm here and in emitBand(), so measured and emitted heights
        // agree; the band grows to the memo's top offset plus the larger of its height and its
        // text.
        const qreal need =
            ReportRenderer::textHeight(evaluate(o, c), o.font, o.rect.width() - 1.0, o.wrap);
        h = qMax(h, o.rect.y() + qMax(o.rect.height(), need));
    }
    return h;
}

void ReportEngine::emitBand(const ReportBand& band, const Placement& p, const Context& c,
                            PreparedPage* page) const {
    // Band objects are placed relative to the band: x from the left margin, y from the band's top
    // on the paper.
    const QPointF origin(m_template.page.margins.left(), p.y);
    for (const ReportObject& o : band.objects) {
        PreparedItem item;
        item.kind = o.kind;
        item.penWidth = o.penWidth;
        item.color = o.color;
        item.fill = o.fill;
        switch (o.kind) {
        case ReportObject::Line:
            item.line = o.line.translated(origin);
            break;
        case ReportObject::Frame:
            item.rect = o.rect.translated(origin);
            break;
        case ReportObject::Memo: {
            item.text = evaluate(o, c);
            item.rect = o.rect.translated(origin);
            // A stretching memo grows to fit its text but never shrinks below its designed height.
            if (o.stretch) {
                const qreal need =
                    ReportRenderer::textHeight(item.text, o.font, o.rect.width() - 1.0, o.wrap);
                item.rect.setHeight(qMax(o.rect.height(), need));
            }
            item.font = o.font;
            item.align = o.align;
            item.wrap = o.wrap;
            item.borders = o.borders;
            break;
        }
        }
        // Every object is emitted, empty memos included; toText() and painting decide what shows.
        page->items << item;
    }
}

bool ReportEngine::prepare() {
    // The earlier result is dropped first, so a failed prepare leaves prepared() empty.
    m_prepared = PreparedReport();
    if (!m_loaded) {
        // Keeps a load error if there is one, otherwise sets a fixed message.
        if (m_error.isEmpty())
            m_error = QStringLiteral("没有载入报表模板");
        return false;
    }
    // The time is fixed on the first prepare and reused by later ones unless setPrintTime()
    // changes it, so all date and time parts of one report agree.
    if (!m_printTime.isValid())
        m_printTime = Clock::now();
    const int rows = m_data ? m_data->rowCount() : 0;

    // Running sums of every column that a total refers to.
    QHash<QString, QList<double>> prefix;
    // One list per distinct lowercased column, rows+1 entries long with entry 0 at 0; values that
    // are not numbers add 0.
    for (const ReportBand& b : std::as_const(m_template.bands)) {
        for (const ReportObject& o : b.objects) {
            for (const ReportTextPart& p : o.parts) {
                const QString key = p.text.toLower();
                if (p.kind != ReportTextPart::Sum || prefix.contains(key))
                    continue;
                QList<double> sums(rows + 1, 0.0);
                // m_data is only read when rows > 0, which requires bound data.
                for (int r = 0; r < rows; ++r) {
                    double v = 0;
                    if (!toNumber(m_data->value(r, p.text), &v))
                        v = 0;
                    sums[r + 1] = sums[r] + v;
                }
                prefix.insert(key, sums);
            }
        }
    }

    const ReportBand* title = m_template.band(ReportBand::Title);
    const ReportBand* header = m_template.band(ReportBand::PageHeader);
    const ReportBand* master = m_template.band(ReportBand::Master);
    const ReportBand* summary = m_template.band(ReportBand::Summary);
    const ReportBand* footer = m_template.band(ReportBand::PageFooter);
    const QSizeF paper = m_template.page.paperSize();
    const qreal top = m_template.page.margins.top();
    // Bodies must end above footerTop, which keeps the footer's designed height free above the
    // bottom margin; the footer is placed at that height and not stretched.
    const qreal footerTop =
        paper.height() - m_template.page.margins.bottom() - (footer ? footer->height : 0);

    // Pass 1: which band goes where, and the rows of every page.
    QList<Placement> placements;
    QList<QPair<int, int>> pageRows; // first and last row of each page, -1 when none
    qreal y = top;
    bool pageHasBody = false;
    // Pass-1 context: page is the number of pages started so far, which is the current page
    // 1-based, and pages stays 0.
    auto context = [&](int row, int first, int last) {
        Context c;
        c.row = row;
        c.page = int(pageRows.size());
        c.aggFirst = first;
        c.aggLast = last;
        c.prefix = &prefix;
        return c;
    };
    // Records the band at the current y on the current page and moves y down by its height.
    auto place = [&](const ReportBand* band, qreal height, int row) {
        placements << Placement{band, int(pageRows.size()) - 1, y, height, row};
        y += height;
    };
    auto startPage = [&] {
        pageRows << qMakePair(-1, -1);
        y = top;
        pageHasBody = false;
        // The title goes on page 1 only and counts as body, so a first row that does not fit after
        // it moves to page 2; it is measured with every row aggregated and row 0 current.
        if (pageRows.size() == 1 && title) {
            place(title, bandHeight(*title, context(rows > 0 ? 0 : -1, 0, rows - 1)), 0);
            pageHasBody = true;
        }
        // The page header goes on every page at its designed height.
        if (header)
            place(header, header->height, -1);
    };
    auto finishPage = [&] {
        if (footer) {
            // The footer is pinned to footerTop wherever the body ended.
            y = footerTop;
            place(footer, footer->height, -1);
        }
    };

    startPage();
    if (master) {
        for (int r = 0; r < rows; ++r) {
            const qreal h = bandHeight(*master, context(r, 0, r));
            // newPage forces a break before every row but the first, so each row gets its own
            // page.
            const bool forced = master->newPage && r > 0;
            // Breaks only when the page already has body, so a band taller than an empty page is
            // placed anyway instead of starting page after page; the 1e-6 tolerance keeps a band
            // that fits exactly.
            if (forced || (pageHasBody && y + h > footerTop + 1e-6)) {
                finishPage();
                startPage();
            }
            place(master, h, r);
            pageHasBody = true;
            // First and last row of the current page, read back in pass 2 for page totals and the
            // rows of header and footer.
            auto& range = pageRows.last();
            if (range.first < 0)
                range.first = r;
            range.second = r;
        }
    }
    if (summary) {
        // The summary covers all rows with the last one current; without rows both are -1.
        const qreal h = bandHeight(*summary, context(rows - 1, 0, rows - 1));
        if (pageHasBody && y + h > footerTop + 1e-6) {
            finishPage();
            startPage();
        }
        place(summary, h, rows - 1);
    }
    // The last page always gets its footer; at least one page exists because startPage() ran
    // before any band.
    finishPage();

    // Pass 2: the texts, now that the page count and each page's rows are known.
    const int pageCount = int(pageRows.size());
    m_prepared.name = m_template.fileName;
    m_prepared.title = m_template.title;
    m_prepared.page = m_template.page;
    m_prepared.pages.resize(pageCount);
    // Band positions from pass 1 are kept; only texts are filled again, now with the final page
    // count.
    for (const Placement& p : std::as_const(placements)) {
        Context c;
        c.page = p.page + 1;
        c.pages = pageCount;
        c.prefix = &prefix;
        const auto range = pageRows.at(p.page);
        switch (p.band->kind) {
        case ReportBand::Title:
        case ReportBand::Summary:
            // Title and summary total every row; with no rows their row becomes -1.
            c.row = rows > 0 ? p.row : -1;
            c.aggFirst = 0;
            c.aggLast = rows - 1;
            break;
        case ReportBand::Master:
            c.row = p.row;
            c.aggFirst = 0;
            // Master totals run from the first row to the current one, giving running totals.
            c.aggLast = p.row;
            break;
        case ReportBand::PageHeader:
        case ReportBand::PageFooter: {
            // A page without rows (title or summary only) shows the row before it.
            int last = range.second;
            // Walks back until a page with rows is found, e.g. a summary-only page after rows 0..9
            // shows row 9; with none the row stays -1. Page totals cover only this page's rows,
            // and an empty page gives the range 0..-1.
            for (int i = p.page; last < 0 && i >= 0; --i)
                last = pageRows.at(i).second;
            c.row = p.band->kind == ReportBand::PageHeader && range.first >= 0 ? range.first : last;
            c.aggFirst = range.first;
            c.aggLast = range.first < 0 ? -1 : range.second;
            if (range.first < 0)
                c.aggFirst = 0;
            break;
        }
        }
        emitBand(*p.band, p, c, &m_prepared.pages[p.page]);
    }
    return true;
}

QString PreparedReport::toText() const {
    const QSizeF paper = page.paperSize();
    QString out;
    // The second arg() fills %6, since the first call fills %1 to %5.
    out += QStringLiteral("report %1 %2 %3 %4x%5 mm, %6 page(s)\n")
               .arg(name, quoted(title),
                    page.sizeId == QPageSize::Custom ? QStringLiteral("custom")
                                                     : QPageSize::name(page.sizeId),
                    mm(paper.width()), mm(paper.height()))
               .arg(pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        out += QStringLiteral("page %1\n").arg(i + 1);
        for (const PreparedItem& it : pages.at(i).items) {
            switch (it.kind) {
            case ReportObject::Line:
                out += QStringLiteral("  line  %1,%2 -> %3,%4\n")
                           .arg(mm(it.line.x1()), mm(it.line.y1()), mm(it.line.x2()),
                                mm(it.line.y2()));
                break;
            case ReportObject::Frame:
                out += QStringLiteral("  frame %1,%2 %3x%4\n")
                           .arg(mm(it.rect.x()), mm(it.rect.y()), mm(it.rect.width()),
                                mm(it.rect.height()));
                break;
            case ReportObject::Memo:
                if (it.text.isEmpty() && it.borders == 0)
                    break; // an empty memo shows nothing
                // The text is quoted with escapes so a multi-line memo stays on one listing line.
                out += QStringLiteral("  memo  %1,%2 %3x%4 %5\n")
                           .arg(mm(it.rect.x()), mm(it.rect.y()), mm(it.rect.width()),
                                mm(it.rect.height()), quoted(it.text));
                break;
            }
        }
    }
    return out;
}
