#pragma once

#include <QDialog>
#include <QHash>

class Dataset;
class DatasetModel;
class QLabel;
class QLineEdit;
class QTableView;

// The combined view "信息综合查询", read-only: one line per active lease and, for the chosen
// lease, its room, its tenant, its check-in payments and the bills of that room and tenant.
class TfrmClient1 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmClient1(QWidget* parent = nullptr);
    ~TfrmClient1() override;

    Dataset* leases() const { return m_leases; }
    Dataset* bills() const { return m_bills; }
    QTableView* leaseGrid() const { return m_leaseGrid; }
    DatasetModel* leaseModel() const { return m_leaseModel; }
    DatasetModel* billModel() const { return m_billModel; }
    QLineEdit* nameBox() const { return m_name; }
    QLineEdit* roomBox() const { return m_roomBox; }
    // The text a detail box shows: "room.code", "tenant.name", "lease.sbyj", ...
    QString shown(const QString& key) const;
    QLabel* photo() const { return m_photo; }

    void runQuery(); // 查询显示
    void showAll();  // 全部数据
    void exportLeases();

private:
    void showLease();
    QWidget* detailBox(const QString& title, const QString& prefix,
                       const QList<QPair<QString, QString>>& fields);

    Dataset* m_leases = nullptr;
    Dataset* m_room = nullptr;
    Dataset* m_tenant = nullptr;
    Dataset* m_bills = nullptr;
    DatasetModel* m_leaseModel = nullptr;
    DatasetModel* m_billModel = nullptr;
    QTableView* m_leaseGrid = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_roomBox = nullptr;
    QLabel* m_photo = nullptr;
    QHash<QString, QLineEdit*> m_details;
    int m_kindBefore = 0;
};
