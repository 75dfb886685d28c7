#pragma once

#include <QTimer>
#include <QWidget>

// A one-line notice whose text moves left across the window and comes back in from the right
// edge once it has left. Clicking it emits clicked().
class ScrollingNotice : public QWidget {
    Q_OBJECT
public:
    explicit ScrollingNotice(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }

    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }

    static constexpr int step() { return 2; }
    static constexpr int interval() { return 38; }
    int offset() const { return m_offset; }
    // Moves the text one step; the timer calls this.
    void advance();

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTimer m_timer;
    QString m_text;
    int m_offset = 0;
};
