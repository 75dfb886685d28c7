#pragma once

#include <QDialog>

class QPlainTextEdit;

// 打印单据通知输入框: the notice line printed on the bills of this run. Either button closes
// the box and applies the memo (a blank memo clears the notice).
class TfrmPrint_Tz : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrint_Tz(QWidget* parent = nullptr);
    QPlainTextEdit* memo() const { return m_memo; }

private:
    void apply();
    QPlainTextEdit* m_memo = nullptr;
};
