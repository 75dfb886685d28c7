#pragma once

#include "reports/ReportData.h"
#include "reports/ReportPrepared.h"
#include "reports/ReportTemplate.h"

#include <QDateTime>
#include <QStringList>

// Fills a template from one data set and lays it out into pages.
//
// Use: load a template, bind the data, set the texts of named memos, prepare. Preparing
// runs twice over the data: the first pass decides which rows go on which page (so page
// totals and the page count are known), the second writes the final texts.
class ReportEngine {
public:
    // Removes the template, the data and the prepared pages.
    void clear();

    bool loadFromFile(const QString& path);
    bool loadFromData(const QByteArray& xml, const QString& fileName = {});
    bool isLoaded() const { return m_loaded; }
    // Message for the operator when loading or preparing failed.
    QString errorString() const { return m_error; }

    // Not owned; must outlive prepare(). Without data the report has no master rows.
    void setData(const ReportData* data) { m_data = data; }
    // Replaces the whole text of the memo called `objectName` (any case). False when the
    // template has no such memo; the text is then dropped.
    bool setText(const QString& objectName, const QString& text);

    // The day printed by [@date] and [@time]; the current time unless set.
    void setPrintTime(const QDateTime& when) { m_printTime = when; }

    bool prepare();
    const PreparedReport& prepared() const { return m_prepared; }
    const ReportTemplate& reportTemplate() const { return m_template; }
    // Columns the template uses that the bound data does not have (shown empty).
    QStringList missingColumns() const;

    // How a value is shown in a memo, by the format written after '|'. Without a format
    // numbers drop trailing zeros and dates print as yyyy-MM-dd. Number formats: "0",
    // "0.00", "#,##0.00" (decimals after the point, grouping with a comma); "0.00;" also
    // leaves zero blank. Date formats use yyyy, MM, M, dd, d, HH, H, mm, ss.
    static QString formatValue(const QVariant& value, const QString& format);

private:
    struct Placement;
    struct Context;
    QString evaluate(const ReportObject& o, const Context& c) const;
    qreal bandHeight(const ReportBand& band, const Context& c) const;
    void emitBand(const ReportBand& band, const Placement& p, const Context& c,
                  PreparedPage* page) const;

    ReportTemplate m_template;
    bool m_loaded = false;
    QString m_error;
    const ReportData* m_data = nullptr;
    QDateTime m_printTime;
    PreparedReport m_prepared;
};
