#pragma once

#include "data/Dataset.h"
#include "data/RecordEditView.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

class DataBinder;
class DatasetModel;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QVBoxLayout;

// The editing window of the program: a grid beside an input panel over one dataset, and the
// commands 新增 / 编辑 / 删除 / 导出 / 保存 / 取消 with a hidden 刷新. Browsing, the grid and
// 新增 / 编辑 / 删除 / 导出 / 刷新 are enabled; editing, the input panel, 保存 and 取消. The
// controls that switch carry the window's form kind as their "tag", so the data module's
// toggle flips exactly those. Enter moves to the next box (memo boxes keep it). The window
// restores the form kind that was current before it when it goes. A record saved stays the
// current row of the list, also when the list's filter would leave it out.
class EditWindowBase : public QDialog, public RecordEditView {
    Q_OBJECT
public:
    enum class Command { New, Edit, Delete, Export, Save, Cancel, Refresh };

    explicit EditWindowBase(QWidget* parent = nullptr);
    ~EditWindowBase() override;

    int formKind() const { return m_formKind; }
    Dataset* dataset() const { return m_ds.data(); }
    QTableView* grid() const { return m_grid; }
    DatasetModel* gridModel() const { return m_model; }
    QGroupBox* inputPanel() const { return m_panel; }
    QPushButton* commandButton(Command command) const;
    // The grid's pop-up menu: 新增 Ctrl+A, 编辑 Ctrl+E, 删除 Ctrl+D, 用Excel导出数据.
    QMenu* gridMenu() const { return m_menu; }
    // The box bound to `field`, or null.
    QWidget* control(const QString& field) const { return m_controls.value(field); }
    bool isEditing() const;

    // Runs a command as its button does, then gives the pop-up menu the state of 新增.
    void runCommand(Command command);

    // What the window needs to show its whole list beside the panel.
    QSize sizeHint() const override;

    // Escape or closing while a record is being edited asks whether to save it (on by
    // default). Windows whose closing must write nothing switch it off.
    void setAskToSaveOnClose(bool on) { m_askToSave = on; }
    bool asksToSaveOnClose() const { return m_askToSave; }
    static QString askToSaveText();
    void reject() override;

    void ToggleEditControls() override;
    void FocusField(const QString& field) override;
    void SetFieldEnabled(const QString& field, bool enabled) override;

protected:
    virtual void onNew() {}
    virtual void onEdit() {}
    virtual void onDelete() {}
    virtual void onExport();
    virtual void onSave() {}
    virtual void onCancel() {}
    virtual void onRefresh() {}
    // A record just saved is not in the list (it falls outside the list's filter): widen the
    // filter so that it is, and return true when done. By default the operator is told.
    virtual bool revealSavedRecord(const QVariant& id);

    // Shows `ds` in the grid through `model` (taken over).
    void setDataset(Dataset* ds, DatasetModel* model);
    // Binds a box of the input panel to a field of the dataset.
    void bindField(QWidget* control, const QString& field);
    // When the cursor leaves `box`: an empty amount becomes "0" and a non-number is told.
    enum class LeaveRule { Amount, IdNumber };
    void setLeaveRule(QLineEdit* box, LeaveRule rule);

    QHBoxLayout* commandBar() const { return m_commandBar; }
    QVBoxLayout* aboveGrid() const { return m_aboveGrid; } // full width, above grid and panel
    QVBoxLayout* belowGrid() const { return m_belowGrid; }
    // Makes a control switch with the commands (a panel or a button of the subclass).
    void tagWithFormKind(QWidget* widget);

    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectDatasetRow();

    int m_formKind = 0;
    int m_kindBefore = 0;
    QPointer<Dataset> m_ds;
    DatasetModel* m_model = nullptr;
    DataBinder* m_binder = nullptr;
    QTableView* m_grid = nullptr;
    QGroupBox* m_panel = nullptr;
    QMenu* m_menu = nullptr;
    QHBoxLayout* m_commandBar = nullptr;
    QVBoxLayout* m_aboveGrid = nullptr;
    QVBoxLayout* m_belowGrid = nullptr;
    QHash<Command, QPushButton*> m_buttons;
    QHash<QString, QPointer<QWidget>> m_controls;
    QHash<QObject*, QString> m_fieldOf;
    QHash<QObject*, LeaveRule> m_leaveRules;
    bool m_editingShown = false;
    bool m_askToSave = true;
    bool m_syncingRow = false;
};
