/*
 * Chooses between UTF-8 and GBK by trying a strict UTF-8 decode. It converts to and from GBK
 * through an ICU converter opened for each call and closed before returning. decode reports the
 * encoding it chose, so that encode can write the text back the same way.
 */
#include "services/TextCodec.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>

namespace {

UConverter* openGbk() {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open("GBK", &status);
    // A null converter makes the callers fall back to Latin-1 conversion.
    return U_SUCCESS(status) ? c : nullptr;
}

} // namespace

namespace TextCodec {

Encoding detect(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() is lazy: only converting the result runs the decoder and sets hasError().
    const QString decoded = utf8.decode(bytes);
    Q_UNUSED(decoded);
    return utf8.hasError() ? Encoding::Gbk : Encoding::Utf8;
}

QString fromGbk(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return {};
    UConverter* c = openGbk();
    if (!c)
        return QString::fromLatin1(bytes);
    // The buffer holds one UTF-16 unit per input byte plus one for ICU's terminator. A failed
    // conversion leaves empty text.
    QString out(bytes.size() + 1, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(c, reinterpret_cast<UChar*>(out.data()), out.size(),
                                    bytes.constData(), bytes.size(), &status);
    ucnv_close(c);
    out.truncate(U_SUCCESS(status) ? n : 0);
    return out;
}

QByteArray toGbk(const QString& text) {
    if (text.isEmpty())
        return {};
    UConverter* c = openGbk();
    if (!c)
        return text.toLatin1();
    // The buffer holds two bytes per UTF-16 unit plus two. A failed conversion gives empty bytes.
    QByteArray out(text.size() * 2 + 2, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n =
        ucnv_fromUChars(c, out.data(), out.size(), reinterpret_cast<const UChar*>(text.constData()),
                        text.size(), &status);
    ucnv_close(c);
    out.truncate(U_SUCCESS(status) ? n : 0);
    return out;
}

QString decode(const QByteArray& bytes, Encoding* found) {
    const Encoding e = detect(bytes);
    if (found)
        *found = e;
    if (e == Encoding::Gbk)
        return fromGbk(bytes);
    QByteArray b = bytes;
    // The UTF-8 byte-order mark is stripped so that it does not become a character at the start of
    // the first line.
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    return QString::fromUtf8(b);
}

QByteArray encode(const QString& text, Encoding encoding) {
    return encoding == Encoding::Gbk ? toGbk(text) : text.toUtf8();
}

} // namespace TextCodec
