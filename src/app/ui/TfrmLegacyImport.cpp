/*
 * Builds the dialog that imports an old program's database and drives LegacyImport::run.
 * importFile locks the buttons and passes run a progress callback and a confirm callback.
 * Afterwards it restores the buttons and shows the report. The confirm callback asks the operator
 * and, only on Yes, cancels the login so the database file can be swapped; a later failure
 * triggers a reconnect. A successful import ends the main window without a backup, so the program
 * restarts with the imported operators and settings.
 */
#include "app/ui/TfrmLegacyImport.h"

#include "app/LegacyImport.h"
#include "app/LoginCheck.h"
#include "app/ui/TfrmMain.h"
#include "data/Guarded.h"
#include "data/TDM.h"
#include "services/Prompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLegacyImport::TfrmLegacyImport(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("导入旧数据"));
    auto* intro = new QLabel(QStringLiteral(
        "把旧程序的数据库文件 fw.mdb 中的房屋、客户、入住、抄表收费和退房记录导入本程序。"
        "与 fw.mdb 放在同一文件夹的 login.ini 和 fields.ini 一并导入。\n"
        "导入的数据先写入新数据库并检查，确认后才代替当前数据；当前数据库保留在 BackUp "
        "文件夹中。"));
    intro->setWordWrap(true);

    m_file = new QLineEdit;
    m_file->setPlaceholderText(QStringLiteral("旧数据库文件 fw.mdb"));
    m_choose = new QPushButton(QStringLiteral("选择文件..."));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("数据库文件：")));
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_choose);

    m_step = new QLabel;
    m_progress = new QProgressBar;
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_report = new QPlainTextEdit;
    m_report->setReadOnly(true);
    m_report->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_report->setPlaceholderText(QStringLiteral("导入后在这里显示每个表导入的行数和跳过的数据。"));

    m_import = new QPushButton(QStringLiteral("开始导入"));
    m_import->setDefault(true);
    m_close = new QPushButton(QStringLiteral("关闭"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_import);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(fileRow);
    layout->addWidget(m_step);
    layout->addWidget(m_progress);
    layout->addWidget(m_report, 1);
    layout->addLayout(buttons);
    resize(640, 480);

    connect(m_choose, &QPushButton::clicked, this, &TfrmLegacyImport::chooseFile);
    connect(m_import, &QPushButton::clicked, this, &TfrmLegacyImport::startImport);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmLegacyImport::chooseFile() {
    guarded([this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("选择旧数据库文件"), m_file->text(),
            QStringLiteral("Access 数据库 (*.mdb *.MDB *.accdb);;所有文件 (*)"));
        // A cancelled file dialog returns an empty name, which keeps the current text.
        if (!file.isEmpty())
            m_file->setText(file);
    });
}

void TfrmLegacyImport::startImport() {
    guarded([this] {
        // Blanks are trimmed, so a field holding only spaces counts as empty.
        const QString file = m_file->text().trimmed();
        if (file.isEmpty()) {
            showInfo(QStringLiteral("请选择旧数据库文件!"));
            return;
        }
        if (importFile(file)) {
            // The operators and settings are now the old program's: start again with them.
            if (TfrmMain* main = TfrmMain::instance())
                main->endWithoutBackup();
            accept();
        }
    });
}

bool TfrmLegacyImport::importFile(const QString& file) {
    if (!DM)
        return false;
    // The path is read before run, because the confirm step closes the connection.
    const QString dbPath = DM->connection().path();
    m_import->setEnabled(false);
    m_close->setEnabled(false);
    m_choose->setEnabled(false);
    m_report->clear();
    m_progress->setValue(0);
    m_step->setText(QStringLiteral("正在读取 %1 ...").arg(QFileInfo(file).fileName()));
    // Lets the disabled buttons and the first step text paint before the long read. User input is
    // excluded so nothing can be clicked meanwhile.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // These record what the confirm callback did, for the failure handling after run.
    bool closed = false;
    bool declined = false;
    LegacyImport::Report report;
    QString error;
    const bool ok = LegacyImport::run(
        file, dbPath,
        [&](const LegacyImport::Report& r) {
            m_report->setPlainText(r.text());
            m_step->setText(QStringLiteral("新数据库已检查无误"));
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (!askYesNo(QStringLiteral("新数据库已检查无误，共导入 %1 行。\n"
                                         "确定要用导入的数据代替当前数据吗？")
                              .arg(r.importedRows()))) {
                // On No, the message shown later is the error text alone, without the 导入失败
                // heading.
                declined = true;
                return false;
            }
            // Every connection is closed before the file is replaced.
            LoginCheck::Cancel(*DM);
            closed = true;
            return true;
        },
        &report, &error,
        [this](const QString& table, qint64 done, qint64 total) {
            m_step->setText(
                QStringLiteral("正在导入表 %1：%2 / %3 行").arg(table).arg(done).arg(total));
            // Percent of rows done in the current table: 250 of 1000 shows 25, and an empty table
            // (total 0) shows 100. The product is taken in qint64 before dividing, so large counts
            // do not overflow.
            m_progress->setValue(total > 0 ? int(done * 100 / total) : 100);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    m_import->setEnabled(true);
    m_close->setEnabled(true);
    m_choose->setEnabled(true);
    // The report is shown whenever any table was recorded, even on failure, so the operator sees
    // how far the import got.
    if (!report.tables.isEmpty())
        m_report->setPlainText(report.text());
    if (!ok) {
        m_step->setText(QStringLiteral("没有导入"));
        // A reconnect, to the stored ip setting, is needed only when the connection was closed for
        // the swap.
        if (closed) {
            QString again;
            if (!DM->ConnectDatabase(DM->settings().ip, &again))
                showInfo(QStringLiteral("连接不上数据库!\n") + again);
        }
        showInfo(declined ? error : QStringLiteral("导入失败!\n") + error);
        return false;
    }
    m_step->setText(QStringLiteral("导入完毕"));
    m_progress->setValue(100);
    showInfo(QStringLiteral("导入完毕!原数据库已保留在 BackUp 文件夹中。\n"
                            "程序将关闭，请重新启动，用旧程序的操作员登录。"));
    // true lets startImport end the main window and close this dialog.
    return true;
}
