#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QDialog;

// Answers the room or client picker that a window under test opens next, through the picker's
// own list and buttons, as the operator would:
//
//   PickerDriver picker;
//   picker.chooseRoom(roomId);
//   QTest::mouseClick(window.roomPickerButton(), Qt::LeftButton); // the picker opens and closes
//   QVERIFY2(picker.answered(), qPrintable(picker.error()));
class PickerDriver : public QObject {
    Q_OBJECT
public:
    PickerDriver();

    // In the room picker: makes the row of room `id` current and presses 选择.
    void chooseRoom(qint64 id);
    // In the room picker: presses 返回.
    void cancelRoom();
    // In the client picker: makes the row of client `id` current and presses 选择客户.
    void chooseClient(qint64 id);
    // In the client picker: 新增, types the name and identity number, 保存并选择.
    void addClient(const QString& name, const QString& idNumber);
    // In the client picker: closes it with nothing chosen.
    void cancelClient();

    // True once a picker was seen and answered.
    bool answered() const { return m_answered; }
    // What went wrong (no picker within the limit, the row was not listed).
    QString error() const { return m_error; }

private:
    void arm(std::function<bool(QDialog*)> act);
    void poll();

    // Generous: a loaded machine may take many seconds to bring a window up.
    static constexpr qint64 kLimitMs = 120000;

    QTimer m_timer;
    QElapsedTimer m_since;
    std::function<bool(QDialog*)> m_act;
    bool m_answered = false;
    QString m_error;
};
