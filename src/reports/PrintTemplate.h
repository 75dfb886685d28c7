#pragma once

#include "reports/ReportData.h"
#include "reports/ReportPrepared.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// Texts for the named memos of a template, in the order they are set.
using ReportTexts = QList<QPair<QString, QString>>;

// The template file of `fileName`: a name inside the data folder's report folder
// ("bill.frf"; a leading "report\" or "report/" is accepted), or an absolute path.
QString reportTemplatePath(const QString& fileName);

// Everything a print does before the preview: loads the template, binds `data`, puts the
// named texts into their memos and prepares the pages. A missing or malformed template is
// told to the operator and gives nothing; a named memo that the template lacks is written
// to the error log and the print goes on without it.
std::optional<PreparedReport> prepareTemplate(const QString& fileName, const ReportData& data,
                                              const ReportTexts& texts = {});
