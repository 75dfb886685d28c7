#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// "导入旧数据": the operator picks the old program's fw.mdb, watches each table come over,
// reads the report, and confirms before the imported data replaces the current data.
class TfrmLegacyImport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLegacyImport(QWidget* parent = nullptr);

    QLineEdit* fileEdit() const { return m_file; }
    QPlainTextEdit* reportView() const { return m_report; }
    QProgressBar* progress() const { return m_progress; }
    QLabel* stepLabel() const { return m_step; }
    QPushButton* importButton() const { return m_import; }

    // The import of `file` into the program's data folder; true when the data was replaced.
    bool importFile(const QString& file);

public slots:
    void chooseFile();
    void startImport();

private:
    QLineEdit* m_file;
    QPushButton* m_choose;
    QProgressBar* m_progress;
    QLabel* m_step;
    QPlainTextEdit* m_report;
    QPushButton* m_import;
    QPushButton* m_close;
};
