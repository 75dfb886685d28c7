/*
 * Turns one Jet (Access) SQL statement into SQLite SQL and runs it. tokenize splits the text into
 * tokens that always end with an End token. Parser walks the tokens with a cursor, builds each
 * clause's SQLite text and records a Kind for each expression, using column types read once from
 * the schema script. Any error is thrown as SyntaxError and caught only in translateUncached,
 * which turns it into a Translation that carries the message. translate memoizes results by source
 * text in a mutex-guarded cache, and exec prepares and runs the result on a QSqlQuery, prefixing
 * any error with the source statement.
 */
#include "data/AccessSql.h"

#include "data/DatabaseFile.h"
#include "data/JetFunctions.h"

#include <QCache>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>

// The translation is a recursive-descent parser over the tokens of one statement that writes
// the SQLite text as it goes. Jet's operators and functions whose meaning differs from
// SQLite's become calls of the jet_* functions (JetFunctions.cpp); where the types of both
// operands are known and SQLite already agrees, the plain operator is kept so that indexes
// stay usable.

namespace AccessSql {
namespace {

// ---------------------------------------------------------------------------------------------
// Tokens

enum class Tok { End, Ident, Number, String, Date, Symbol };

// pos is the index of the token's first character in the source text, and messages show it
// counting from 1. The End token's pos is the length of the text.
struct Token {
    Tok type = Tok::End;
    QString text; // name, number, string value, date literal body or symbol
    // Set for a [name], so that name is never taken as a keyword, reserved word or function name.
    bool bracketed = false;
    qsizetype pos = 0;
};

// Thrown from tokenize and from anywhere in Parser, and caught only in translateUncached.
struct SyntaxError {
    QString message;
};

// Describes the token where an error was found, writing texts back in single quotes and dates
// between #.
QString near(const Token& t) {
    switch (t.type) {
    case Tok::End:
        return QStringLiteral("语句结尾");
    case Tok::String:
        return QStringLiteral("'%1'").arg(t.text);
    case Tok::Date:
        return QStringLiteral("#%1#").arg(t.text);
    default:
        return QStringLiteral("“%1”").arg(t.text);
    }
}

// Example: a<>'x''y' gives Ident a, Symbol <>, String x'y, then End. Whitespace only separates
// tokens. The final End token lets the parser look ahead without bounds checks.
QList<Token> tokenize(const QString& s) {
    QList<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    // A name starts with an ASCII letter or underscore, or with any non-ASCII letter, so column
    // names in Chinese tokenize as plain identifiers. Only ASCII digits may continue a name.
    auto isIdentStart = [](QChar c) {
        return (c.unicode() < 128 && (c.isLetter() || c == u'_')) ||
               (c.unicode() >= 128 && c.isLetter());
    };
    auto isIdentChar = [&](QChar c) {
        return isIdentStart(c) || (c.unicode() < 128 && c.isDigit());
    };
    // Only ASCII 0-9 count as digits, unlike QChar::isDigit, which also accepts digits of other
    // scripts.
    auto isDigit = [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        if (c == u'\'' || c == u'"') {
            // Both quote characters delimit texts in Jet; a doubled quote stands for itself.
            t.type = Tok::String;
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) {
                        t.text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                t.text += s[i++];
            }
            if (!closed)
                throw SyntaxError{
                    QStringLiteral("第 %1 个字符开始的文字常量缺少结束的引号").arg(t.pos + 1)};
        } else if (c == u'#') {
            t.type = Tok::Date;
            const qsizetype end = s.indexOf(u'#', i + 1);
            if (end < 0)
                throw SyntaxError{
                    QStringLiteral("第 %1 个字符开始的日期常量缺少结束的 #").arg(t.pos + 1)};
            t.text = s.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (c == u'[') {
            t.type = Tok::Ident;
            t.bracketed = true;
            const qsizetype end = s.indexOf(u']', i + 1);
            if (end < 0 || end == i + 1)
                throw SyntaxError{QStringLiteral("第 %1 个字符开始的名称不完整").arg(t.pos + 1)};
            t.text = s.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(s[i + 1]))) {
            t.type = Tok::Number;
            while (i < n && isDigit(s[i]))
                t.text += s[i++];
            if (i < n && s[i] == u'.') {
                t.text += s[i++];
                while (i < n && isDigit(s[i]))
                    t.text += s[i++];
            }
            if (i + 1 < n && (s[i] == u'e' || s[i] == u'E') &&
                (isDigit(s[i + 1]) ||
                 ((s[i + 1] == u'+' || s[i + 1] == u'-') && i + 2 < n && isDigit(s[i + 2])))) {
                t.text += s[i++];
                t.text += s[i++];
                while (i < n && isDigit(s[i]))
                    t.text += s[i++];
            }
            if (i < n && isIdentChar(s[i]))
                throw SyntaxError{QStringLiteral("第 %1 个字符处的数值不正确").arg(t.pos + 1)};
        } else if (isIdentStart(c)) {
            t.type = Tok::Ident;
            while (i < n && isIdentChar(s[i]))
                t.text += s[i++];
        } else {
            // Two-character operators are tried first so <= is not split into < and =. Any other
            // character, such as !, is rejected.
            t.type = Tok::Symbol;
            const QStringView two = QStringView(s).mid(i, 2);
            if (two == u"<>" || two == u"<=" || two == u">=") {
                t.text = two.toString();
                i += 2;
            } else if (QStringView(u"(),.*+-/\\&=<>;^").contains(c)) {
                t.text = c;
                ++i;
            } else {
                throw SyntaxError{QStringLiteral("第 %1 个字符“%2”无法识别").arg(i + 1).arg(c)};
            }
        }
        out << t;
    }
    Token end;
    end.pos = n;
    out << end;
    return out;
}

// ---------------------------------------------------------------------------------------------
// What the translator knows about a value: enough to keep SQLite's own operators where they
// agree with Jet's.

enum class Kind { Unknown, Num, Text, Date, Bool, Null };

// Yes/no values count as numbers, so arithmetic and comparisons between them and numbers stay
// plain SQLite operators.
bool numeric(Kind k) {
    return k == Kind::Num || k == Kind::Bool;
}
// Dates count as text because date literals and fitted values are written as quoted stored text,
// so two dates, or a date and a text, compare plainly.
bool textual(Kind k) {
    return k == Kind::Text || k == Kind::Date;
}

// Column types by name, from the schema the program creates. A name declared with different
// types in different tables is Unknown.
const QHash<QString, Kind>& columnKinds() {
    // The map is built once, on the first call. Each line between a CREATE TABLE line and a line
    // starting with ) gives its first word, lower-cased, as the name and its second word, without
    // a trailing comma, as the type. For example, zjyxq DATETEXT, gives zjyxq as Date. Any other
    // type word gives Unknown.
    static const QHash<QString, Kind> kinds = [] {
        QHash<QString, Kind> map;
        bool inTable = false;
        const QStringList lines = DatabaseFile::schemaScript().split(u'\n');
        for (const QString& raw : lines) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive)) {
                inTable = true;
                continue;
            }
            if (line.startsWith(u')')) {
                inTable = false;
                continue;
            }
            if (!inTable || line.isEmpty() || line.startsWith(QLatin1String("--")))
                continue;
            const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
            if (parts.size() < 2)
                continue;
            const QString name = parts[0].toLower();
            QString type = parts[1].toUpper();
            if (type.endsWith(u','))
                type.chop(1);
            Kind k = Kind::Unknown;
            if (type == QLatin1String("DATETEXT"))
                k = Kind::Date;
            else if (type == QLatin1String("BOOLEAN"))
                k = Kind::Bool;
            else if (type == QLatin1String("INTEGER") || type == QLatin1String("REAL"))
                k = Kind::Num;
            else if (type == QLatin1String("TEXT"))
                k = Kind::Text;
            // Once a name is Unknown, any later kind also differs from it, so the conflict stays
            // recorded.
            const auto it = map.constFind(name);
            if (it != map.constEnd() && *it != k)
                map[name] = Kind::Unknown;
            else
                map.insert(name, k);
        }
        return map;
    }();
    return kinds;
}

// Holds a sub-expression's SQLite text together with what is known of it; kind decides whether
// operators on it stay plain or go through the jet_* functions.
struct Expr {
    QString sql;
    Kind kind = Kind::Unknown;
    bool column = false; // a bare column reference (SQLite applies its affinity)
    QString columnName;  // lower case, without qualifier
    // The raw literal is kept so LIKE and fitTo can rewrite it. Wrapping a literal in parentheses
    // clears this flag.
    bool stringLiteral = false;
    QString literal;       // value of a string literal
    // Set only by a unary minus applied directly to the literal 1.
    bool minusOne = false; // the number -1 (Jet's true)
};

// A literal LIKE pattern in SQLite's terms: the dialect's bracketed characters "[%]", "[_]" and
// "[[]" stand for the character itself (SqlText::likeText writes typed text so) and become
// characters escaped with a backslash; a backslash of the pattern is escaped too.
QString likePattern(const QString& pattern) {
    // Example: 50[%]a\b becomes '50\%a\\b', and the caller adds ESCAPE '\'. [[] becomes a bare [,
    // since [ has no special meaning in SQLite's LIKE. A single quote is doubled because the
    // result is a quoted literal.
    QString out;
    out.reserve(pattern.size() + 8);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'[' && i + 2 < pattern.size() && pattern[i + 2] == u']' &&
            (pattern[i + 1] == u'%' || pattern[i + 1] == u'_' || pattern[i + 1] == u'[')) {
            if (pattern[i + 1] != u'[')
                out += u'\\';
            out += pattern[i + 1];
            i += 2;
        } else if (c == u'\\') {
            out += QLatin1String("\\\\");
        } else if (c == u'\'') {
            out += QLatin1String("''");
        } else {
            out += c;
        }
    }
    return u'\'' + out + u'\'';
}

// Example: O'Neil becomes 'O''Neil'.
QString quoteText(const QString& value) {
    QString v = value;
    v.replace(u'\'', QLatin1String("''"));
    return u'\'' + v + u'\'';
}

// These are the words the parser treats as keywords. Unless bracketed, they cannot be names, and
// they end an implicit alias. This list is separate from SQLite's keyword list, which identifier
// consults.
const QStringList& reservedWords() {
    static const QStringList words = {
        QStringLiteral("select"), QStringLiteral("from"),    QStringLiteral("where"),
        QStringLiteral("group"),  QStringLiteral("order"),   QStringLiteral("by"),
        QStringLiteral("having"), QStringLiteral("union"),   QStringLiteral("and"),
        QStringLiteral("or"),     QStringLiteral("not"),     QStringLiteral("like"),
        QStringLiteral("is"),     QStringLiteral("in"),      QStringLiteral("between"),
        QStringLiteral("as"),     QStringLiteral("on"),      QStringLiteral("inner"),
        QStringLiteral("left"),   QStringLiteral("right"),   QStringLiteral("outer"),
        QStringLiteral("join"),   QStringLiteral("top"),     QStringLiteral("distinct"),
        QStringLiteral("null"),   QStringLiteral("true"),    QStringLiteral("false"),
        QStringLiteral("mod"),    QStringLiteral("set"),     QStringLiteral("values"),
        QStringLiteral("into"),   QStringLiteral("asc"),     QStringLiteral("desc"),
        QStringLiteral("exists"), QStringLiteral("all"),     QStringLiteral("distinctrow"),
        QStringLiteral("xor"),    QStringLiteral("percent"),
    };
    return words;
}

// A name as SQLite must see it: bracketed when it is one of SQLite's keywords or not a plain
// word (brackets, unlike double quotes, never fall back to a text).
QString identifier(const Token& t) {
    // A name stays unquoted only if it is non-empty, does not start with a digit, uses only ASCII
    // letters, digits and underscore, and is not an SQLite keyword. For example, code stays as it
    // is, order becomes [order], and 房号 becomes [房号].
    bool plain = !t.text.isEmpty() && !t.text[0].isDigit();
    for (const QChar c : t.text)
        if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_')))
            plain = false;
    if (plain) {
        const QByteArray utf8 = t.text.toUtf8();
        if (sqlite3_keyword_check(utf8.constData(), int(utf8.size())))
            plain = false;
    }
    return plain ? t.text : u'[' + t.text + u']';
}

// Each private method consumes the tokens of one grammar rule and returns its SQLite text; every
// error is thrown and none is returned.
class Parser {
public:
    explicit Parser(QList<Token> tokens) : m_tokens(std::move(tokens)) {}

    // SELECT is only peeked here because selectCore expects the word itself. One trailing
    // semicolon is allowed, and anything after it is an error, so ok is set only when the whole
    // text was parsed.
    Translation statement() {
        Translation result;
        if (isWord(peek(), "select")) {
            result.sql = selectStatement();
            result.isSelect = true;
        } else if (acceptWord("insert")) {
            result.sql = insertStatement();
        } else if (acceptWord("update")) {
            result.sql = updateStatement();
        } else if (acceptWord("delete")) {
            result.sql = deleteStatement();
        } else {
            fail(QStringLiteral("只能执行 select、insert、update 或 delete 语句"));
        }
        acceptSymbol(";");
        if (peek().type != Tok::End)
            fail(QStringLiteral("语句在%1处应当结束").arg(near(peek())));
        result.ok = true;
        return result;
    }

private:
    // -- token helpers --------------------------------------------------------------------

    const Token& peek(int k = 0) const {
        // Lookahead past the end always yields the End token.
        const qsizetype i = qMin(m_pos + k, m_tokens.size() - 1);
        return m_tokens[i];
    }
    // The cursor never moves past End, so calling next repeatedly at the end keeps returning End.
    const Token& next() {
        const Token& t = m_tokens[m_pos];
        if (m_pos < m_tokens.size() - 1)
            ++m_pos;
        return t;
    }
    static bool isWord(const Token& t, const char* word) {
        return t.type == Tok::Ident && !t.bracketed &&
               t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    static bool isSymbol(const Token& t, const char* symbol) {
        return t.type == Tok::Symbol && t.text == QLatin1String(symbol);
    }
    static bool isReserved(const Token& t) {
        return t.type == Tok::Ident && !t.bracketed && reservedWords().contains(t.text.toLower());
    }
    bool acceptWord(const char* word) {
        if (!isWord(peek(), word))
            return false;
        next();
        return true;
    }
    bool acceptSymbol(const char* symbol) {
        if (!isSymbol(peek(), symbol))
            return false;
        next();
        return true;
    }
    void expectWord(const char* word) {
        if (!acceptWord(word))
            fail(QStringLiteral("缺少 %1").arg(QString::fromLatin1(word).toUpper()));
    }
    void expectSymbol(const char* symbol) {
        if (!acceptSymbol(symbol))
            fail(QStringLiteral("缺少“%1”").arg(QLatin1String(symbol)));
    }
    // Each level of nesting (brackets, function arguments, sub-queries, NOT and signs) costs
    // stack; typed or generated text could nest deep enough to overflow it, so the depth is
    // limited well below what a 1 MB thread stack holds. A bracket counts two (the expression
    // and its operand), so this allows about a hundred brackets, far more than any statement.
    static constexpr int kMaxNesting = 200;
    // The depth is lowered before throwing because a destructor does not run for an object whose
    // constructor threw; without that, the count would stay raised.
    class Nesting {
    public:
        explicit Nesting(Parser& p) : m_parser(p) {
            if (++m_parser.m_depth > kMaxNesting) {
                --m_parser.m_depth;
                m_parser.fail(QStringLiteral("语句嵌套太深（超过 %1 层）").arg(kMaxNesting));
            }
        }
        ~Nesting() { --m_parser.m_depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& m_parser;
    };

    // The message names the current token and its position counting from 1.
    [[noreturn]] void fail(const QString& what) const {
        const Token& t = peek();
        throw SyntaxError{
            QStringLiteral("%1（第 %2 个字符，%3）").arg(what).arg(t.pos + 1).arg(near(t))};
    }
    // An unbracketed reserved word is refused, so in select from the word from is not taken as a
    // name.
    const Token& expectName() {
        if (peek().type != Tok::Ident || isReserved(peek()))
            fail(QStringLiteral("缺少名称"));
        return next();
    }

    // -- statements -------------------------------------------------------------------------

    QString selectStatement() {
        // TOP is allowed only when no UNION follows, so a single limit applies to the whole query.
        // ORDER BY applies to the combined result, and LIMIT is written after it, where SQLite
        // requires it.
        const Nesting nesting(*this);
        qint64 limit = -1;
        QString sql = selectCore(&limit);
        while (acceptWord("union")) {
            const bool all = acceptWord("all");
            qint64 other = -1;
            const QString core = selectCore(&other);
            if (limit >= 0 || other >= 0)
                fail(QStringLiteral("UNION 的各部分不能使用 TOP"));
            sql += all ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ");
            sql += core;
        }
        if (acceptWord("order")) {
            expectWord("by");
            QStringList items;
            do {
                QString item = expression().sql;
                if (acceptWord("desc"))
                    item += QLatin1String(" DESC");
                else if (acceptWord("asc"))
                    item += QLatin1String(" ASC");
                items << item;
            } while (acceptSymbol(","));
            sql += QLatin1String(" ORDER BY ") + items.join(QLatin1String(", "));
        }
        // Jet's TOP N also returns rows tied with the last one; every caller reads the first
        // rows only, so a plain limit serves.
        if (limit >= 0)
            sql += QStringLiteral(" LIMIT %1").arg(limit);
        return sql;
    }

    // DISTINCTROW and ALL are accepted and dropped. TOP must be an integer literal, so TOP 5.0 is
    // rejected.
    QString selectCore(qint64* limit) {
        expectWord("select");
        QString sql = QStringLiteral("SELECT ");
        if (acceptWord("distinct"))
            sql += QLatin1String("DISTINCT ");
        else if (!acceptWord("distinctrow"))
            acceptWord("all");
        if (acceptWord("top")) {
            if (peek().type != Tok::Number || peek().text.contains(u'.'))
                fail(QStringLiteral("TOP 后应为整数"));
            *limit = next().text.toLongLong();
            if (isWord(peek(), "percent"))
                fail(QStringLiteral("不支持 TOP ... PERCENT"));
        }
        QStringList columns;
        int unnamed = 1000;
        do {
            if (acceptSymbol("*")) {
                columns << QStringLiteral("*");
                continue;
            }
            // Handles the t.* form: the table name, the dot and the star are three tokens, and the
            // two extra next() calls skip the dot and the star.
            if (peek().type == Tok::Ident && isSymbol(peek(1), ".") && isSymbol(peek(2), "*")) {
                columns << identifier(next()) + QLatin1String(".*");
                next();
                next();
                continue;
            }
            const Expr e = expression();
            QString column = e.sql;
            if (acceptWord("as")) {
                column += QLatin1String(" AS ") + alias();
            } else if (peek().type == Tok::Ident && !isReserved(peek())) {
                column += QLatin1String(" AS ") + alias();
            } else if (!e.column) {
                // Jet names unnamed expression columns Expr1000, Expr1001, ...
                column += QStringLiteral(" AS Expr%1").arg(unnamed++);
            }
            columns << column;
        } while (acceptSymbol(","));
        sql += columns.join(QLatin1String(", "));
        if (acceptWord("from")) {
            QStringList tables;
            do
                tables << tableReference();
            while (acceptSymbol(","));
            sql += QLatin1String(" FROM ") + tables.join(QLatin1String(", "));
        }
        if (acceptWord("where"))
            sql += QLatin1String(" WHERE ") + expression().sql;
        if (acceptWord("group")) {
            expectWord("by");
            QStringList items;
            do
                items << expression().sql;
            while (acceptSymbol(","));
            sql += QLatin1String(" GROUP BY ") + items.join(QLatin1String(", "));
        }
        if (acceptWord("having"))
            sql += QLatin1String(" HAVING ") + expression().sql;
        return sql;
    }

    // A quoted alias becomes a bracketed name, so 'Total Rent' becomes [Total Rent] because of the
    // space.
    QString alias() {
        if (peek().type == Tok::String)
            return identifier(Token{Tok::Ident, next().text, true, 0});
        return identifier(expectName());
    }

    // Joins chain to the left. A bare JOIN counts as INNER and is only peeked, so the expectWord
    // call below consumes JOIN on every branch.
    QString tableReference() {
        QString sql = tablePrimary();
        for (;;) {
            QString join;
            if (acceptWord("inner")) {
                join = QStringLiteral(" INNER JOIN ");
            } else if (acceptWord("left")) {
                acceptWord("outer");
                join = QStringLiteral(" LEFT JOIN ");
            } else if (acceptWord("right")) {
                acceptWord("outer");
                join = QStringLiteral(" RIGHT JOIN ");
            } else if (isWord(peek(), "join")) {
                join = QStringLiteral(" INNER JOIN ");
            } else {
                break;
            }
            expectWord("join");
            const QString right = tablePrimary();
            expectWord("on");
            sql += join + right + QLatin1String(" ON ") + expression().sql;
        }
        return sql;
    }

    // A parenthesised SELECT is a derived table and may take an alias. A parenthesised join
    // returns before the alias check.
    QString tablePrimary() {
        QString sql;
        if (acceptSymbol("(")) {
            if (isWord(peek(), "select")) {
                sql = u'(' + selectStatement() + u')';
                expectSymbol(")");
            } else {
                sql = u'(' + tableReference() + u')';
                expectSymbol(")");
                return sql;
            }
        } else {
            sql = identifier(expectName());
        }
        if (acceptWord("as") || (peek().type == Tok::Ident && !isReserved(peek())))
            sql += u' ' + identifier(expectName());
        return sql;
    }

    // Column names are kept so each VALUES item can be fitted to its column by position. The count
    // check runs only when names were given. For example, (flag) VALUES (-1) writes 1 when flag is
    // BOOLEAN.
    QString insertStatement() {
        expectWord("into");
        QString sql = QLatin1String("INSERT INTO ") + identifier(expectName());
        QStringList names;
        if (acceptSymbol("(")) {
            do
                names << expectName().text;
            while (acceptSymbol(","));
            expectSymbol(")");
            QStringList quoted;
            for (const QString& n : names)
                quoted << identifier(Token{Tok::Ident, n, false, 0});
            sql += u'(' + quoted.join(QLatin1String(", ")) + u')';
        }
        if (acceptWord("values")) {
            expectSymbol("(");
            QStringList values;
            do {
                Expr v = expression();
                if (values.size() < names.size())
                    fitToColumn(names[values.size()], v);
                values << v.sql;
            } while (acceptSymbol(","));
            expectSymbol(")");
            if (!names.isEmpty() && names.size() != values.size())
                fail(QStringLiteral("列的个数与值的个数不同"));
            sql += QLatin1String(" VALUES (") + values.join(QLatin1String(", ")) + u')';
        } else if (isWord(peek(), "select")) {
            sql += u' ' + selectStatement();
        } else {
            fail(QStringLiteral("缺少 VALUES 或 SELECT"));
        }
        return sql;
    }

    // Any token other than SET after the table name, such as a comma or a join, stops here, so
    // only one table can be updated.
    QString updateStatement() {
        QString sql = QLatin1String("UPDATE ") + identifier(expectName());
        if (!isWord(peek(), "set"))
            fail(QStringLiteral("UPDATE 只能修改一个表"));
        expectWord("set");
        QStringList sets;
        do {
            Token name = expectName();
            // The qualifier is dropped, so SET t.x = 1 becomes SET x = 1.
            if (acceptSymbol("."))
                name = expectName(); // SQLite names the column without its table
            expectSymbol("=");
            Expr v = expression();
            fitToColumn(name.text, v);
            sets << identifier(name) + QLatin1String(" = ") + v.sql;
        } while (acceptSymbol(","));
        sql += QLatin1String(" SET ") + sets.join(QLatin1String(", "));
        if (acceptWord("where"))
            sql += QLatin1String(" WHERE ") + expression().sql;
        return sql;
    }

    // An optional * or t.* between DELETE and FROM is skipped.
    QString deleteStatement() {
        if (!acceptSymbol("*")) {
            if (peek().type == Tok::Ident && isSymbol(peek(1), ".") && isSymbol(peek(2), "*")) {
                next();
                next();
                next();
            }
        }
        expectWord("from");
        QString sql = QLatin1String("DELETE FROM ") + identifier(expectName());
        if (acceptWord("where"))
            sql += QLatin1String(" WHERE ") + expression().sql;
        return sql;
    }

    // A value written into a column takes the column's form: dates as stored dates, Jet's true
    // (-1) as 1.
    static void fitToColumn(const QString& column, Expr& v) {
        const Kind k = columnKinds().value(column.toLower(), Kind::Unknown);
        fitTo(k, v);
    }
    // A text literal that Jet::parseDate accepts is rewritten in the stored date form; one it
    // rejects is left unchanged. For a yes/no column, -1 becomes 1.
    static void fitTo(Kind k, Expr& v) {
        if (k == Kind::Date && v.stringLiteral) {
            QDateTime dt;
            if (Jet::parseDate(v.literal, &dt)) {
                v.literal = Jet::storedDate(dt);
                v.sql = quoteText(v.literal);
                v.kind = Kind::Date;
            }
        } else if (k == Kind::Bool && v.minusOne) {
            v.sql = QStringLiteral("1");
            v.kind = Kind::Bool;
            v.minusOne = false;
        }
    }

    // -- expressions ------------------------------------------------------------------------
    // Precedence, loosest first: OR, AND, NOT, comparisons, &, + -, MOD, \, * /, unary -, ^.

    Expr expression() { return orExpr(); }

    static Expr boolean(const QString& sql) {
        Expr e;
        e.sql = sql;
        e.kind = Kind::Bool;
        return e;
    }

    // XOR compares its two operands' values with <>. The loop only peeks at XOR and consumes it
    // inside, while OR is consumed by the loop condition.
    Expr orExpr() {
        const Nesting nesting(*this);
        Expr left = andExpr();
        while (acceptWord("or") || isWord(peek(), "xor")) {
            if (acceptWord("xor")) {
                const Expr right = andExpr();
                left = boolean(QStringLiteral("((%1) <> (%2))").arg(left.sql, right.sql));
                continue;
            }
            left = boolean(left.sql + QLatin1String(" OR ") + andExpr().sql);
        }
        return left;
    }

    Expr andExpr() {
        Expr left = notExpr();
        while (acceptWord("and"))
            left = boolean(left.sql + QLatin1String(" AND ") + notExpr().sql);
        return left;
    }

    // NOT binds looser than comparisons, so not a = b becomes NOT a = b. NOT NOT recurses, and
    // each level counts toward the nesting limit.
    Expr notExpr() {
        const Nesting nesting(*this);
        if (acceptWord("not"))
            return boolean(QLatin1String("NOT ") + notExpr().sql);
        return comparison();
    }

    // A comparison operator is consumed once per operand pair, and the result is always a yes/no
    // value.
    Expr comparison() {
        Expr left = concat();
        const Token& t = peek();
        if (t.type == Tok::Symbol && (t.text == u"=" || t.text == u"<>" || t.text == u"<" ||
                                      t.text == u">" || t.text == u"<=" || t.text == u">=")) {
            const QString op = next().text;
            Expr right = concat();
            return compare(left, op, right);
        }
        // NOT is consumed here only before LIKE, IN or BETWEEN. In any other position it is
        // reported as misplaced below.
        const bool negated =
            isWord(peek(), "not") &&
            (isWord(peek(1), "like") || isWord(peek(1), "in") || isWord(peek(1), "between"));
        if (negated)
            next();
        const QString no = negated ? QStringLiteral("NOT ") : QString();
        if (acceptWord("like")) {
            const Expr pattern = concat();
            // Only a literal pattern is converted and gets the ESCAPE clause; an expression
            // pattern is passed through as it is.
            if (pattern.stringLiteral)
                return boolean(left.sql + u' ' + no + QLatin1String("LIKE ") +
                               likePattern(pattern.literal) + QLatin1String(" ESCAPE '\\'"));
            return boolean(left.sql + u' ' + no + QLatin1String("LIKE ") + pattern.sql);
        }
        if (acceptWord("between")) {
            Expr low = concat();
            expectWord("and");
            Expr high = concat();
            // The bounds take the left operand's form, so literals compared with a date or yes/no
            // column are rewritten like any other comparison.
            fitToOperand(left, low);
            fitToOperand(left, high);
            return boolean(
                QStringLiteral("%1 %2BETWEEN %3 AND %4").arg(left.sql, no, low.sql, high.sql));
        }
        if (acceptWord("in")) {
            expectSymbol("(");
            QString list;
            if (isWord(peek(), "select")) {
                list = selectStatement();
            } else {
                QStringList items;
                do {
                    Expr item = concat();
                    fitToOperand(left, item);
                    items << item.sql;
                } while (acceptSymbol(","));
                list = items.join(QLatin1String(", "));
            }
            expectSymbol(")");
            return boolean(left.sql + u' ' + no + QLatin1String("IN (") + list + u')');
        }
        if (negated)
            fail(QStringLiteral("NOT 的位置不正确"));
        // IS must be followed by NULL, optionally after NOT; any other word fails at expectWord.
        if (acceptWord("is")) {
            const bool isNot = acceptWord("not");
            expectWord("null");
            return boolean(left.sql +
                           (isNot ? QLatin1String(" IS NOT NULL") : QLatin1String(" IS NULL")));
        }
        return left;
    }

    // A literal compared with a date column is read as a date, -1 compared with a yes/no
    // column as true.
    static void fitToOperand(const Expr& other, Expr& v) {
        if (other.kind == Kind::Date || other.kind == Kind::Bool)
            fitTo(other.kind, v);
    }

    // Both sides are fitted before the plain test. For example, jzlx = 5 stays plain because one
    // side is a column, while code & 'x' = 5 compares Text with Num and becomes
    // jet_cmp(jet_concat(code, 'x'), 5) = 0.
    static Expr compare(Expr left, const QString& op, Expr right) {
        fitToOperand(left, right);
        fitToOperand(right, left);
        // SQLite converts a value compared with a column to the column's type, as Jet does;
        // two values of the same kind compare alike in both. Other pairs, such as a text
        // expression and a number, go through jet_cmp.
        const bool plain = left.column || right.column || left.kind == Kind::Null ||
                           right.kind == Kind::Null ||
                           (numeric(left.kind) && numeric(right.kind)) ||
                           (textual(left.kind) && textual(right.kind));
        if (plain)
            return boolean(left.sql + u' ' + op + u' ' + right.sql);
        return boolean(QStringLiteral("jet_cmp(%1, %2) %3 0").arg(left.sql, right.sql, op));
    }

    // & always goes through jet_concat, and its result counts as Text whatever the operands'
    // kinds.
    Expr concat() {
        Expr left = additive();
        while (acceptSymbol("&")) {
            const Expr right = additive();
            Expr e;
            e.sql = QStringLiteral("jet_concat(%1, %2)").arg(left.sql, right.sql);
            e.kind = Kind::Text;
            left = e;
        }
        return left;
    }

    // When both sides are Text, + becomes || because Jet's + joins texts. For example, 'a' + 'b'
    // gives ('a' || 'b'). A date plus a number stays a Date, and every other mixed pair goes
    // through jet_add with an Unknown kind.
    Expr additive() {
        Expr left = modulo();
        for (;;) {
            if (acceptSymbol("+")) {
                const Expr right = modulo();
                Expr e;
                if (left.kind == Kind::Null || right.kind == Kind::Null) {
                    e.sql = QStringLiteral("(%1 + %2)").arg(left.sql, right.sql);
                    e.kind = Kind::Null;
                } else if (numeric(left.kind) && numeric(right.kind)) {
                    e.sql = QStringLiteral("(%1 + %2)").arg(left.sql, right.sql);
                    e.kind = Kind::Num;
                } else if (left.kind == Kind::Text && right.kind == Kind::Text) {
                    e.sql = QStringLiteral("(%1 || %2)").arg(left.sql, right.sql);
                    e.kind = Kind::Text;
                } else {
                    e.sql = QStringLiteral("jet_add(%1, %2)").arg(left.sql, right.sql);
                    const bool dateShift = (left.kind == Kind::Date && numeric(right.kind)) ||
                                           (right.kind == Kind::Date && numeric(left.kind));
                    e.kind = dateShift ? Kind::Date : Kind::Unknown;
                }
                left = e;
            } else if (acceptSymbol("-")) {
                // A date minus a number stays a Date, and a date minus a date is a Num. Any other
                // jet_sub result has an Unknown kind.
                const Expr right = modulo();
                Expr e;
                if (left.kind == Kind::Null || right.kind == Kind::Null) {
                    e.sql = QStringLiteral("(%1 - %2)").arg(left.sql, right.sql);
                    e.kind = Kind::Null;
                } else if (numeric(left.kind) && numeric(right.kind)) {
                    e.sql = QStringLiteral("(%1 - %2)").arg(left.sql, right.sql);
                    e.kind = Kind::Num;
                } else {
                    e.sql = QStringLiteral("jet_sub(%1, %2)").arg(left.sql, right.sql);
                    if (left.kind == Kind::Date && numeric(right.kind))
                        e.kind = Kind::Date;
                    else if (left.kind == Kind::Date && right.kind == Kind::Date)
                        e.kind = Kind::Num;
                }
                left = e;
            } else {
                return left;
            }
        }
    }

    static Expr number(const QString& sql) {
        Expr e;
        e.sql = sql;
        e.kind = Kind::Num;
        return e;
    }

    // MOD binds looser than \, which binds looser than * and /. Each step's result counts as Num.
    Expr modulo() {
        Expr left = intDivision();
        while (acceptWord("mod"))
            left = number(QStringLiteral("jet_mod(%1, %2)").arg(left.sql, intDivision().sql));
        return left;
    }

    Expr intDivision() {
        Expr left = multiplicative();
        while (acceptSymbol("\\"))
            left = number(QStringLiteral("jet_intdiv(%1, %2)").arg(left.sql, multiplicative().sql));
        return left;
    }

    // Multiplication stays plain SQLite; division always goes through jet_div.
    Expr multiplicative() {
        Expr left = unary();
        for (;;) {
            if (acceptSymbol("*"))
                left = number(QStringLiteral("(%1 * %2)").arg(left.sql, unary().sql));
            else if (acceptSymbol("/"))
                left = number(QStringLiteral("jet_div(%1, %2)").arg(left.sql, unary().sql));
            else
                return left;
        }
    }

    // Only -1 written as a literal sets minusOne. -x and - -1 do not, because the operand's text
    // must be exactly 1.
    Expr unary() {
        const Nesting nesting(*this);
        if (acceptSymbol("-")) {
            const Expr operand = unary();
            Expr e = number(QStringLiteral("(-%1)").arg(operand.sql));
            e.minusOne = operand.kind == Kind::Num && !operand.column && operand.sql == u"1";
            return e;
        }
        if (acceptSymbol("+"))
            return unary();
        return power();
    }

    // The right operand goes through unary, which parses its own ^ chain, so 2^3^2 becomes
    // jet_pow(2, jet_pow(3, 2)) and 2 ^ -1 is accepted. Unary minus binds looser, so -2^2 becomes
    // (-jet_pow(2, 2)).
    Expr power() {
        Expr left = primary();
        while (acceptSymbol("^"))
            left = number(QStringLiteral("jet_pow(%1, %2)").arg(left.sql, unary().sql));
        return left;
    }

    // A number's text is copied as written. A parenthesised expression keeps its kind and column
    // flag but loses stringLiteral, so ('x') is not rewritten by LIKE or fitTo.
    Expr primary() {
        const Token& t = peek();
        Expr e;
        switch (t.type) {
        case Tok::Number:
            next();
            e.sql = t.text;
            e.kind = Kind::Num;
            return e;
        case Tok::String:
            next();
            e.sql = quoteText(t.text);
            e.kind = Kind::Text;
            e.stringLiteral = true;
            e.literal = t.text;
            return e;
        // The bad date is reported before it is consumed, so the error points at the date token
        // itself.
        case Tok::Date: {
            QDateTime dt;
            if (!Jet::parseDate(t.text, &dt))
                fail(QStringLiteral("日期常量不正确"));
            next();
            e.sql = quoteText(Jet::storedDate(dt));
            e.kind = Kind::Date;
            return e;
        }
        case Tok::Symbol:
            if (acceptSymbol("(")) {
                if (isWord(peek(), "select")) {
                    e.sql = u'(' + selectStatement() + u')';
                    expectSymbol(")");
                    return e;
                }
                e = expression();
                expectSymbol(")");
                e.sql = u'(' + e.sql + u')';
                e.stringLiteral = false;
                return e;
            }
            fail(QStringLiteral("缺少表达式"));
        case Tok::End:
            fail(QStringLiteral("缺少表达式"));
        case Tok::Ident:
            break;
        }
        // Keywords are recognised only when unbracketed, so [null] or [date] is always a column
        // name.
        if (!t.bracketed) {
            if (acceptWord("null")) {
                e.sql = QStringLiteral("NULL");
                e.kind = Kind::Null;
                return e;
            }
            if (acceptWord("true"))
                return boolean(QStringLiteral("1"));
            if (acceptWord("false"))
                return boolean(QStringLiteral("0"));
            if (acceptWord("exists")) {
                expectSymbol("(");
                if (!isWord(peek(), "select"))
                    fail(QStringLiteral("EXISTS 后应为子查询"));
                const QString sub = selectStatement();
                expectSymbol(")");
                return boolean(QLatin1String("EXISTS (") + sub + u')');
            }
            // LEFT and RIGHT are join words too; followed by "(" they are the functions.
            if (isSymbol(peek(1), "(") &&
                (!isReserved(t) || isWord(t, "left") || isWord(t, "right")))
                return call();
            if (isReserved(t))
                fail(QStringLiteral("缺少表达式"));
        }
        // The kind is looked up by the bare lower-case column name, whatever table qualifies it.
        const Token& first = next();
        if (acceptSymbol(".")) {
            const Token& name = expectName();
            e.sql = identifier(first) + u'.' + identifier(name);
            e.columnName = name.text.toLower();
        } else {
            e.sql = identifier(first);
            e.columnName = first.text.toLower();
        }
        e.column = true;
        e.kind = columnKinds().value(e.columnName, Kind::Unknown);
        return e;
    }

    // The name is matched in lower case. * is accepted only as COUNT's single argument, and every
    // other argument is a full expression.
    Expr call() {
        const Token& nameToken = next();
        const QString name = nameToken.text.toLower();
        expectSymbol("(");
        QList<Expr> args;
        bool star = false;
        if (!acceptSymbol(")")) {
            if (name == u"count" && acceptSymbol("*")) {
                star = true;
            } else {
                do
                    args << expression();
                while (acceptSymbol(","));
            }
            expectSymbol(")");
        }
        auto arity = [&](int low, int high) {
            if (args.size() < low || args.size() > high)
                throw SyntaxError{QStringLiteral("函数 %1 的参数个数不正确（第 %2 个字符）")
                                      .arg(nameToken.text)
                                      .arg(nameToken.pos + 1)};
        };
        auto sqlOf = [&](int i) { return args[i].sql; };
        auto simple = [&](const char* fn, Kind kind) {
            QStringList parts;
            for (const Expr& a : args)
                parts << a.sql;
            Expr e;
            e.sql = QLatin1String(fn) + u'(' + parts.join(QLatin1String(", ")) + u')';
            e.kind = kind;
            return e;
        };
        // A Null kind yields to the other side, and two numeric kinds give Num; for example,
        // iif(x, 1, null) is Num. Any other mix gives Unknown.
        auto merge = [](Kind a, Kind b) {
            if (a == Kind::Null)
                return b;
            if (b == Kind::Null || a == b)
                return a;
            if (numeric(a) && numeric(b))
                return Kind::Num;
            return Kind::Unknown;
        };

        if (name == u"count") {
            if (star)
                return number(QStringLiteral("count(*)"));
            arity(1, 1);
            return simple("count", Kind::Num);
        }
        if (star)
            fail(QStringLiteral("只有 COUNT 可以用 *"));
        if (name == u"iif") {
            arity(3, 3);
            Expr e;
            e.sql = QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END")
                        .arg(sqlOf(0), sqlOf(1), sqlOf(2));
            e.kind = merge(args[1].kind, args[2].kind);
            return e;
        }
        if (name == u"isnull") {
            arity(1, 1);
            return boolean(QStringLiteral("(%1 IS NULL)").arg(sqlOf(0)));
        }
        // Without a second argument, the default is an empty text and the kind is Unknown.
        if (name == u"nz") {
            arity(1, 2);
            Expr e;
            e.sql = QStringLiteral("ifnull(%1, %2)")
                        .arg(sqlOf(0), args.size() > 1 ? sqlOf(1) : QStringLiteral("''"));
            e.kind = args.size() > 1 ? merge(args[0].kind, args[1].kind) : Kind::Unknown;
            return e;
        }
        if (name == u"sum" || name == u"avg") {
            arity(1, 1);
            return simple(name == u"sum" ? "sum" : "avg", Kind::Num);
        }
        if (name == u"min" || name == u"max") {
            arity(1, 1);
            // MIN and MAX keep their argument's kind, so the minimum of a date column still
            // compares as a date.
            return simple(name == u"min" ? "min" : "max", args[0].kind);
        }

        struct Mapping {
            const char* jet;
            const char* sqlite;
            int low, high;
            Kind kind;
        };
        // Each entry gives the Jet name, the SQLite function, the lowest and highest argument
        // counts, and the result kind. csng, ccur and cdbl all use jet_cdbl.
        static const Mapping kMappings[] = {
            {"cstr", "jet_cstr", 1, 1, Kind::Text},
            {"cint", "jet_cint", 1, 1, Kind::Num},
            {"clng", "jet_clng", 1, 1, Kind::Num},
            {"cdbl", "jet_cdbl", 1, 1, Kind::Num},
            {"csng", "jet_cdbl", 1, 1, Kind::Num},
            {"ccur", "jet_cdbl", 1, 1, Kind::Num},
            {"cdate", "jet_cdate", 1, 1, Kind::Date},
            {"year", "jet_year", 1, 1, Kind::Num},
            {"month", "jet_month", 1, 1, Kind::Num},
            {"day", "jet_day", 1, 1, Kind::Num},
            {"hour", "jet_hour", 1, 1, Kind::Num},
            {"minute", "jet_minute", 1, 1, Kind::Num},
            {"second", "jet_second", 1, 1, Kind::Num},
            {"datediff", "jet_datediff", 3, 3, Kind::Num},
            {"dateadd", "jet_dateadd", 3, 3, Kind::Date},
            {"now", "jet_now", 0, 0, Kind::Date},
            {"date", "jet_date", 0, 0, Kind::Date},
            {"replace", "replace", 3, 3, Kind::Text},
            {"trim", "trim", 1, 1, Kind::Text},
            {"ltrim", "ltrim", 1, 1, Kind::Text},
            {"rtrim", "rtrim", 1, 1, Kind::Text},
            {"len", "length", 1, 1, Kind::Num},
            {"mid", "jet_mid", 2, 3, Kind::Text},
            {"left", "jet_left", 2, 2, Kind::Text},
            {"right", "jet_right", 2, 2, Kind::Text},
            {"ucase", "upper", 1, 1, Kind::Text},
            {"lcase", "lower", 1, 1, Kind::Text},
            {"val", "jet_val", 1, 1, Kind::Num},
            {"abs", "abs", 1, 1, Kind::Num},
            {"int", "jet_int", 1, 1, Kind::Num},
            {"fix", "jet_fix", 1, 1, Kind::Num},
            {"round", "jet_round", 1, 2, Kind::Num},
        };
        for (const Mapping& m : kMappings) {
            if (name == QLatin1String(m.jet)) {
                arity(m.low, m.high);
                return simple(m.sqlite, m.kind);
            }
        }
        // Any name that is neither handled above nor listed in the table is rejected, with its
        // position in the message.
        throw SyntaxError{QStringLiteral("不支持的函数 %1（第 %2 个字符）")
                              .arg(nameToken.text)
                              .arg(nameToken.pos + 1)};
    }

    QList<Token> m_tokens;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

// Large enough for the statements of a loop over every room of a big office (each names its
// room, so each is a text of its own): the cost of an entry is its size in bytes.
struct Cache {
    QMutex mutex;
    // The cost limit is in the units translate gives each entry, which are roughly bytes.
    QCache<QString, Translation> entries{48 * 1024 * 1024};
};

Cache& cache() {
    static Cache c;
    return c;
}

} // namespace

// Errors from the tokenizer and from the parser both come back as a Translation carrying only the
// message.
Translation translateUncached(const QString& accessSql) {
    try {
        Parser parser(tokenize(accessSql));
        return parser.statement();
    } catch (const SyntaxError& e) {
        Translation t;
        t.error = e.message;
        return t;
    }
}

// The lock is released while translating, so other threads are not held up. Two threads may
// translate the same text, and the later insert replaces the earlier entry. Failed translations
// are cached too. The cost counts two bytes per UTF-16 character plus 200; for example, a
// 100-character statement with 150 characters of SQL and no error costs 2 × 250 + 200 = 700.
Translation translate(const QString& accessSql) {
    Cache& c = cache();
    {
        QMutexLocker lock(&c.mutex);
        if (const Translation* hit = c.entries.object(accessSql))
            return *hit;
    }
    Translation t = translateUncached(accessSql);
    QMutexLocker lock(&c.mutex);
    const qsizetype bytes = 2 * (accessSql.size() + t.sql.size() + t.error.size()) + 200;
    c.entries.insert(accessSql, new Translation(t), bytes);
    return t;
}

// The source statement comes first and the reason on the next line.
QString failure(const QString& accessSql, const QString& reason) {
    return QStringLiteral("%1\n%2").arg(accessSql, reason);
}

// error may be null. A translation error and an SQLite error are both reported with the source
// statement. The translated text is prepared and run with no bound values.
bool exec(QSqlQuery& query, const QString& accessSql, QString* error) {
    const Translation t = translate(accessSql);
    if (!t.ok) {
        if (error)
            *error = failure(accessSql, t.error);
        return false;
    }
    if (!query.prepare(t.sql) || !query.exec()) {
        if (error)
            *error = failure(accessSql, query.lastError().text());
        return false;
    }
    return true;
}

} // namespace AccessSql
