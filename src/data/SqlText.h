#pragma once

#include <QDate>
#include <QString>

// The pieces that statements built as text paste in. Every text value goes through
// sqlQuoted, so a quote inside a name neither breaks a statement nor changes its meaning.
namespace SqlText {

// 'text' with inner single quotes doubled.
QString quoted(const QString& text);
// The text with single quotes doubled, for pasting between quotes that a statement already has.
QString escaped(const QString& text);
// Typed text for pasting into a LIKE pattern between quotes ("like '%" + likeText(t) + "%'"):
// quotes doubled, and "%", "_" and "[" bracketed so that they match only themselves.
QString likeText(const QString& text);
// A number pasted as is; anything that is not a number becomes null, which matches no row.
QString number(const QString& text);
// 'yyyy-mm-dd'
QString date(const QDate& date);

} // namespace SqlText
