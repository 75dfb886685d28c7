#pragma once

#include <QString>
#include <functional>

class Connection;

// "数据整理": copies the current room and client data into the leases and bills that carry
// them, marks rooms let or empty, gives each client the room of its lease, removes clients
// without a name and spaces from ID numbers and phones, and copies each room's building into
// all its records. One transaction: a failure leaves the database as it was.
namespace DataTidy {

// Asked before the tidy runs.
QString questionText();
// Told when it is done.
QString doneText();

constexpr int kSteps = 5;
// `step` 1..kSteps is the step under way; `done` of `total` rows of it are through.
using Progress = std::function<void(int step, int done, int total)>;

bool run(Connection& connection, QString* error, const Progress& progress = {});

} // namespace DataTidy
