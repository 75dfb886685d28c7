#pragma once

#include "data/ui/EditWindowBase.h"
#include "masterdata/Rooms.h"

#include <QHash>
#include <QPointer>

class QComboBox;
class RoomListModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QScrollArea;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TypeAheadList;

// The room register "房屋信息": page 列表 with the room list, its colours, the quick search and
// the input panel, and the commands that open check-in, check-out, the tenant windows and the
// room's papers; page 图形 with one coloured button per room of a building.
class TfrmFw : public EditWindowBase {
    Q_OBJECT
public:
    explicit TfrmFw(QWidget* parent = nullptr);
    ~TfrmFw() override;

    // The windows of other work that this window opens for its current room, by class name.
    enum class Linked { CheckIn, CheckOut, TenantChange, NewTenant, ForcedChange };
    static QString linkedWindowName(Linked linked);

    QTabWidget* pages() const { return m_pages; }
    QLineEdit* searchBox() const { return m_search; }
    TypeAheadList* typeAhead() const { return m_typeAhead; }
    QPushButton* listButton(const QString& caption) const { return m_listButtons.value(caption); }
    QPushButton* linkedButton(Linked linked) const { return m_linkedButtons.value(linked); }
    QAction* linkedAction(Linked linked) const { return m_linkedActions.value(linked); }
    QPushButton* orderButton() const { return m_order; }
    QPushButton* photoButton() const { return m_photos; }
    QPushButton* paperButton(Rooms::Paper paper) const { return m_paperButtons.value(int(paper)); }
    QListWidget* photoList() const { return m_photoList; }
    QComboBox* buildingBox() const { return m_building; }
    QComboBox* roomTypeBox() const { return m_roomType; }
    QLineEdit* codeBox() const { return m_code; }

    // The building view.
    QTreeWidget* buildingTree() const { return m_tree; }
    QList<QToolButton*> roomButtons() const { return m_roomButtons; }
    QString statusText() const;
    void showBuilding(const QString& building);

    // The list commands; each reloads the lease columns.
    void showAll();      // 全部数据
    void showVacant();   // 闲置房
    void showOccupied(); // 已住房
    void runQuery();     // 查询显示

    void openLinked(Linked linked);
    void printPaper(Rooms::Paper paper);
    void openPhotoFolder(); // 查看本房号图片
    void openRoomOrder();   // 房屋顺序调整

protected:
    void onNew() override;
    void onEdit() override;
    void onDelete() override;
    void onSave() override;
    void onCancel() override;
    void onRefresh() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPages();
    void buildSearchBar();
    void buildPanel();
    void buildCommands();
    void buildGraphPage(QWidget* page);
    void fillLookups();
    void openList(const QString& sql);
    void reloadLeases();
    void relocate(qint64 roomId);
    void updateLinkedStates();
    void showPhotos();
    bool haveCurrentRoom() const;

    QTabWidget* m_pages = nullptr;
    QLineEdit* m_search = nullptr;
    TypeAheadList* m_typeAhead = nullptr;
    QHash<QString, QPushButton*> m_listButtons;
    QHash<Linked, QPushButton*> m_linkedButtons;
    QHash<Linked, QAction*> m_linkedActions;
    QHash<int, QPushButton*> m_paperButtons;
    QPushButton* m_order = nullptr;
    QPushButton* m_photos = nullptr;
    QListWidget* m_photoList = nullptr;
    QComboBox* m_building = nullptr;
    QComboBox* m_roomType = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_rent = nullptr;
    QString m_codeBefore;
    QString m_lastSql;
    Dataset* m_printDs = nullptr;
    RoomListModel* m_listModel = nullptr;

    QTreeWidget* m_tree = nullptr;
    QScrollArea* m_roomArea = nullptr;
    QWidget* m_roomGrid = nullptr;
    QList<QToolButton*> m_roomButtons;
    QLabel* m_status = nullptr;
    QString m_building_shown;
    QString m_roomClicked;
};
