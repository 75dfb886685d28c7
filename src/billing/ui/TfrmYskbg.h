#pragma once

#include <QDialog>

class Dataset;
class DatasetModel;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;

// 房屋信息强行变更: the occupied rooms, each with its paid-until date and its lease's payment
// type, corrected by hand. Opens filtered to the room the rooms window picked.
class TfrmYskbg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYskbg(QWidget* parent = nullptr);

    QTableView* grid() const { return m_grid; }
    Dataset* rooms() const { return m_rooms; }
    QLineEdit* roomFilter() const { return m_code; }
    QDateEdit* paidUntilEdit() const { return m_paidUntil; }
    QComboBox* typeBox() const { return m_type; }
    QPushButton* button(const QString& caption) const;

    void query();
    void showAll();
    bool startEdit();
    bool save();
    void cancel();

private:
    void setEditing(bool editing);
    void showCurrent();

    Dataset* m_rooms = nullptr;
    DatasetModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QGroupBox* m_editBox = nullptr;
    QGroupBox* m_searchBox = nullptr;
    QLineEdit* m_roomCode = nullptr;
    QDateEdit* m_paidUntil = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_display = nullptr;
    QList<QPushButton*> m_buttons;
    bool m_editing = false;
};
