#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QToolButton;
class TfrmMain;

// The login dialog. "确定" connects the database, refreshes the home page and checks the
// operator; it closes only when the login succeeds. "取消" ends the program.
class TLoadForm : public QDialog {
    Q_OBJECT
public:
    // `main` gets the home-page refresh and the status texts; may be null.
    explicit TLoadForm(TfrmMain* main, QWidget* parent = nullptr);

    QLineEdit* operatorEdit() const { return m_operator; }
    QLineEdit* passwordEdit() const { return m_password; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QToolButton* helpButton() const { return m_help; }
    bool loginCancelled() const { return m_cancelled; }

public slots:
    void confirm();
    void reject() override;
    void showHelp();

private:
    TfrmMain* m_main;
    QLineEdit* m_operator;
    QLineEdit* m_password;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QToolButton* m_help;
    bool m_cancelled = false;
};
