#pragma once

#include <QVariantMap>

class Dataset;
class TDM;

// Correcting the rent period of the current bill of the data module's bill dataset: the
// period start and end, with the bill month following the new start.
class RentPeriodCorrection {
public:
    explicit RentPeriodCorrection(TDM& dm);
    Dataset& bill() const { return m_bill; }

    // Showing the dialog: the current bill in edit state; false without one.
    bool Begin();
    // "确定": refuses (told) an end before the start; otherwise the bill month, the period end
    // and the bill are saved with an audit row. True when saved.
    bool Confirm();

private:
    TDM& m_dm;
    Dataset& m_bill;
    QVariantMap m_before;
};
