#include "reports/ui/ReportGrid.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The captions of the bands, drawn over the sections of their columns.
class BandBar : public QWidget {
public:
    BandBar(ReportGrid* grid, QTableView* view) : QWidget(grid), m_grid(grid), m_view(view) {
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QHeaderView* h = m_view->horizontalHeader();
        const int offset =
            m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0;
        for (const ReportGrid::Band& b : m_grid->bands()) {
            int left = -1, right = -1;
            for (int c = b.first; c <= b.last; ++c) {
                if (h->isSectionHidden(c))
                    continue;
                const int x = h->sectionViewportPosition(c);
                if (left < 0)
                    left = x;
                right = x + h->sectionSize(c);
            }
            if (left < 0)
                continue;
            const QRect r(offset + m_view->frameWidth() + left, 0, right - left, height() - 1);
            p.fillRect(r, palette().button());
            p.setPen(palette().mid().color());
            p.drawRect(r);
            p.setPen(palette().buttonText().color());
            p.drawText(r, Qt::AlignCenter, b.caption);
        }
    }

private:
    ReportGrid* m_grid;
    QTableView* m_view;
};

} // namespace

ReportGrid::ReportGrid(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new QTableView(this);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_bandBar = new BandBar(this, m_view);
    m_bandBar->hide();
    m_footer = new QTableWidget(1, 0, this);
    m_footer->horizontalHeader()->hide();
    m_footer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_footer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_footer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_footer->setFocusPolicy(Qt::NoFocus);
    m_footer->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_footer->setFixedHeight(fontMetrics().height() + 10);
    layout->addWidget(m_bandBar);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { syncWidths(); });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        m_footer->horizontalScrollBar()->setValue(v);
        m_bandBar->update();
    });
}

void ReportGrid::setModel(QAbstractItemModel* model) {
    m_view->setModel(model);
    connect(model, &QAbstractItemModel::modelReset, this, [this] { refreshFooter(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { refreshFooter(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { refreshFooter(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { refreshFooter(); });
    refreshFooter();
}

void ReportGrid::setBands(const QList<Band>& bands) {
    m_bands = bands;
    m_bandBar->setVisible(!bands.isEmpty());
    m_bandBar->update();
}

void ReportGrid::setFooter(std::function<QString(int)> text) {
    m_footerText = std::move(text);
    refreshFooter();
}

QString ReportGrid::footerText(int column) const {
    const QTableWidgetItem* item = m_footer->item(0, column);
    return item ? item->text() : QString();
}

void ReportGrid::refreshFooter() {
    const QAbstractItemModel* model = m_view->model();
    const int columns = model ? model->columnCount() : 0;
    m_footer->setColumnCount(columns);
    m_footer->verticalHeader()->setVisible(m_view->verticalHeader()->isVisible());
    for (int c = 0; c < columns; ++c) {
        auto* item = new QTableWidgetItem(m_footerText ? m_footerText(c) : QString());
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_footer->setItem(0, c, item);
    }
    syncWidths();
}

void ReportGrid::syncWidths() {
    const QHeaderView* h = m_view->horizontalHeader();
    for (int c = 0; c < m_footer->columnCount(); ++c) {
        m_footer->setColumnHidden(c, h->isSectionHidden(c));
        m_footer->setColumnWidth(c, h->sectionSize(c));
    }
    m_footer->verticalHeader()->setFixedWidth(m_view->verticalHeader()->width());
    m_bandBar->update();
}
