#pragma once

#include <QDate>
#include <QDialog>

class BrowseModel;
class QAction;
class QCompleter;
class QDateEdit;
class QLineEdit;
class QPushButton;
class ReportGrid;

// 对帐审核: the money journal of a range of days, narrowed by room, tenant and kind of money,
// with its totals in the footer. Runs its query when shown.
class TfrmStat_mx : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStat_mx(QWidget* parent = nullptr);
    ~TfrmStat_mx() override;

    // What the table's 查看详细情况 and the error scanner's 查看情况 open: one year back to
    // today, for one room and tenant.
    void presetRoom(const QString& room, const QString& name);
    // Opens the window modally with that preset.
    static void openForRoom(const QString& room, const QString& name, QWidget* parent);

    // 财务收费日期查询
    void runQuery();
    // 查看单据详细: the correction window of the focused line's kind.
    void openDocument();
    void exportGrid();
    void print();

    QDateEdit* startBox() const { return m_start; }
    QDateEdit* endBox() const { return m_end; }
    QLineEdit* roomBox() const { return m_room; }
    QLineEdit* nameBox() const { return m_name; }
    QLineEdit* itemBox() const { return m_item; }
    QPushButton* queryButton() const { return m_query; }
    QPushButton* documentButton() const { return m_document; }
    ReportGrid* grid() const { return m_grid; }
    BrowseModel* model() const { return m_model; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QLineEdit* m_room = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_item = nullptr;
    QPushButton* m_query = nullptr;
    QPushButton* m_document = nullptr;
    ReportGrid* m_grid = nullptr;
    // Paged: a journal over years has a line per room and day of payment.
    BrowseModel* m_model = nullptr;
    bool m_shownOnce = false;
    int m_kindBefore = 0;
};
