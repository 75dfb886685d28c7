#pragma once

#include "reports/ReportPrepared.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QScrollArea;
class QToolButton;
class ReportPageCanvas;

// The one preview window of the program: shows a prepared report page by page, zooms,
// prints and exports PDF. It is made once and every print reuses it; each document
// replaces the one before.
class TFrmPreView : public QDialog {
    Q_OBJECT
public:
    enum ZoomMode { FitPage, ActualSize, FitWidth, Custom };

    explicit TFrmPreView(QWidget* parent = nullptr);
    ~TFrmPreView() override;

    // The shared window, made on first use.
    static TFrmPreView* shared();

    // Puts `report` in the page view (first page) and shows the window modally.
    int showReport(const PreparedReport& report);
    // Puts `report` in the page view without showing the window.
    void setReport(const PreparedReport& report);
    const PreparedReport& report() const { return m_report; }

    int pageCount() const { return m_report.pageCount(); }
    int currentPage() const { return m_page + 1; } // 1-based
    qreal zoom() const { return m_zoom; }          // 1.0 is the paper's real size
    ZoomMode zoomMode() const { return m_mode; }

    // Writes the report to `path`; tells the operator when that fails.
    // Writes the PDF and tells the operator where it is.
    bool exportPdfTo(const QString& path);
    // What 导出PDF proposes: <data folder>/export/<document>-<yyyy-MM-dd>.pdf.
    QString suggestedPdfPath() const;

public slots:
    void fitPage();
    void actualSize();
    void fitWidth();
    void zoomBy(qreal factor);
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void goToPage(int page); // 1-based
    void printReport();
    void exportPdf();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* addButton(const QString& hint, const QIcon& icon);
    void applyZoom();
    void updateState();
    bool handleKey(QKeyEvent* event);

    PreparedReport m_report;
    int m_page = 0;
    qreal m_zoom = 1.0;
    ZoomMode m_mode = ActualSize;
    QScrollArea* m_scroll = nullptr;
    ReportPageCanvas* m_canvas = nullptr;
    QLabel* m_pageLabel = nullptr;
    QToolButton* m_fitPage = nullptr;
    QToolButton* m_actual = nullptr;
    QToolButton* m_fitWidth = nullptr;
    QToolButton* m_first = nullptr;
    QToolButton* m_prior = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_last = nullptr;
    QToolButton* m_print = nullptr;
    QToolButton* m_pdf = nullptr;
    QToolButton* m_close = nullptr;
};
