#pragma once

#include "data/TclassDataType.h"
#include "services/TclassDatetimeBase.h"
#include "services/TclassFileBase.h"
#include "services/TclassRestrictBase.h"

// The service objects every window uses, one instance each, created on first use. Window
// services (showing a window modally, filling a tree, spreadsheet export) live beside the
// windows in services/ui and services/ExcelExport.
class TclassAllClass {
public:
    TclassDataType dataType;
    TclassDatetimeBase datetimeBase;
    TclassFileBase fileBase;
    TclassRestrictBase restrictBase;
};

TclassAllClass& AllClasses();
