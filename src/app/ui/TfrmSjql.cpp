/*
 * Shows a warning dialog and, after a second OK/Cancel question, empties the data through
 * DataClearing on the data module's connection. The dialog keeps no state beyond its two buttons.
 * confirm does all the work and then closes the window, whether the clearing ran, failed or was
 * declined.
 */
#include "app/ui/TfrmSjql.h"

#include "app/DataClearing.h"
#include "data/Guarded.h"
#include "data/TDM.h"
#include "services/Prompt.h"
#include "services/TclassFileBase.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSjql::TfrmSjql(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("数据清零"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    for (const char* text :
         {"说明：数据清零后，所有数据均要全部重新输入，", "请先备份后再做清零处理。"}) {
        auto* l = new QLabel(QString::fromUtf8(text));
        l->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
        layout->addWidget(l);
    }
    layout->addSpacing(16);
    m_ok = new QPushButton(QStringLiteral("确定"));
    m_back = new QPushButton(QStringLiteral("返回"));
    m_back->setDefault(true); // Enter never clears by accident
    connect(m_ok, &QPushButton::clicked, this, &TfrmSjql::confirm);
    connect(m_back, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_back);
    layout->addLayout(buttons);
}

void TfrmSjql::confirm() {
    guarded([this] {
        // Without a data module, or when the operator cancels, nothing is cleared, but the window
        // still closes below.
        if (DM && askOkCancel(QStringLiteral("确定要清零吗?"))) {
            QString error;
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            // The wait cursor is set only around the clearing call, so the result message appears
            // with the normal cursor.
            const bool done = DataClearing::run(DM->connection(), &error);
            QGuiApplication::restoreOverrideCursor();
            if (done) {
                showInfo(QStringLiteral("数据清零完毕!"));
            } else {
                // A failure is written to the error log and is also shown to the operator, with
                // the same error text.
                TclassFileBase().WriteErrorLog(QStringLiteral("数据清零失败：") + error);
                showInfo(QStringLiteral("数据清零失败，数据没有任何改变：") + error);
            }
        }
        close();
    });
}
