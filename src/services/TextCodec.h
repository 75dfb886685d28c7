#pragma once

#include <QByteArray>
#include <QString>

// Files written by older installations are GBK; new files are UTF-8. These helpers read
// either and write back in the encoding a file already has.
namespace TextCodec {

enum class Encoding { Utf8, Gbk };

// UTF-8 when the bytes are valid UTF-8 (a BOM is dropped), else GBK.
Encoding detect(const QByteArray& bytes);
QString decode(const QByteArray& bytes, Encoding* found = nullptr);
QByteArray encode(const QString& text, Encoding encoding);

QString fromGbk(const QByteArray& bytes);
QByteArray toGbk(const QString& text);

} // namespace TextCodec
