#pragma once

#include "reports/ReportPrepared.h"

#include <QFont>
#include <QImage>
#include <QPageLayout>

class QPainter;
class QPaintDevice;

// Paints prepared reports: on any painter (preview, printer) and to PDF files. Printing
// itself needs the print-support module and lives with the windows (reports/ui/ReportPrinting.h).
namespace ReportRenderer {

// The font of `f` for a painter on `device` that draws `dotsPerMm` device pixels per
// millimetre, so that text keeps its size in points at any zoom.
QFont makeFont(const ReportFont& f, const QPaintDevice* device, qreal dotsPerMm);

// Height in mm that `text` needs when wrapped in `widthMm` with font `f`.
qreal textHeight(const QString& text, const ReportFont& f, qreal widthMm, bool wrap);

// Paints page `index` with its paper's top-left corner at the painter's origin, at
// `dotsPerMm` device pixels per millimetre. Paints nothing for a page out of range.
void paintPage(QPainter* painter, const PreparedReport& report, int index, qreal dotsPerMm);

// The page on white paper at `dpi` dots per inch.
QImage renderPage(const PreparedReport& report, int index, qreal dpi);

// Writes every page to a PDF file of the template's paper size.
bool writePdf(const PreparedReport& report, const QString& path, QString* error = nullptr);

// The template's paper: size, orientation, no margins (the template places everything).
QPageLayout pageLayout(const PreparedReport& report);

} // namespace ReportRenderer
