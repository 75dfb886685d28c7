#include "reports/ui/PrintTemplate.h"

#include "reports/ui/TFrmPreView.h"

bool PrintTemplate(const QString& fileName, const ReportData& data, const ReportTexts& texts,
                   TFrmPreView* preview) {
    const std::optional<PreparedReport> prepared = prepareTemplate(fileName, data, texts);
    if (!prepared)
        return false;
    (preview ? preview : TFrmPreView::shared())->showReport(*prepared);
    return true;
}
