/*
 * One dialog serves three jobs, picked once at construction from the runtime form kind: 42 selects
 * the backup page, 43 the restore page, and any other value the password page. All three pages are
 * built every time, but confirm branches on the same kind, so only the shown page's work runs.
 * Backup writes the file on a worker thread while a local event loop keeps the progress bar drawn.
 * Restore closes the connections, replaces the database file and asks the main window to end
 * without a backup. The password page asks the data module to change an operator's password.
 */
#include "app/ui/TfrmSmallForm.h"

#include "app/DataSafety.h"
#include "app/LoginCheck.h"
#include "app/ui/TfrmMain.h"
#include "data/Guarded.h"
#include "data/RuntimeSettings.h"
#include "data/TDM.h"
#include "services/AppPaths.h"
#include "services/Clock.h"
#include "services/Prompt.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent>

TfrmSmallForm::TfrmSmallForm(QWidget* parent)
    : QDialog(parent), m_kind(RuntimeSettings::instance().formKind) {
    m_pages = new QStackedWidget;
    m_pages->addWidget(passwordPage());
    m_pages->addWidget(backupPage());
    m_pages->addWidget(restorePage());
    // Indexes follow the addWidget order above: 1 is backup, 2 is restore, and every other kind,
    // including 40, falls back to the password page.
    m_pages->setCurrentIndex(m_kind == 42 ? 1 : m_kind == 43 ? 2 : 0);

    m_ok = new QPushButton(QStringLiteral("确定"));
    // The default button takes any Enter that eventFilter does not consume.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("退出"));
    connect(m_ok, &QPushButton::clicked, this, &TfrmSmallForm::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);
    setMinimumWidth(380);
}

QWidget* TfrmSmallForm::passwordPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    m_operator = new QComboBox;
    if (DM) {
        QSqlQuery q(DM->connection().database());
        // The operators are the baseinfo codes with flag 9, in id order. A failed query just
        // leaves the list empty.
        if (q.exec(QStringLiteral("select code from baseinfo where flag=9 order by id")))
            while (q.next())
                m_operator->addItem(q.value(0).toString());
    }
    // The logged-in operator is preselected only when that name is among the loaded codes;
    // otherwise the combo stays on its first entry.
    const QString current = RuntimeSettings::instance().operatorName;
    if (m_operator->findText(current) >= 0)
        m_operator->setCurrentText(current);
    auto box = [this] {
        auto* e = new QLineEdit;
        e->setEchoMode(QLineEdit::Password);
        // Each box sends its key presses through this dialog's eventFilter, which turns Enter into
        // a move to the next box.
        e->installEventFilter(this);
        return e;
    };
    m_old = box();
    m_new = box();
    m_confirm = box();
    form->addRow(QStringLiteral("操作员："), m_operator);
    form->addRow(QStringLiteral("旧密码："), m_old);
    form->addRow(QStringLiteral("新密码："), m_new);
    form->addRow(QStringLiteral("确认密码："), m_confirm);
    return page;
}

QWidget* TfrmSmallForm::backupPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    m_backupBy = new QLineEdit(RuntimeSettings::instance().operatorName);
    m_backupBy->setReadOnly(true);
    m_backupDate = new QLineEdit(Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
    m_backupDate->setReadOnly(true);
    m_progress = new QProgressBar;
    m_progress->setRange(0, 4);
    // Hidden until a backup starts, and hidden again when it ends.
    m_progress->hide();
    form->addRow(QStringLiteral("备份人："), m_backupBy);
    form->addRow(QStringLiteral("备份时间："), m_backupDate);
    form->addRow(m_progress);
    return page;
}

QWidget* TfrmSmallForm::restorePage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* note = new QLabel(QStringLiteral("        请确定是否要恢复数据！"));
    note->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    layout->addWidget(note);
    auto* hint = new QLabel(QStringLiteral("恢复前的数据库会保留在 BackUp 文件夹中。"));
    layout->addWidget(hint);
    return page;
}

bool TfrmSmallForm::eventFilter(QObject* watched, QEvent* event) {
    // Enter moves on to the next box, as Tab does.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The confirmation box is left out, so Enter there passes through to the dialog and
        // presses the default 确定 button.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched != m_confirm) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Drops the last suffix with its dot and appends .jbk. "d:/bk/may.db" becomes "d:/bk/may.jbk",
// "a.tar.gz" becomes "a.tar.jbk", a name with no suffix just gains ".jbk", and "x.jbk" stays
// "x.jbk".
QString TfrmSmallForm::backupName(const QString& chosen) {
    const QFileInfo info(chosen);
    const QString base =
        info.suffix().isEmpty() ? chosen : chosen.left(chosen.size() - info.suffix().size() - 1);
    return base + QStringLiteral(".jbk");
}

void TfrmSmallForm::confirm() {
    guarded([this] {
        if (m_kind == 42) {
            // Overwrite confirmation is turned off because backupTo refuses an existing file
            // itself, after applying the .jbk extension.
            const QString chosen = QFileDialog::getSaveFileName(
                this, QStringLiteral("数据备份"), AppPaths::path(AppFile::BackupDir),
                QStringLiteral("*.jbk"), nullptr, QFileDialog::DontConfirmOverwrite);
            if (!chosen.isEmpty())
                backupTo(chosen);
            close();
        } else if (m_kind == 43) {
            const QString file = QFileDialog::getOpenFileName(
                this, QStringLiteral("数据恢复"), AppPaths::path(AppFile::BackupDir),
                QStringLiteral("备份文件 (*.jbk *.Jbk *.JBK);;数据库文件 (*.db);;所有文件 (*)"));
            // A cancelled file choice or a Cancel answer closes the dialog without touching the
            // database.
            if (file.isEmpty() || !askOkCancel(QStringLiteral("确定要恢复吗?"))) {
                close();
                return;
            }
            // On failure restoreFrom has already tried to reconnect, so the program keeps running.
            // On success the connections stay closed and the main window is asked to end without
            // backing up.
            if (restoreFrom(file)) {
                if (TfrmMain* main = TfrmMain::instance())
                    main->endWithoutBackup();
            }
            close();
        } else {
            // Kind 40 and any unknown kind land here. The dialog stays open, so a mistyped
            // password can be retried.
            changePassword();
        }
    });
}

bool TfrmSmallForm::backupTo(const QString& chosen) {
    const QString target = backupName(chosen);
    // The check runs on the name with .jbk applied. An existing file is refused rather than
    // overwritten, and the operator must delete it by hand.
    if (QFileInfo::exists(target)) {
        showInfo(QStringLiteral("该文件已经存在,请手工删除该文件,再进行备份?"));
        return false;
    }
    if (!DM)
        return false;
    m_progress->setValue(0);
    m_progress->show();
    // Both buttons are disabled because the local event loop below still delivers clicks while the
    // worker runs.
    m_ok->setEnabled(false);
    m_cancel->setEnabled(false);
    // The file work runs beside the window, which keeps drawing its progress.
    const QString dbPath = DM->connection().path();
    const QString by = RuntimeSettings::instance().operatorName;
    // The worker's whole result comes back through the future as this one value.
    struct Outcome {
        bool ok = false;
        QString error;
        BackupFile::Manifest manifest;
    };
    QProgressBar* bar = m_progress;
    QFutureWatcher<Outcome> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcher<Outcome>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([=] {
        Outcome o;
        o.ok = BackupFile::create(
            dbPath, target, by, &o.error, &o.manifest, [bar](int done, int, const QString&) {
                QMetaObject::invokeMethod(
                    bar, [bar, done] { bar->setValue(done); }, Qt::QueuedConnection);
            });
        return o;
    }));
    // Waits here until the worker finishes while still processing events, so the queued progress
    // updates get painted.
    loop.exec();
    const Outcome o = watcher.result();
    m_ok->setEnabled(true);
    m_cancel->setEnabled(true);
    m_progress->hide();
    if (!o.ok) {
        showInfo(QStringLiteral("备份数据失败!\n") + o.error);
        return false;
    }
    // Only a successful backup is recorded, together with the manifest the creation filled in.
    DataSafety::recordBackup(DM->connection(), target, o.manifest);
    showInfo(QStringLiteral("数据备份成功!"));
    return true;
}

bool TfrmSmallForm::restoreFrom(const QString& file) {
    if (!DM)
        return false;
    const QString dbPath = DM->connection().path();
    // Every connection is closed before the file is replaced.
    LoginCheck::Cancel(*DM);
    QString error;
    if (!DataSafety::restore(file, dbPath, &error)) {
        showInfo(QStringLiteral("数据恢复失败!\n") + error);
        QString again;
        // After a failed restore the data module reconnects using its saved ip setting. A second
        // message appears if even that fails.
        if (!DM->ConnectDatabase(DM->settings().ip, &again))
            showInfo(QStringLiteral("连接不上数据库!\n") + again);
        return false;
    }
    showInfo(QStringLiteral("数据恢复完毕!"));
    return true;
}

void TfrmSmallForm::changePassword() {
    // The new and confirmation passwords are compared after trimming, so surrounding spaces
    // neither cause a mismatch nor become part of the password.
    const QString newPassword = m_new->text().trimmed();
    if (newPassword != m_confirm->text().trimmed()) {
        showInfo(QStringLiteral("新密码和确认密码不一致!"));
        return;
    }
    if (!DM)
        return;
    // A nonzero result is shown as a wrong password and leaves all three boxes filled for a retry.
    // Only success clears them.
    if (DM->SetOperatorPassword(m_operator->currentText(), newPassword, m_old->text().trimmed()) !=
        0) {
        showInfo(QStringLiteral("密码错误!"));
        return;
    }
    showInfo(QStringLiteral("密码修改成功!"));
    m_old->clear();
    m_new->clear();
    m_confirm->clear();
}
