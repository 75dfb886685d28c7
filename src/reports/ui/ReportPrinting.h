#pragma once

#include "reports/ReportPrepared.h"

class QPrinter;

// Printing prepared reports on a printer (the print-support module belongs to the windows).
namespace ReportPrinting {

// Prints the pages the printer's range selects (all when none is selected) on paper of
// the template's size. False when painting could not start on the printer.
bool print(const PreparedReport& report, QPrinter* printer);

} // namespace ReportPrinting
