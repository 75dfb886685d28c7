#pragma once

#include <QDate>
#include <QDateTime>

// The one clock of the program. Every rule, window, repair and the Jet functions date() and
// now() ask it for today and now, so that tests and the --today options can fix the day.
namespace Clock {

QDate today();
QDateTime now(); // whole seconds

// Fixes today (the time of day keeps running) until reset(); an invalid date resets.
void setToday(const QDate& day);
// Fixes the moment itself, for tests that compare stored times.
void setNow(const QDateTime& moment);
void reset();
bool isFixed();

// "YYYY-MM-DD" for a --today option; false when the text is no valid date.
bool setTodayFromText(const QString& text);

} // namespace Clock
