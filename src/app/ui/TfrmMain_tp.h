#pragma once

#include "app/HomeReminders.h"
#include "data/DatasetModel.h"

#include <QCalendarWidget>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QWidget>

class Dataset;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class TfrmMain;

// A read-only grid under a title with the record count in its footer.
class HomeGrid : public QGroupBox {
    Q_OBJECT
public:
    HomeGrid(const QString& title, Dataset* ds, QList<ColumnSpec> columns,
             const QString& countCaption, QWidget* parent = nullptr);
    QTableView* view() const { return m_view; }
    DatasetModel* model() const { return m_model; }
    QString footerText() const;
    void updateFooter();
    // A pop-up menu entry that writes the grid into a workbook.
    void addExport(const QString& caption);
    // Renames the column of `field`.
    void setCaption(const QString& field, const QString& caption);

private:
    void applyColumns();
    QList<ColumnSpec> m_columns;
    QTableView* m_view;
    DatasetModel* m_model;
    QLabel* m_footer;
    QString m_countCaption;
};

// The calendar of the home page: each day shows its Chinese calendar day beneath it.
class LunarCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit LunarCalendar(QWidget* parent = nullptr);

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
};

// A label that reacts to a click, for the counters and the error scanner.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void setClickable(bool on);
    bool isClickable() const { return m_clickable; }
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_clickable = false;
};

// The home page: the only window of the main window's work area. Page 0 draws the daily work
// with shortcut buttons, the counters, a clock and the calendar; pages 1 to 3 list the empty
// rooms, the meter-reading reminder and the rooms in arrears, each reloaded when it is chosen.
class TfrmMain_tp : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain_tp(TfrmMain& main);
    ~TfrmMain_tp() override;

    enum Page { FlowPage = 0, EmptyPage = 1, ReminderPage = 2, ArrearsPage = 3 };

    // The repairs and the three counters, for the main window's refresh.
    void RefreshHomeCounters();
    // Loads the list of page 1, 2 or 3.
    void loadPage(int index);

    QTabWidget* pages() const { return m_tabs; }
    ClickLabel* counterLabel(Page page) const;
    ClickLabel* errorScanLabel() const { return m_errorScan; }
    QPushButton* shortcutButton(const QString& caption) const;
    QLabel* lunarLabel() const { return m_lunar; }
    QLabel* clockLabel() const { return m_clock; }
    LunarCalendar* calendar() const { return m_calendar; }
    HomeGrid* emptyGrid() const { return m_emptyGrid; }
    HomeGrid* reminderGrid() const { return m_reminderGrid; }
    HomeGrid* unreadGrid() const { return m_unreadGrid; }
    HomeGrid* readGrid() const { return m_readGrid; }
    HomeGrid* arrearsGrid() const { return m_arrearsGrid; }

    // The help icon: the help window on its page "操作步骤".
    void openHelp();
    // The red label: the data error scanner when the program has it.
    void openErrorScanner();

    // The five-character vertical caption "打印收费单".
    static QString verticalCaption();

private:
    QWidget* makeFlowPage();
    void makeListPages();
    void onPageChanged(int index);
    void updateLunarDate();
    // The red label and 数据清零 work only when the program has their windows.
    void updateAvailability();
    void updateFeeCaptions();
    HomeReminders reminders() const;

    TfrmMain& m_main;
    QTabWidget* m_tabs = nullptr;
    ClickLabel* m_counters[4] = {};
    ClickLabel* m_errorScan = nullptr;
    QLabel* m_lunar = nullptr;
    QLabel* m_clock = nullptr;
    QTimer* m_clockTimer = nullptr;
    LunarCalendar* m_calendar = nullptr;
    QList<QPushButton*> m_shortcuts;
    QPushButton* m_clearButton = nullptr;
    Dataset *cdsKf, *cdsWcb, *cdsWcb1, *cdsYcb, *cdsQzbj;
    HomeGrid *m_emptyGrid = nullptr, *m_reminderGrid = nullptr, *m_unreadGrid = nullptr,
             *m_readGrid = nullptr, *m_arrearsGrid = nullptr;
};
