/*
 * Builds the XML text of a printable grid report: a centred title band, a page header of column
 * captions, one master line per row, a summary band with money totals and the row count, and a
 * page footer with page numbers. A single pass over the columns lays them side by side, each
 * taking its weight's share of the printable width. The header, master and summary memos of a
 * column are written at the same x and width, so they line up.
 */
#include "reports/GridPrint.h"

namespace GridPrint {

QByteArray templateXml(const QString& title, const QList<Column>& columns, bool landscape) {
    // The A4 side less both 10-unit page margins: 297 − 20 in landscape, 210 − 20 in portrait.
    const qreal width = landscape ? 277 : 190;
    qreal total = 0;
    for (const Column& c : columns)
        total += c.weight;
    // Captions and the title are escaped so characters such as < and & keep the XML well formed.
    auto esc = [](const QString& s) { return s.toHtmlEscaped(); };
    QString header, master, summary;
    qreal x = 0;
    for (const Column& c : columns) {
        // With weights 2, 1, 1 in landscape, the total is 4 and the widths are 138.5, 69.25 and
        // 69.25; if every weight is zero, every width is 0.
        const qreal w = total > 0 ? width * c.weight / total : 0;
        const QString pos = QStringLiteral("x=\"%1\" w=\"%2\"").arg(x, 0, 'f', 2).arg(w, 0, 'f', 2);
        const QString align = c.money ? QStringLiteral(" align=\"right\"") : QString();
        header += QStringLiteral("    <memo %1 y=\"0\" h=\"6\" border=\"all\" fill=\"#e8eef6\" "
                                 "align=\"center\" size=\"7\" bold=\"true\">%2</memo>\n")
                      .arg(pos, esc(c.caption));
        master += QStringLiteral(
                      "    <memo %1 y=\"0\" h=\"5\" border=\"all\" size=\"7\"%2>[%3%4]</memo>\n")
                      .arg(pos, align, c.field, c.money ? QStringLiteral("|0.00") : QString());
        // Only money columns get a total, placed under their own column; other columns leave a gap
        // in the summary band.
        if (c.money)
            summary += QStringLiteral(
                           "    <memo %1 y=\"0\" h=\"6\" border=\"all\" size=\"7\" bold=\"true\" "
                           "align=\"right\">[@sum(%2)|0.00]</memo>\n")
                           .arg(pos, c.field);
        x += w;
    }
    QString xml;
    xml += QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report version=\"1\" title=\"%1\">\n")
               .arg(esc(title));
    xml +=
        QStringLiteral("  <page size=\"A4\" orientation=\"%1\" left=\"10\" top=\"10\" right=\"10\" "
                       "bottom=\"10\"/>\n  <font font=\"Noto Sans CJK SC\" size=\"8\"/>\n")
            .arg(landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    xml += QStringLiteral(
               "  <band type=\"title\" height=\"12\">\n    <memo x=\"0\" y=\"0\" w=\"%1\" h=\"9\" "
               "align=\"center\" size=\"14\" bold=\"true\">%2</memo>\n  </band>\n")
               .arg(width)
               .arg(esc(title));
    xml += QStringLiteral("  <band type=\"pageheader\" height=\"6\">\n") + header +
           QStringLiteral("  </band>\n");
    xml += QStringLiteral("  <band type=\"master\" height=\"5\">\n") + master +
           QStringLiteral("  </band>\n");
    xml += QStringLiteral("  <band type=\"summary\" height=\"8\">\n") + summary +
           QStringLiteral("    <memo x=\"0\" y=\"0\" w=\"40\" h=\"6\" "
                          "size=\"7\">记录数：[@count]</memo>\n  </band>\n");
    xml +=
        QStringLiteral(
            "  <band type=\"pagefooter\" height=\"6\">\n    <memo x=\"0\" y=\"1\" w=\"%1\" h=\"5\" "
            "align=\"center\" size=\"7\">第 [@page] 页 共 [@pages] 页</memo>\n  </band>\n")
            .arg(width);
    xml += QStringLiteral("</report>\n");
    return xml.toUtf8();
}

} // namespace GridPrint
