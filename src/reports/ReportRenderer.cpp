/*
 * Paints PreparedReport pages with QPainter, converting millimetres to device units by a factor k
 * of dots per millimetre. paintPage() draws memos, lines and frames; renderPage() paints one page
 * into a white image at a given dpi and writePdf() paints every page into a PDF. textHeight()
 * measures text on a fixed 720 dpi image, so the heights the engine stretches to do not depend on
 * the screen, and makeFont() scales point sizes so text matches the millimetre scale on any
 * device.
 */
#include "reports/ReportRenderer.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace {

constexpr qreal kMmPerInch = 25.4;
constexpr qreal kTextPadding = 0.5; // mm between a memo's edge and its text

int textFlags(const PreparedItem& it) {
    // Alignment bits combined with either word wrap or single line, the same choice textHeight()
    // measures with.
    return int(it.align) | (it.wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
}

// A paint device only used to measure text at a fine resolution.
const QImage& measureDevice() {
    static const QImage image = [] {
        QImage i(8, 8, QImage::Format_ARGB32_Premultiplied);
        // 720 dots per inch as dots per metre, the unit QImage stores.
        const int dpm = qRound(720 / 0.0254);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return image;
}

QPen penFor(const QColor& color, qreal widthMm, qreal dotsPerMm) {
    QPen pen(color);
    // Width in device units with a floor of half a unit; flat caps end lines exactly at their end
    // points.
    pen.setWidthF(qMax<qreal>(widthMm * dotsPerMm, 0.5));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

QRectF scaled(const QRectF& r, qreal k) {
    return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
}

void paintMemo(QPainter* p, const PreparedItem& it, qreal k) {
    const QRectF box = scaled(it.rect, k);
    if (it.fill.isValid())
        p->fillRect(box, it.fill);
    if (!it.text.isEmpty()) {
        p->save();
        // The clip lies 0.2 mm outside the box, so overlong text is cut at the memo's edge.
        p->setClipRect(box.adjusted(-0.2 * k, -0.2 * k, 0.2 * k, 0.2 * k));
        p->setFont(ReportRenderer::makeFont(it.font, p->device(), k));
        p->setPen(it.color);
        // Text is inset 0.5 mm left and right only.
        p->drawText(box.adjusted(kTextPadding * k, 0, -kTextPadding * k, 0), textFlags(it),
                    it.text);
        p->restore();
    }
    // Borders are drawn after the text, in the text colour, so they sit on top.
    if (it.borders) {
        p->setPen(penFor(it.color, it.penWidth, k));
        if (it.borders & BorderLeft)
            p->drawLine(box.topLeft(), box.bottomLeft());
        if (it.borders & BorderTop)
            p->drawLine(box.topLeft(), box.topRight());
        if (it.borders & BorderRight)
            p->drawLine(box.topRight(), box.bottomRight());
        if (it.borders & BorderBottom)
            p->drawLine(box.bottomLeft(), box.bottomRight());
    }
}

} // namespace

namespace ReportRenderer {

QPageLayout pageLayout(const PreparedReport& report) {
    // Zero margins, since prepared items are already placed from the paper's top-left corner.
    return QPageLayout(report.page.pageSize(),
                       report.page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QFont makeFont(const ReportFont& f, const QPaintDevice* device, qreal dotsPerMm) {
    QFont font(f.family);
    // Point sizes are turned into pixels at the device's own resolution; scale them so
    // that the text matches the millimetres the rest of the page is drawn in.
    const qreal deviceDpi = device ? device->logicalDpiY() : 72.0;
    // E.g. 10 pt painted with k for 300 dpi on a device reporting 96 dpi becomes 10*300/96 = 31.25
    // pt, which shows as 10 pt on the 300 dpi millimetre scale.
    font.setPointSizeF(f.size * dotsPerMm * kMmPerInch / deviceDpi);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

qreal textHeight(const QString& text, const ReportFont& f, qreal widthMm, bool wrap) {
    // Empty text measures 0, so a stretching memo keeps its designed height.
    if (text.isEmpty())
        return 0;
    const QImage& device = measureDevice();
    const qreal k = device.logicalDpiY() / kMmPerInch;
    const QFontMetricsF metrics(makeFont(f, &device, k), &device);
    // Height is left open (1e7) and width is at least 1 mm; the result is turned back into mm and
    // 0.5 mm is added.
    const QRectF r = metrics.boundingRect(QRectF(0, 0, qMax<qreal>(widthMm, 1) * k, 1e7),
                                          wrap ? Qt::TextWordWrap : Qt::TextSingleLine, text);
    return r.height() / k + 0.5;
}

void paintPage(QPainter* p, const PreparedReport& report, int index, qreal k) {
    if (index < 0 || index >= report.pages.size())
        return;
    // Saved and restored so render hints and pens do not reach the caller's painter.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    for (const PreparedItem& it : report.pages.at(index).items) {
        switch (it.kind) {
        case ReportObject::Memo:
            paintMemo(p, it, k);
            break;
        case ReportObject::Line:
            p->setPen(penFor(it.color, it.penWidth, k));
            p->drawLine(QLineF(it.line.p1() * k, it.line.p2() * k));
            break;
        case ReportObject::Frame: {
            const QRectF box = scaled(it.rect, k);
            if (it.fill.isValid())
                p->fillRect(box, it.fill);
            p->setPen(penFor(it.color, it.penWidth, k));
            p->setBrush(Qt::NoBrush);
            p->drawRect(box);
            break;
        }
        }
    }
    p->restore();
}

QImage renderPage(const PreparedReport& report, int index, qreal dpi) {
    const QSizeF paper = report.page.paperSize();
    const qreal k = dpi / kMmPerInch;
    // Paper size times k, rounded up: a 210 mm width at 96 dpi is 793.7 and becomes 794 pixels.
    QImage image(qCeil(paper.width() * k), qCeil(paper.height() * k), QImage::Format_RGB32);
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter p(&image);
    paintPage(&p, report, index, k);
    return image;
}

bool writePdf(const PreparedReport& report, const QString& path, QString* error) {
    QPdfWriter writer(path);
    // At 600 dpi k is 600/25.4, about 23.6 dots per mm.
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Quillory"));
    writer.setTitle(report.title.isEmpty() ? report.name : report.title);
    writer.setPageLayout(pageLayout(report));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("无法写入文件：%1").arg(path);
        return false;
    }
    const qreal k = writer.resolution() / kMmPerInch;
    for (int i = 0; i < report.pageCount(); ++i) {
        // A new page only between pages, as the writer opens with the first one.
        if (i > 0)
            writer.newPage();
        paintPage(&painter, report, i, k);
    }
    painter.end();
    // Success is judged by the file existing with a nonzero size after painting.
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0) {
        if (error)
            *error = QStringLiteral("无法写入文件：%1").arg(path);
        return false;
    }
    return true;
}

} // namespace ReportRenderer
