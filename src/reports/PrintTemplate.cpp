/*
 * Resolves template file names against the report folder and runs a template through the report
 * engine up to prepared pages. prepareTemplate loads the template, binds the data, sets the named
 * texts and then prepares; a failed load or prepare is shown to the operator and yields nothing.
 */
#include "reports/PrintTemplate.h"

#include "reports/ReportEngine.h"
#include "services/AppPaths.h"
#include "services/Prompt.h"
#include "services/TclassFileBase.h"

#include <QDir>

QString reportTemplatePath(const QString& fileName) {
    // Windows name the files "report\bill.frf" whatever the system.
    QString name = fileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(name))
        return name;
    // For example, "report\bill.frf" becomes "report/bill.frf", then "bill.frf" inside the report
    // folder; the prefix match ignores case.
    if (name.startsWith(QLatin1String("report/"), Qt::CaseInsensitive))
        name = name.mid(7);
    return AppPaths::path(AppFile::ReportDir, name);
}

std::optional<PreparedReport> prepareTemplate(const QString& fileName, const ReportData& data,
                                              const ReportTexts& texts) {
    ReportEngine engine;
    if (!engine.loadFromFile(reportTemplatePath(fileName))) {
        showInfo(engine.errorString());
        return std::nullopt;
    }
    engine.setData(&data);
    for (const auto& [name, text] : texts) {
        if (!engine.setText(name, text))
            TclassFileBase().WriteErrorLog(
                QStringLiteral("报表模板 %1 中没有名为 %2 的文本对象，文字\"%3\"未能打印")
                    .arg(engine.reportTemplate().fileName, name, text));
    }
    if (!engine.prepare()) {
        showInfo(engine.errorString());
        return std::nullopt;
    }
    return engine.prepared();
}
