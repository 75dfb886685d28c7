#pragma once

#include "reports/PrintTemplate.h"

class TFrmPreView;

// The one way a window prints: prepares `fileName` with `data` and the named texts and,
// when that succeeds, shows the pages in the shared preview window (or in `preview`)
// modally; the operator prints or exports from there. False when nothing was shown.
bool PrintTemplate(const QString& fileName, const ReportData& data, const ReportTexts& texts = {},
                   TFrmPreView* preview = nullptr);
