#include "reports/ui/TFrmPreView.h"

#include "reports/ReportRenderer.h"
#include "services/AppPaths.h"
#include "services/Clock.h"
#include "services/Prompt.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kGap = 16; // grey border around the page, in pixels

enum class Glyph { FitPage, Actual, FitWidth, First, Prior, Next, Last, Print, Pdf, Close };

// The button faces are small drawings, so the window needs no image files.
QIcon glyphIcon(Glyph g) {
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 70, 120);
    QPen pen(ink, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    auto triangle = [&](qreal x, bool left) {
        QPainterPath path;
        if (left) {
            path.moveTo(x + 12, 10);
            path.lineTo(x, 24);
            path.lineTo(x + 12, 38);
        } else {
            path.moveTo(x, 10);
            path.lineTo(x + 12, 24);
            path.lineTo(x, 38);
        }
        path.closeSubpath();
        p.fillPath(path, ink);
    };
    auto sheet = [&](const QRectF& r) {
        p.setBrush(Qt::white);
        p.drawRect(r);
        p.setBrush(Qt::NoBrush);
    };
    switch (g) {
    case Glyph::FitPage:
        sheet(QRectF(14, 8, 20, 32));
        p.drawLine(QPointF(4, 4), QPointF(10, 4));
        p.drawLine(QPointF(4, 4), QPointF(4, 10));
        p.drawLine(QPointF(44, 44), QPointF(38, 44));
        p.drawLine(QPointF(44, 44), QPointF(44, 38));
        break;
    case Glyph::Actual: {
        QFont f = QApplication::font();
        f.setPixelSize(22);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 48, 48), Qt::AlignCenter, QStringLiteral("1:1"));
        break;
    }
    case Glyph::FitWidth:
        sheet(QRectF(8, 6, 32, 36));
        p.drawLine(QPointF(12, 24), QPointF(36, 24));
        p.drawLine(QPointF(12, 24), QPointF(17, 19));
        p.drawLine(QPointF(12, 24), QPointF(17, 29));
        p.drawLine(QPointF(36, 24), QPointF(31, 19));
        p.drawLine(QPointF(36, 24), QPointF(31, 29));
        break;
    case Glyph::First:
        p.drawLine(QPointF(12, 10), QPointF(12, 38));
        triangle(18, true);
        triangle(28, true);
        break;
    case Glyph::Prior:
        triangle(16, true);
        break;
    case Glyph::Next:
        triangle(20, false);
        break;
    case Glyph::Last:
        triangle(8, false);
        triangle(18, false);
        p.drawLine(QPointF(36, 10), QPointF(36, 38));
        break;
    case Glyph::Print:
        sheet(QRectF(14, 6, 20, 12));
        p.setBrush(QColor(200, 210, 225));
        p.drawRoundedRect(QRectF(5, 18, 38, 16), 3, 3);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(14, 28, 20, 14));
        break;
    case Glyph::Pdf: {
        sheet(QRectF(10, 4, 28, 40));
        QFont f = QApplication::font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(180, 30, 30));
        p.drawText(QRectF(10, 18, 28, 16), Qt::AlignCenter, QStringLiteral("PDF"));
        break;
    }
    case Glyph::Close:
        pen.setColor(QColor(170, 40, 40));
        pen.setWidthF(5);
        p.setPen(pen);
        p.drawLine(QPointF(12, 12), QPointF(36, 36));
        p.drawLine(QPointF(36, 12), QPointF(12, 36));
        break;
    }
    return QIcon(pm);
}

} // namespace

// Paints the current page on grey, at the window's zoom.
class ReportPageCanvas : public QWidget {
public:
    explicit ReportPageCanvas(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void show(const PreparedReport* report, int page, qreal zoom) {
        m_report = report;
        m_page = page;
        m_zoom = zoom;
        m_cache = QImage();
        resize(pageSize() + QSize(2 * kGap, 2 * kGap));
        update();
    }

    // Pixels per millimetre on screen at zoom 1.0.
    qreal screenDotsPerMm() const { return logicalDpiX() / 25.4; }

    QSize pageSize() const {
        if (!m_report)
            return {};
        const QSizeF paper = m_report->page.paperSize();
        const qreal k = screenDotsPerMm() * m_zoom;
        return QSize(qRound(paper.width() * k), qRound(paper.height() * k));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        if (!m_report || m_report->isEmpty())
            return;
        const QRect pageRect(QPoint(kGap, kGap), pageSize());
        p.fillRect(pageRect.translated(4, 4), QColor(70, 70, 70));
        const qreal ratio = devicePixelRatioF();
        if (m_cache.isNull()) {
            const qreal dpi = screenDotsPerMm() * m_zoom * ratio * 25.4;
            m_cache = ReportRenderer::renderPage(*m_report, m_page, dpi);
            m_cache.setDevicePixelRatio(ratio);
        }
        p.drawImage(pageRect.topLeft(), m_cache);
    }

private:
    const PreparedReport* m_report = nullptr;
    int m_page = 0;
    qreal m_zoom = 1.0;
    QImage m_cache;
};

TFrmPreView::TFrmPreView(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmPreView"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(980, 720);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 4);
    bar->setSpacing(2);
    auto group = [&](std::initializer_list<QToolButton*> buttons) {
        for (QToolButton* b : buttons)
            bar->addWidget(b);
        bar->addSpacing(12);
    };
    m_fitPage = addButton(QStringLiteral("适合窗口"), glyphIcon(Glyph::FitPage));
    m_actual = addButton(QStringLiteral("实际大小"), glyphIcon(Glyph::Actual));
    m_fitWidth = addButton(QStringLiteral("适合宽度"), glyphIcon(Glyph::FitWidth));
    for (QToolButton* b : {m_fitPage, m_actual, m_fitWidth}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
    }
    m_fitWidth->setVisible(false);
    m_first = addButton(QStringLiteral("第一页"), glyphIcon(Glyph::First));
    m_prior = addButton(QStringLiteral("上一页"), glyphIcon(Glyph::Prior));
    m_next = addButton(QStringLiteral("下一页"), glyphIcon(Glyph::Next));
    m_last = addButton(QStringLiteral("最后一页"), glyphIcon(Glyph::Last));
    m_print = addButton(QStringLiteral("打印"), glyphIcon(Glyph::Print));
    m_pdf = addButton(QStringLiteral("导出PDF"), glyphIcon(Glyph::Pdf));
    m_pdf->setText(QStringLiteral("导出PDF"));
    m_pdf->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_close = addButton(QStringLiteral("关闭"), glyphIcon(Glyph::Close));
    group({m_fitPage, m_actual, m_fitWidth});
    group({m_first, m_prior, m_next, m_last});
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_pageLabel->setMinimumWidth(130);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_pageLabel);
    bar->addSpacing(12);
    group({m_print, m_pdf});
    bar->addWidget(m_close);
    bar->addStretch(1);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pageView"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    m_canvas = new ReportPageCanvas(m_scroll);
    m_scroll->setWidget(m_canvas);
    m_scroll->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(m_fitPage, &QToolButton::clicked, this, &TFrmPreView::fitPage);
    connect(m_actual, &QToolButton::clicked, this, &TFrmPreView::actualSize);
    connect(m_fitWidth, &QToolButton::clicked, this, &TFrmPreView::fitWidth);
    connect(m_first, &QToolButton::clicked, this, &TFrmPreView::firstPage);
    connect(m_prior, &QToolButton::clicked, this, &TFrmPreView::priorPage);
    connect(m_next, &QToolButton::clicked, this, &TFrmPreView::nextPage);
    connect(m_last, &QToolButton::clicked, this, &TFrmPreView::lastPage);
    connect(m_print, &QToolButton::clicked, this, &TFrmPreView::printReport);
    connect(m_pdf, &QToolButton::clicked, this, &TFrmPreView::exportPdf);
    connect(m_close, &QToolButton::clicked, this, &QDialog::accept);
    updateState();
}

TFrmPreView::~TFrmPreView() = default;

TFrmPreView* TFrmPreView::shared() {
    static QPointer<TFrmPreView> window;
    if (!window)
        window = new TFrmPreView;
    return window;
}

QToolButton* TFrmPreView::addButton(const QString& hint, const QIcon& icon) {
    auto* b = new QToolButton(this);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setIcon(icon);
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void TFrmPreView::setReport(const PreparedReport& report) {
    m_report = report;
    m_page = 0;
    applyZoom();
}

int TFrmPreView::showReport(const PreparedReport& report) {
    setReport(report);
    setWindowTitle(report.title.isEmpty() ? QStringLiteral("打印预览")
                                          : QStringLiteral("打印预览 - %1").arg(report.title));
    return exec();
}

void TFrmPreView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every document opens at its real size, whatever zoom the last one was left at.
    actualSize();
    m_scroll->setFocus();
}

void TFrmPreView::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (m_mode == FitPage || m_mode == FitWidth)
        applyZoom();
}

void TFrmPreView::fitPage() {
    m_mode = FitPage;
    applyZoom();
}

void TFrmPreView::actualSize() {
    m_mode = ActualSize;
    applyZoom();
}

void TFrmPreView::fitWidth() {
    m_mode = FitWidth;
    applyZoom();
}

void TFrmPreView::zoomBy(qreal factor) {
    m_mode = Custom;
    m_zoom = qBound(0.1, m_zoom * factor, 8.0);
    applyZoom();
}

void TFrmPreView::applyZoom() {
    const QSizeF paper = m_report.page.paperSize();
    const qreal k = m_canvas->screenDotsPerMm();
    const QSize view = m_scroll->viewport()->size() - QSize(2 * kGap, 2 * kGap);
    switch (m_mode) {
    case ActualSize:
        m_zoom = 1.0;
        break;
    case FitPage:
        if (!paper.isEmpty())
            m_zoom = qMax(0.1, qMin(view.width() / (paper.width() * k),
                                    view.height() / (paper.height() * k)));
        break;
    case FitWidth:
        if (!paper.isEmpty()) {
            const int scrollBar = m_scroll->verticalScrollBar()->sizeHint().width();
            m_zoom = qMax(0.1, (view.width() - scrollBar) / (paper.width() * k));
        }
        break;
    case Custom:
        break;
    }
    m_canvas->show(&m_report, m_page, m_zoom);
    updateState();
}

void TFrmPreView::goToPage(int page) {
    if (m_report.isEmpty())
        return;
    const int index = qBound(0, page - 1, m_report.pageCount() - 1);
    if (index == m_page)
        return;
    m_page = index;
    m_canvas->show(&m_report, m_page, m_zoom);
    m_scroll->verticalScrollBar()->setValue(0);
    updateState();
}

void TFrmPreView::firstPage() {
    goToPage(1);
}
void TFrmPreView::priorPage() {
    goToPage(m_page);
}
void TFrmPreView::nextPage() {
    goToPage(m_page + 2);
}
void TFrmPreView::lastPage() {
    goToPage(m_report.pageCount());
}

void TFrmPreView::updateState() {
    const int pages = m_report.pageCount();
    m_fitPage->setChecked(m_mode == FitPage);
    m_actual->setChecked(m_mode == ActualSize);
    m_fitWidth->setChecked(m_mode == FitWidth);
    if (m_mode == Custom) {
        // Auto-exclusive buttons cannot all be unchecked without lifting exclusivity.
        for (QToolButton* b : {m_fitPage, m_actual, m_fitWidth}) {
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
    }
    m_first->setEnabled(m_page > 0);
    m_prior->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < pages);
    m_last->setEnabled(m_page + 1 < pages);
    m_print->setEnabled(pages > 0);
    m_pdf->setEnabled(pages > 0);
    m_pageLabel->setText(
        pages > 0 ? QStringLiteral("第 %1 页 / 共 %2 页").arg(m_page + 1).arg(pages) : QString());
}

bool TFrmPreView::handleKey(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageDown:
        nextPage();
        return true;
    case Qt::Key_PageUp:
        priorPage();
        return true;
    case Qt::Key_Home:
        firstPage();
        return true;
    case Qt::Key_End:
        lastPage();
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomBy(1.25);
        return true;
    case Qt::Key_Minus:
        zoomBy(0.8);
        return true;
    case Qt::Key_P:
        if (ctrl) {
            printReport();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TFrmPreView::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event))
        QDialog::keyPressEvent(event);
}

bool TFrmPreView::eventFilter(QObject* watched, QEvent* event) {
    // The page view would scroll on these keys; here they turn pages.
    if (watched == m_scroll && event->type() == QEvent::KeyPress &&
        handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFrmPreView::printReport() {
    if (m_report.isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, m_report.pageCount());
    dialog.setFromTo(1, m_report.pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!ReportRenderer::print(m_report, &printer))
        showInfo(QStringLiteral("无法打印到 %1").arg(printer.printerName()));
}

QString TFrmPreView::suggestedPdfPath() const {
    // The document and the day, so that one export does not replace another's file.
    QString base = QFileInfo(m_report.name).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("report");
    return AppPaths::path(AppFile::ExportDir,
                          base + QLatin1Char('-') +
                              Clock::today().toString(QStringLiteral("yyyy-MM-dd")) +
                              QStringLiteral(".pdf"));
}

void TFrmPreView::exportPdf() {
    if (m_report.isEmpty())
        return;
    QDir().mkpath(AppPaths::path(AppFile::ExportDir));
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("导出PDF"), suggestedPdfPath(), QStringLiteral("PDF 文件 (*.pdf)"));
    if (!path.isEmpty())
        exportPdfTo(path);
}

bool TFrmPreView::exportPdfTo(const QString& path) {
    QString error;
    if (ReportRenderer::writePdf(m_report, path, &error)) {
        showInfo(QStringLiteral("已导出PDF文件：") + QDir::toNativeSeparators(path));
        return true;
    }
    showInfo(error);
    return false;
}
