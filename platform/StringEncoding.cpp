/*
 * Converts between bytes and text in a named character set, using Qt's converters. An encoding is
 * held as its name, and a converter is made for each call, so no state carries over between calls.
 * Failure gives an empty optional instead of text with replacement characters.
 */
#include "StringEncoding.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QStringEncoder>

namespace platform {
namespace {

bool isLatin1Name(const QByteArray &name)
{
    return name == "ISO-8859-1";
}

} // namespace

StringEncoding StringEncoding::utf8()
{
    return StringEncoding("UTF-8");
}

StringEncoding StringEncoding::utf16()
{
    return StringEncoding("UTF-16");
}

StringEncoding StringEncoding::isoLatin1()
{
    return StringEncoding("ISO-8859-1");
}

StringEncoding StringEncoding::shiftJIS()
{
    return StringEncoding("Shift_JIS");
}

StringEncoding StringEncoding::ascii()
{
    return StringEncoding("US-ASCII");
}

StringEncoding StringEncoding::fromIANACharsetName(const QString &name)
{
    const QByteArray latin = name.toLatin1();
    // The name is passed on as a C string, which a null character would cut short.
    if (latin.isEmpty() || latin.contains('\0'))
        return {};
    QStringDecoder decoder(latin.constData());
    if (!decoder.isValid())
        return {};
    // Keeps Qt's own spelling, so "latin1" becomes "ISO-8859-1" and the name comparisons in
    // encode() work.
    return StringEncoding(QByteArray(decoder.name()));
}

QString StringEncoding::IANACharsetName() const
{
    return QString::fromLatin1(m_name).toLower();
}

std::optional<QString> StringEncoding::decode(const QByteArray &bytes) const
{
    if (!isValid())
        return std::nullopt;
    // Stateless makes an incomplete sequence at the end an error instead of keeping it for a next
    // call.
    QStringDecoder decoder(m_name.constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    // The conversion happens on assignment to the QString, so hasError() means something only
    // afterwards.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QByteArray> StringEncoding::encode(const QString &text) const
{
    if (!isValid())
        return std::nullopt;
    // Qt's own Latin-1 encoder replaces what it cannot represent without reporting it.
    if (isLatin1Name(m_name)) {
        for (QChar c : text) {
            // The euro sign, U+20AC, fails here; U+00E9 passes.
            if (c.unicode() > 0xff)
                return std::nullopt;
        }
    }
    // Only UTF-16 gets a byte order mark, which tells the reader the order of its bytes.
    const auto flags = m_name == "UTF-16" ? QStringConverter::Flag::WriteBom | QStringConverter::Flag::Stateless
                                          : QStringConverter::Flag::Stateless;
    QStringEncoder encoder(m_name.constData(), flags);
    if (!encoder.isValid())
        return std::nullopt;
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

} // namespace platform
