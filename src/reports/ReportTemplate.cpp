/*
 * Reads report templates from XML into a ReportTemplate: a <report> root carrying a version, then
 * an optional <page> and any <font> elements before the bands, then <band> elements holding memo,
 * line and frame objects. Each reader function takes one element's attributes through Attributes,
 * which rejects unknown attribute names and malformed values by throwing TemplateFault with the
 * reader's line number. parse catches that fault and turns it into the error text, so its result
 * is written only when everything is valid. Memo texts are split into literal, field and variable
 * parts at read time by parseText. load wraps parse with file checks and puts the file name into
 * its messages.
 */
#include "reports/ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// This family is given to the template font before any <font> element is read; memos inherit the
// template font unless they set their own attributes.
const QString kDefaultFamily = QStringLiteral("Noto Sans CJK SC");

// Thrown inside the parser only, carries the message for the designer.
struct TemplateFault {
    QString text;
};

// The message is prefixed with the reader's current line number, so it points at the element that
// is being read when the fault is raised.
[[noreturn]] void fault(const QXmlStreamReader& xml, const QString& text) {
    throw TemplateFault{QStringLiteral("第 %1 行：%2").arg(xml.lineNumber()).arg(text)};
}

// Holds a copy of the current start element's attributes. It keeps a reference to the reader only
// for the line number and element name in fault messages, so it must not outlive the reader.
class Attributes {
public:
    explicit Attributes(const QXmlStreamReader& xml) : m_xml(xml), m_attrs(xml.attributes()) {}

    bool has(const char* name) const { return m_attrs.hasAttribute(QLatin1String(name)); }
    QString text(const char* name, const QString& fallback = {}) const {
        return has(name) ? m_attrs.value(QLatin1String(name)).toString() : fallback;
    }
    // An absent attribute gives the fallback. A present value that is not a number, or is
    // negative, faults, so 0 is the smallest value accepted.
    qreal number(const char* name, qreal fallback) const {
        if (!has(name))
            return fallback;
        bool ok = false;
        const qreal v = m_attrs.value(QLatin1String(name)).toDouble(&ok);
        if (!ok || v < 0)
            fault(m_xml, QStringLiteral("属性 %1 应为不小于 0 的数值，而不是 \"%2\"")
                             .arg(QLatin1String(name), text(name)));
        return v;
    }
    // A missing attribute faults. Otherwise the same checks as number apply, and the fallback 0 is
    // never used.
    qreal required(const char* name) const {
        if (!has(name))
            fault(m_xml, QStringLiteral("<%1> 缺少属性 %2")
                             .arg(m_xml.name().toString(), QLatin1String(name)));
        return number(name, 0);
    }
    // Only true/yes/1 and false/no/0 are accepted, in any case. Any other value faults instead of
    // being taken as false.
    bool flag(const char* name, bool fallback) const {
        if (!has(name))
            return fallback;
        const QString v = text(name).toLower();
        if (v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("1"))
            return true;
        if (v == QLatin1String("false") || v == QLatin1String("no") || v == QLatin1String("0"))
            return false;
        fault(m_xml, QStringLiteral("属性 %1 应为 true 或 false，而不是 \"%2\"")
                         .arg(QLatin1String(name), text(name)));
    }
    // Accepts any text that QColor::fromString understands, such as a colour name or #rrggbb.
    // Invalid text faults.
    QColor color(const char* name, const QColor& fallback) const {
        if (!has(name))
            return fallback;
        const QColor c = QColor::fromString(text(name));
        if (!c.isValid())
            fault(m_xml,
                  QStringLiteral("属性 %1 不是颜色：\"%2\"").arg(QLatin1String(name), text(name)));
        return c;
    }
    // Every attribute must be one this element knows, so that a misspelt one is not ignored.
    void allowOnly(std::initializer_list<const char*> names) const {
        // Each attribute that is present is checked against the list, so an element with none of
        // its attributes set passes.
        for (const QXmlStreamAttribute& a : m_attrs) {
            bool known = false;
            for (const char* n : names)
                known = known || a.name() == QLatin1String(n);
            if (!known)
                fault(m_xml, QStringLiteral("<%1> 不认识属性 %2")
                                 .arg(m_xml.name().toString(), a.name().toString()));
        }
    }

private:
    const QXmlStreamReader& m_xml;
    QXmlStreamAttributes m_attrs;
};

// The font starts from base, so each attribute that is left out keeps the inherited value.
ReportFont readFont(const Attributes& a, const ReportFont& base) {
    ReportFont f = base;
    f.family = a.text("font", base.family);
    f.size = a.number("size", base.size);
    // number has already rejected negative values, so only size="0" reaches this line and falls
    // back to the inherited size.
    if (f.size <= 0)
        f.size = base.size;
    f.bold = a.flag("bold", base.bold);
    f.italic = a.flag("italic", base.italic);
    f.underline = a.flag("underline", base.underline);
    return f;
}

// Comma-separated names are trimmed, lowercased and ORed into ReportBorder flags; "left, bottom"
// gives 1|8 = 9. "none" adds nothing, a repeated name sets the same bit again, and an empty or
// missing attribute gives 0.
int readBorders(const QXmlStreamReader& xml, const QString& text) {
    int borders = 0;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString p = part.trimmed().toLower();
        if (p == QLatin1String("all"))
            borders |= BorderAll;
        else if (p == QLatin1String("left"))
            borders |= BorderLeft;
        else if (p == QLatin1String("top"))
            borders |= BorderTop;
        else if (p == QLatin1String("right"))
            borders |= BorderRight;
        else if (p == QLatin1String("bottom"))
            borders |= BorderBottom;
        else if (p != QLatin1String("none"))
            fault(
                xml,
                QStringLiteral("边框 \"%1\" 应为 all、none 或 left、top、right、bottom").arg(part));
    }
    return borders;
}

// The defaults are left and middle, and the values are compared case-sensitively, unlike flags.
// For example, align="right" valign="top" gives AlignRight|AlignTop.
Qt::Alignment readAlign(const QXmlStreamReader& xml, const Attributes& a) {
    Qt::Alignment h = Qt::AlignLeft;
    const QString align = a.text("align", QStringLiteral("left"));
    if (align == QLatin1String("center"))
        h = Qt::AlignHCenter;
    else if (align == QLatin1String("right"))
        h = Qt::AlignRight;
    else if (align == QLatin1String("justify"))
        h = Qt::AlignJustify;
    else if (align != QLatin1String("left"))
        fault(
            xml,
            QStringLiteral("align 应为 left、center、right 或 justify，而不是 \"%1\"").arg(align));
    Qt::Alignment v = Qt::AlignVCenter;
    const QString valign = a.text("valign", QStringLiteral("middle"));
    if (valign == QLatin1String("top"))
        v = Qt::AlignTop;
    else if (valign == QLatin1String("bottom"))
        v = Qt::AlignBottom;
    else if (valign != QLatin1String("middle"))
        fault(xml, QStringLiteral("valign 应为 top、middle 或 bottom，而不是 \"%1\"").arg(valign));
    return h | v;
}

// Memo text written as element content: drop the blank first and last lines and the
// indentation common to all lines, so a long text can be indented with the XML around it.
QString tidyContent(const QString& raw) {
    QStringList lines = raw.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    // indent stays -1 when every line is blank, and in that case nothing is cut.
    qsizetype indent = -1;
    for (const QString& l : lines) {
        if (l.trimmed().isEmpty())
            continue;
        qsizetype n = 0;
        // Spaces and tabs each count as one character. With lines "    a" and "      b" the common
        // indent is 4, which leaves "a" and "  b".
        while (n < l.size() && (l.at(n) == QLatin1Char(' ') || l.at(n) == QLatin1Char('\t')))
            ++n;
        indent = indent < 0 ? n : qMin(indent, n);
    }
    for (QString& l : lines) {
        l = l.mid(qMin(indent < 0 ? 0 : indent, l.size()));
        // Trailing spaces and carriage returns are removed from each line; trailing tabs are kept.
        while (l.endsWith(QLatin1Char(' ')) || l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    return lines.join(QLatin1Char('\n'));
}

// All attributes are read before readElementText, which moves the reader to the end tag. The text
// comes from the text attribute or from the element content, and it is split into parts here so
// that a bad field fails at load time.
ReportObject readMemo(QXmlStreamReader& xml, const ReportFont& font) {
    const Attributes a(xml);
    a.allowOnly({"name", "x", "y", "w", "h", "text", "align", "valign", "font", "size", "bold",
                 "italic", "underline", "wrap", "stretch", "border", "pen", "color", "fill"});
    ReportObject o;
    o.kind = ReportObject::Memo;
    // The line is taken before the content is read, while the reader still stands at the start
    // tag.
    o.sourceLine = int(xml.lineNumber());
    o.name = a.text("name");
    o.rect = QRectF(a.required("x"), a.required("y"), a.required("w"), a.required("h"));
    o.font = readFont(a, font);
    o.align = readAlign(xml, a);
    o.wrap = a.flag("wrap", true);
    o.stretch = a.flag("stretch", false);
    o.borders = readBorders(xml, a.text("border"));
    o.penWidth = a.number("pen", 0.2);
    o.color = a.color("color", Qt::black);
    // An invalid QColor means that the memo is not filled.
    o.fill = a.color("fill", QColor());
    const bool hasAttrText = a.has("text");
    const QString attrText = a.text("text");
    // A child element inside a memo sets a reader error instead of being read as text.
    const QString content = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (xml.hasError())
        return o; // reported by the caller with the reader's own message
    // Content that is only whitespace does not conflict with a text attribute.
    if (hasAttrText && !content.trimmed().isEmpty())
        fault(xml, QStringLiteral("memo 的文字只能写在 text 属性或元素内容中的一处"));
    // Text from the attribute is used exactly as written; only element content is tidied.
    o.text = hasAttrText ? attrText : tidyContent(content);
    QString error;
    if (!ReportTemplate::parseText(o.text, &o.parts, &error))
        throw TemplateFault{QStringLiteral("第 %1 行：%2").arg(o.sourceLine).arg(error)};
    return o;
}

// Coordinates are in mm relative to the band. skipCurrentElement consumes any content, so the band
// loop continues after the end tag.
ReportObject readLine(QXmlStreamReader& xml) {
    const Attributes a(xml);
    a.allowOnly({"x1", "y1", "x2", "y2", "pen", "color"});
    ReportObject o;
    o.kind = ReportObject::Line;
    o.sourceLine = int(xml.lineNumber());
    o.line = QLineF(a.required("x1"), a.required("y1"), a.required("x2"), a.required("y2"));
    o.penWidth = a.number("pen", 0.2);
    o.color = a.color("color", Qt::black);
    xml.skipCurrentElement();
    return o;
}

ReportObject readFrame(QXmlStreamReader& xml) {
    const Attributes a(xml);
    a.allowOnly({"x", "y", "w", "h", "pen", "color", "fill"});
    ReportObject o;
    o.kind = ReportObject::Frame;
    o.sourceLine = int(xml.lineNumber());
    o.rect = QRectF(a.required("x"), a.required("y"), a.required("w"), a.required("h"));
    o.penWidth = a.number("pen", 0.2);
    o.color = a.color("color", Qt::black);
    o.fill = a.color("fill", QColor());
    xml.skipCurrentElement();
    return o;
}

// The type is matched without regard to case. A missing type reads as empty text and faults here.
ReportBand::Kind bandKind(const QXmlStreamReader& xml, const QString& type) {
    const QString t = type.toLower();
    if (t == QLatin1String("title"))
        return ReportBand::Title;
    if (t == QLatin1String("pageheader"))
        return ReportBand::PageHeader;
    if (t == QLatin1String("master"))
        return ReportBand::Master;
    if (t == QLatin1String("summary"))
        return ReportBand::Summary;
    if (t == QLatin1String("pagefooter"))
        return ReportBand::PageFooter;
    fault(xml, QStringLiteral(
                   "未知的区域类型 \"%1\"（可用 title、pageheader、master、summary、pagefooter）")
                   .arg(type));
}

// The paper name is matched without regard to case and defaults to A4. A custom size is required
// to give width and height.
void readPage(QXmlStreamReader& xml, ReportPageSetup* page) {
    const Attributes a(xml);
    a.allowOnly({"size", "orientation", "width", "height", "left", "top", "right", "bottom"});
    const QString size = a.text("size", QStringLiteral("A4")).toUpper();
    static const QList<QPair<QString, QPageSize::PageSizeId>> sizes = {
        {QStringLiteral("A3"), QPageSize::A3},
        {QStringLiteral("A4"), QPageSize::A4},
        {QStringLiteral("A5"), QPageSize::A5},
        {QStringLiteral("A6"), QPageSize::A6},
        {QStringLiteral("B5"), QPageSize::B5},
        {QStringLiteral("LETTER"), QPageSize::Letter},
        {QStringLiteral("CUSTOM"), QPageSize::Custom},
    };
    bool known = false;
    for (const auto& [name, id] : sizes) {
        if (name == size) {
            page->sizeId = id;
            known = true;
        }
    }
    if (!known)
        fault(xml, QStringLiteral("未知的纸张 \"%1\"（可用 A3、A4、A5、A6、B5、Letter、custom）")
                       .arg(a.text("size")));
    if (page->sizeId == QPageSize::Custom) {
        page->customSize = QSizeF(a.required("width"), a.required("height"));
        // number accepts 0, so width="0" passes the attribute check and is rejected here instead.
        if (page->customSize.isEmpty())
            fault(xml, QStringLiteral("自定义纸张的宽度和高度必须大于 0"));
    }
    // Orientation is compared case-sensitively.
    const QString orientation = a.text("orientation", QStringLiteral("portrait"));
    if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
        fault(xml, QStringLiteral("orientation 应为 portrait 或 landscape，而不是 \"%1\"")
                       .arg(orientation));
    page->landscape = orientation == QLatin1String("landscape");
    page->margins = QMarginsF(a.number("left", 10), a.number("top", 10), a.number("right", 10),
                              a.number("bottom", 10));
    // paperSize already reflects the orientation. A4 landscape is 297×210 mm, so the left and
    // right margins together must stay below 297.
    const QSizeF paper = page->paperSize();
    if (page->margins.left() + page->margins.right() >= paper.width() ||
        page->margins.top() + page->margins.bottom() >= paper.height())
        fault(xml, QStringLiteral("页边距大于纸张"));
    xml.skipCurrentElement();
}

// Each band kind may appear only once. Its height must fit the page body: A4 portrait is 297 mm,
// and the default 10+10 mm margins leave 277 mm. Because <page> must come before any band, the
// page used here is final.
void readBand(QXmlStreamReader& xml, ReportTemplate* t) {
    const Attributes a(xml);
    a.allowOnly({"type", "height", "newpage"});
    ReportBand band;
    band.kind = bandKind(xml, a.text("type"));
    for (const ReportBand& b : std::as_const(t->bands)) {
        if (b.kind == band.kind)
            fault(xml, QStringLiteral("区域 \"%1\" 出现了两次").arg(a.text("type")));
    }
    band.height = a.required("height");
    band.newPage = a.flag("newpage", false);
    const QSizeF paper = t->page.paperSize();
    const qreal bodyHeight = paper.height() - t->page.margins.top() - t->page.margins.bottom();
    if (band.height > bodyHeight)
        fault(xml, QStringLiteral("区域高度 %1 毫米超过了纸张可用高度 %2 毫米")
                       .arg(band.height)
                       .arg(bodyHeight));
    // readNextStartElement returns false at the band's end tag, which ends the loop.
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (name == QLatin1String("memo"))
            band.objects << readMemo(xml, t->font);
        else if (name == QLatin1String("line"))
            band.objects << readLine(xml);
        else if (name == QLatin1String("frame"))
            band.objects << readFrame(xml);
        else
            fault(xml, QStringLiteral("区域中不认识的对象 <%1>（可用 memo、line、frame）")
                           .arg(name.toString()));
        // When the reader reports an error, the band is dropped and parse reports the reader's
        // message.
        if (xml.hasError())
            return;
    }
    t->bands << band;
}

} // namespace

// A standard size comes from QPageSize in portrait millimetres, and a custom size is stored as
// portrait too. Both are turned for landscape.
QSizeF ReportPageSetup::paperSize() const {
    const QSizeF portrait =
        sizeId == QPageSize::Custom ? customSize : QPageSize::size(sizeId, QPageSize::Millimeter);
    return landscape ? portrait.transposed() : portrait;
}

// ExactMatch keeps a custom size from being snapped to a nearby standard size. Orientation is not
// part of the QPageSize.
QPageSize ReportPageSetup::pageSize() const {
    if (sizeId == QPageSize::Custom)
        return QPageSize(customSize, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageSize(sizeId);
}

// Returns the first band of the kind; parse allows only one of each.
const ReportBand* ReportTemplate::band(ReportBand::Kind kind) const {
    for (const ReportBand& b : bands) {
        if (b.kind == kind)
            return &b;
    }
    return nullptr;
}

// Unnamed memos never match, so an empty name gives nullptr.
ReportObject* ReportTemplate::findMemo(const QString& name) {
    for (ReportBand& b : bands) {
        for (ReportObject& o : b.objects) {
            if (o.kind == ReportObject::Memo && !o.name.isEmpty() &&
                o.name.compare(name, Qt::CaseInsensitive) == 0)
                return &o;
        }
    }
    return nullptr;
}

const ReportObject* ReportTemplate::findMemo(const QString& name) const {
    // The non-const lookup only reads, so calling it through const_cast leaves the template
    // unchanged.
    return const_cast<ReportTemplate*>(this)->findMemo(name);
}

// Field and Sum columns are collected, with duplicates removed without regard to case and the
// first spelling kept. "[Qty]" followed by "[@sum(qty)]" gives just "Qty".
QStringList ReportTemplate::fieldNames() const {
    QStringList names;
    for (const ReportBand& b : bands) {
        for (const ReportObject& o : b.objects) {
            for (const ReportTextPart& p : o.parts) {
                if ((p.kind == ReportTextPart::Field || p.kind == ReportTextPart::Sum) &&
                    !names.contains(p.text, Qt::CaseInsensitive))
                    names << p.text;
            }
        }
    }
    return names;
}

// Syntax: "[name|format]" is a column, "[@var|format]" is a variable, "[[" is one literal bracket,
// and a ']' outside a field is literal. "Total: [@sum(Amount)|0.00]" gives Literal "Total: "
// followed by Sum "Amount" with format "0.00".
bool ReportTemplate::parseText(const QString& text, QList<ReportTextPart>* parts, QString* error) {
    parts->clear();
    QString literal;
    // Consecutive literal characters are merged into one part, and no empty literal part is ever
    // added.
    auto flush = [&] {
        if (!literal.isEmpty())
            parts->append({ReportTextPart::Literal, literal, {}});
        literal.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('[')) {
            literal += c;
            continue;
        }
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('[')) {
            literal += c; // "[[" writes one bracket
            ++i;
            continue;
        }
        // The first ']' closes the field, so neither a name nor a format can contain ']'.
        const qsizetype end = text.indexOf(QLatin1Char(']'), i + 1);
        if (end < 0) {
            *error = QStringLiteral("字段 \"%1\" 缺少右方括号 ]").arg(text.mid(i, 20));
            return false;
        }
        const QString inner = text.mid(i + 1, end - i - 1);
        const qsizetype bar = inner.indexOf(QLatin1Char('|'));
        // The name is the text before the first '|'. The trimmed rest is the format and may itself
        // contain further '|'.
        const QString head = (bar < 0 ? inner : inner.left(bar)).trimmed();
        ReportTextPart part;
        part.format = bar < 0 ? QString() : inner.mid(bar + 1).trimmed();
        static const QRegularExpression dateLetters(QStringLiteral("[yMdHhms]"));
        // A format is accepted when it has a 0, a # or a date/time letter. "0.00" and "yyyy-MM-dd"
        // pass, while "abc" fails.
        if (!part.format.isEmpty() && !part.format.contains(QLatin1Char('0')) &&
            !part.format.contains(QLatin1Char('#')) && !part.format.contains(dateLetters)) {
            *error = QStringLiteral("字段 \"[%1]\" 的格式不是数字格式（如 0.00）也不是日期格式（如 "
                                    "yyyy-MM-dd）")
                         .arg(inner);
            return false;
        }
        // "[]", "[|0.00]" and a name with '[' inside, such as "[a[b]", are rejected.
        if (head.isEmpty() || head.contains(QLatin1Char('['))) {
            *error = QStringLiteral("字段 \"[%1]\" 没有名称").arg(inner);
            return false;
        }
        if (head.startsWith(QLatin1Char('@'))) {
            // Variable names are lowercased for matching, but the sum's column is cut from head,
            // so it keeps its spelling.
            const QString v = head.mid(1).toLower();
            if (v == QLatin1String("page"))
                part.kind = ReportTextPart::Page;
            else if (v == QLatin1String("pages"))
                part.kind = ReportTextPart::Pages;
            else if (v == QLatin1String("row"))
                part.kind = ReportTextPart::Row;
            else if (v == QLatin1String("count"))
                part.kind = ReportTextPart::Count;
            else if (v == QLatin1String("date"))
                part.kind = ReportTextPart::Date;
            else if (v == QLatin1String("time"))
                part.kind = ReportTextPart::Time;
            else if (v.startsWith(QLatin1String("sum(")) && v.endsWith(QLatin1Char(')')) &&
                     v.size() > 5) {
                part.kind = ReportTextPart::Sum;
                // For head "@sum(x)" (7 chars), mid(5, 1) gives "x". The size > 5 check rejects
                // "@sum()".
                part.text = head.mid(5, head.size() - 6).trimmed();
            } else {
                *error = QStringLiteral("不认识的变量 \"[%1]\"（可用 @page、@pages、@row、@count、"
                                        "@date、@time、@sum(列名)）")
                             .arg(inner);
                return false;
            }
        } else {
            part.kind = ReportTextPart::Field;
            part.text = head;
        }
        flush();
        parts->append(part);
        // i moves to the ']', and the loop's ++i continues after it.
        i = end;
    }
    flush();
    return true;
}

bool ReportTemplate::parse(const QByteArray& data, ReportTemplate* result, QString* error) {
    QXmlStreamReader xml(data);
    // Data that is only whitespace counts as empty.
    if (data.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("文件是空的");
        return false;
    }
    ReportTemplate t;
    t.font.family = kDefaultFamily;
    try {
        // No start element at all means either a reader error or an empty document.
        if (!xml.readNextStartElement()) {
            if (xml.hasError())
                fault(xml, xml.errorString());
            fault(xml, QStringLiteral("文件是空的"));
        }
        if (xml.name() != QLatin1String("report"))
            fault(xml,
                  QStringLiteral("根元素应为 <report>，而不是 <%1>").arg(xml.name().toString()));
        {
            const Attributes a(xml);
            a.allowOnly({"version", "title"});
            if (!a.has("version"))
                fault(xml, QStringLiteral("<report> 缺少属性 version"));
            bool ok = false;
            // The version must be an integer from 1 to CurrentVersion.
            t.version = a.text("version").toInt(&ok);
            if (!ok || t.version < 1 || t.version > CurrentVersion)
                fault(xml, QStringLiteral("模板版本 \"%1\" 不受支持（本程序读取版本 %2）")
                               .arg(a.text("version"))
                               .arg(CurrentVersion));
            t.title = a.text("title");
        }
        bool pageSeen = false;
        while (xml.readNextStartElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("page")) {
                // Only one <page> is allowed, and it must come before the bands because readBand
                // checks band heights against it.
                if (pageSeen || !t.bands.isEmpty())
                    fault(xml, QStringLiteral("<page> 只能有一个，并且写在所有区域之前"));
                readPage(xml, &t.page);
                pageSeen = true;
            } else if (name == QLatin1String("font")) {
                if (!t.bands.isEmpty())
                    fault(xml, QStringLiteral("<font> 要写在所有区域之前"));
                const Attributes a(xml);
                a.allowOnly({"font", "size", "bold", "italic", "underline"});
                // Each <font> starts from the previous template font, so several of them
                // accumulate. Bands read later inherit the result.
                t.font = readFont(a, t.font);
                xml.skipCurrentElement();
            } else if (name == QLatin1String("band")) {
                readBand(xml, &t);
            } else {
                fault(xml, QStringLiteral("不认识的元素 <%1>（可用 page、font、band）")
                               .arg(name.toString()));
            }
            // On a reader error the loop stops, and the reader's own message is reported just
            // below.
            if (xml.hasError())
                break;
        }
        if (xml.hasError())
            fault(xml, xml.errorString());
        if (t.bands.isEmpty())
            fault(xml, QStringLiteral("模板没有任何区域 <band>"));
        // Object names must be unique across all bands, without regard to case, which matches the
        // lookup in findMemo. Objects without a name are skipped.
        QStringList names;
        for (const ReportBand& b : std::as_const(t.bands)) {
            for (const ReportObject& o : b.objects) {
                if (o.name.isEmpty())
                    continue;
                if (names.contains(o.name, Qt::CaseInsensitive))
                    throw TemplateFault{QStringLiteral("第 %1 行：对象名 \"%2\" 重复")
                                            .arg(o.sourceLine)
                                            .arg(o.name)};
                names << o.name;
            }
        }
    } catch (const TemplateFault& f) {
        if (error)
            *error = f.text;
        return false;
    }
    *result = t;
    return true;
}

// Existence is checked before opening, so a missing file and an unreadable one get different
// messages. Only the base file name is stored, after a successful parse.
bool ReportTemplate::load(const QString& path, ReportTemplate* result, QString* error) {
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("报表模板文件不存在：%1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取报表模板文件：%1（%2）")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    QString detail;
    if (!parse(file.readAll(), result, &detail)) {
        if (error)
            *error = QStringLiteral("报表模板文件格式错误：%1\n%2")
                         .arg(QDir::toNativeSeparators(path), detail);
        return false;
    }
    result->fileName = QFileInfo(path).fileName();
    return true;
}
