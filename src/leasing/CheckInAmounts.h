#pragma once

#include <QString>

class Dataset;

// The first-period amounts of a lease on its row of `client_into` (the check-in window's
// current record, in insert or edit state). The room is read by the lease's `fw_id`; the
// rounding follows the setting "金额取整".

// Fills `yjfy`, `rzds`, `rzqt`, `field1`..`field6`, `rzfzts`, `hj` and `ysje` for payment
// type `type` and rent `fwzj`. Returns false, leaving the row as it is, for a type the check-in
// does not offer or a lease without a start date.
bool CalcCheckInAmounts(const QString& type, Dataset& lease, double fwzj);
// The same with the lease's own `jzlx` and `fwzj`.
bool CalcCheckInAmounts(Dataset& lease);

// Writes the paid-until date of a new lease into `zjyxq` and `zjyxq_zx`; returns false and
// writes nothing for a type the check-in does not offer.
bool SetCheckInPaidUntil(Dataset& lease);

// `hj` and `ysje` after the operator changed one of the amounts by hand.
void RecalcCheckInTotal(Dataset& lease);
