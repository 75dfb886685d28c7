#include "reports/ui/ReportPrinting.h"

#include "reports/ReportRenderer.h"

#include <QPainter>
#include <QPrinter>

namespace ReportPrinting {

bool print(const PreparedReport& report, QPrinter* printer) {
    constexpr qreal kMmPerInch = 25.4;
    printer->setFullPage(true); // the template's own margins place everything
    printer->setPageLayout(ReportRenderer::pageLayout(report));
    if (printer->docName().isEmpty())
        printer->setDocName(report.title.isEmpty() ? report.name : report.title);
    int first = 1;
    int last = report.pageCount();
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        first = qMax(1, printer->fromPage());
        last = qMin(last, printer->toPage() > 0 ? printer->toPage() : last);
    }
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    const qreal k = printer->resolution() / kMmPerInch;
    for (int i = first; i <= last; ++i) {
        if (i > first)
            printer->newPage();
        ReportRenderer::paintPage(&painter, report, i - 1, k);
    }
    painter.end();
    return true;
}

} // namespace ReportPrinting
