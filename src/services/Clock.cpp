/*
 * Holds an optional fixed day or fixed moment behind one mutex and answers today and now from it.
 * setToday and setNow each clear the other's value, so at most one is fixed at a time. reset
 * clears both.
 */
#include "services/Clock.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

struct State {
    QMutex mutex;
    QDate fixedDay;      // today, when fixed
    QDateTime fixedTime; // the moment, when fixed
};

State& state() {
    static State s;
    return s;
}

// Drops milliseconds so that stored times and compared times match.
QDateTime wholeSeconds(const QDateTime& t) {
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

} // namespace

namespace Clock {

QDate today() {
    return now().date();
}

// A fixed moment wins. A fixed day keeps the real time of day, cut to whole seconds.
QDateTime now() {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.fixedTime.isValid())
        return s.fixedTime;
    const QDateTime real = wholeSeconds(QDateTime::currentDateTime());
    if (s.fixedDay.isValid())
        return QDateTime(s.fixedDay, real.time());
    return real;
}

void setToday(const QDate& day) {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.fixedTime = {};
    s.fixedDay = day;
}

void setNow(const QDateTime& moment) {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.fixedDay = {};
    s.fixedTime = moment.isValid() ? wholeSeconds(moment) : QDateTime();
}

void reset() {
    setToday({});
}

bool isFixed() {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return s.fixedDay.isValid() || s.fixedTime.isValid();
}

bool setTodayFromText(const QString& text) {
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return false;
    setToday(d);
    return true;
}

} // namespace Clock
