#include "PickerDriver.h"

#include "masterdata/ui/TfrmSel_client.h"
#include "masterdata/ui/TfrmSel_fw.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

void typeInto(QWidget* box, const QString& text) {
    box->setFocus();
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

PickerDriver::PickerDriver() {
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &PickerDriver::poll);
}

void PickerDriver::arm(std::function<bool(QDialog*)> act) {
    m_act = std::move(act);
    m_answered = false;
    m_error.clear();
    m_since.start();
    m_timer.start();
}

void PickerDriver::poll() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    const bool shown = dialog && dialog->isVisible();
    const bool late = m_since.elapsed() > kLimitMs;
    // Typing and leaving boxes need the picker to be the active window, as it is for the
    // operator; on a busy machine it can come up a good while after it is shown, so this
    // waits for it rather than for a time. The limit only keeps a broken test from hanging.
    if (shown && !dialog->isActiveWindow() && !late) {
        QApplication::setActiveWindow(dialog);
        return;
    }
    if (shown && m_act(dialog)) {
        m_timer.stop();
        m_answered = m_error.isEmpty();
        return;
    }
    if (late) {
        m_timer.stop();
        m_error = shown ? QStringLiteral("the picker was not the one expected")
                        : QStringLiteral("no picker was opened");
        // A picker left open would wait for the operator for ever.
        if (shown)
            dialog->reject();
    }
}

void PickerDriver::chooseRoom(qint64 id) {
    arm([this, id](QDialog* d) {
        auto* picker = qobject_cast<TfrmSel_fw*>(d);
        if (!picker)
            return false;
        if (!picker->selectRoom(id)) {
            m_error = QStringLiteral("room %1 is not listed").arg(id);
            QTest::mouseClick(picker->backButton(), Qt::LeftButton);
            return true;
        }
        QTest::mouseClick(picker->chooseButton(), Qt::LeftButton);
        return true;
    });
}

void PickerDriver::cancelRoom() {
    arm([](QDialog* d) {
        auto* picker = qobject_cast<TfrmSel_fw*>(d);
        if (!picker)
            return false;
        QTest::mouseClick(picker->backButton(), Qt::LeftButton);
        return true;
    });
}

void PickerDriver::chooseClient(qint64 id) {
    arm([this, id](QDialog* d) {
        auto* picker = qobject_cast<TfrmSel_client*>(d);
        if (!picker)
            return false;
        if (!picker->selectClient(id)) {
            m_error = QStringLiteral("client %1 is not listed").arg(id);
            picker->reject();
            return true;
        }
        QTest::mouseClick(picker->chooseButton(), Qt::LeftButton);
        return true;
    });
}

void PickerDriver::addClient(const QString& name, const QString& idNumber) {
    arm([name, idNumber](QDialog* d) {
        auto* picker = qobject_cast<TfrmSel_client*>(d);
        if (!picker)
            return false;
        QTest::mouseClick(picker->newButton(), Qt::LeftButton);
        typeInto(picker->addBox(QStringLiteral("name")), name);
        typeInto(picker->addBox(QStringLiteral("expand2")), idNumber);
        // Leaving the number fills sex, birth date and native place.
        picker->addBox(QStringLiteral("expand4"))->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(picker->saveButton(), Qt::LeftButton);
        if (picker->isVisible())
            picker->reject();
        return true;
    });
}

void PickerDriver::cancelClient() {
    arm([](QDialog* d) {
        auto* picker = qobject_cast<TfrmSel_client*>(d);
        if (!picker)
            return false;
        picker->reject();
        return true;
    });
}
