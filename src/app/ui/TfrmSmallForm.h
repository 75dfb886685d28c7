#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// The small dialog of three pages, chosen by the current form kind: "更改密码" (40),
// "本期数据备份" (42) and "本期数据恢复" (43).
class TfrmSmallForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSmallForm(QWidget* parent = nullptr);

    int formKind() const { return m_kind; }
    QComboBox* operatorBox() const { return m_operator; }
    QLineEdit* oldPasswordEdit() const { return m_old; }
    QLineEdit* newPasswordEdit() const { return m_new; }
    QLineEdit* confirmPasswordEdit() const { return m_confirm; }
    QLineEdit* backupOperatorEdit() const { return m_backupBy; }
    QLineEdit* backupDateEdit() const { return m_backupDate; }
    QProgressBar* progress() const { return m_progress; }
    QPushButton* okButton() const { return m_ok; }

    // What "确定" does after the file was picked; true when the work was done.
    bool backupTo(const QString& chosen);
    bool restoreFrom(const QString& file);
    void changePassword();

    // The backup file name for what the operator typed: always with the extension ".jbk".
    static QString backupName(const QString& chosen);

public slots:
    void confirm();

private:
    QWidget* passwordPage();
    QWidget* backupPage();
    QWidget* restorePage();
    bool eventFilter(QObject* watched, QEvent* event) override;

    int m_kind;
    QStackedWidget* m_pages;
    QComboBox* m_operator = nullptr;
    QLineEdit* m_old = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirm = nullptr;
    QLineEdit* m_backupBy = nullptr;
    QLineEdit* m_backupDate = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
