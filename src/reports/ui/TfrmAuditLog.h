/*
 * Declares a dialog for the audit trail of a period: a grid over a standard item model, a from and
 * to date, an operator combo box, a room line edit and a footer label, each handed out by an
 * accessor, plus query() to run the search.
 */
#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;

// 操作日志: the audit trail of a period, by operator and room, read-only, with export.
class TfrmAuditLog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAuditLog(QWidget* parent = nullptr);

    QTableView* grid() const { return m_grid; }
    QStandardItemModel* model() const { return m_model; }
    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    QComboBox* operatorBox() const { return m_operator; }
    QLineEdit* roomEdit() const { return m_room; }
    QLabel* footer() const { return m_footer; }
    void query();

private:
    // Each widget pointer starts null, and its accessor returns it unchanged, so a caller sees
    // null for any widget that was never assigned.
    QStandardItemModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_operator = nullptr;
    QLineEdit* m_room = nullptr;
    QLabel* m_footer = nullptr;
};
