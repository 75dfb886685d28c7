/*
 * Draws a one-line text that a timer moves to the left. start() places the text at the right edge.
 * Each advance() tick moves it step() pixels left and wraps it back to the right edge once it has
 * fully left. paintEvent draws it at the current offset.
 */
#include "app/ui/ScrollingNotice.h"

#include <QMouseEvent>
#include <QPainter>

ScrollingNotice::ScrollingNotice(QWidget* parent) : QWidget(parent) {
    QFont f = font();
    // The families are tried in this order, so the notice uses a CJK font where one is installed.
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                   QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(14);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::WindowText, Qt::blue);
    setPalette(p);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_timer.setInterval(interval());
    connect(&m_timer, &QTimer::timeout, this, &ScrollingNotice::advance);
}

void ScrollingNotice::setText(const QString& text) {
    m_text = text;
    update();
}

void ScrollingNotice::start() {
    m_offset = width();
    m_timer.start();
}

void ScrollingNotice::stop() {
    m_timer.stop();
}

void ScrollingNotice::advance() {
    m_offset -= step();
    // Example: with a 300-pixel-wide widget and a 100-pixel text, the offset runs 300, 298, ...,
    // -100 and resets to 300 when it reaches -102.
    if (m_offset + fontMetrics().horizontalAdvance(m_text) < 0)
        m_offset = width();
    update();
}

QSize ScrollingNotice::sizeHint() const {
    return {200, fontMetrics().height() + 6};
}

void ScrollingNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(m_offset, 0, fontMetrics().horizontalAdvance(m_text) + 4, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

void ScrollingNotice::mouseReleaseEvent(QMouseEvent* event) {
    // A click counts only if the release happens over the widget, so dragging off before letting
    // go emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}
