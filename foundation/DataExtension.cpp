#include "DataExtension.h"

#include "platform/StringEncoding.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QStringConverter>

namespace MPExtension {
namespace {

using platform::StringEncoding;

// A byte order mark names its encoding; otherwise UTF-8 is the first guess.
StringEncoding detectedUnicodeEncoding(const QByteArray &bytes)
{
    const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes);
    if (bom && *bom != QStringConverter::Utf8)
        return StringEncoding::fromIANACharsetName(QString::fromLatin1(QStringConverter::nameForEncoding(*bom)));
    return StringEncoding::utf8();
}

// Latin-1 accepts any bytes, and Latin-1 text with accented letters often is valid Shift JIS too
// ("é" followed by a letter forms a double-byte pair). Japanese text nearly always holds a
// double-byte character led by 0x81-0x9F (kana, punctuation, common kanji), bytes that Latin-1
// text never uses (C1 controls), so Shift JIS is taken only when such a pair is there.
bool looksLikeShiftJIS(const QByteArray &bytes)
{
    if (!StringEncoding::shiftJIS().decode(bytes))
        return false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = uchar(bytes[i]);
        if (byte >= 0x81 && byte <= 0x9f)
            return true;
        // Skip the trail byte of other double-byte characters, so it is not taken for a lead.
        if (byte >= 0xe0 && byte <= 0xfc)
            ++i;
    }
    return false;
}

} // namespace

std::optional<QByteArray> initTextDataWithContentsOfURL(const QUrl &url, QString *usedEncoding)
{
    if (!usedEncoding || !url.isLocalFile())
        return std::nullopt;
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;

    StringEncoding encoding = detectedUnicodeEncoding(bytes);
    if (!encoding.decode(bytes)) {
        if (looksLikeShiftJIS(bytes))
            encoding = StringEncoding::shiftJIS();
        else
            encoding = StringEncoding::isoLatin1();
    }
    const QString name = encoding.IANACharsetName();
    *usedEncoding = name.isEmpty() ? QStringLiteral("utf-8") : name;
    return bytes;
}

QString MD5Hash(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

QByteArray base64StringFromData(const QByteArray &data)
{
    constexpr qsizetype LineLength = 76;
    const QByteArray plain = data.toBase64();
    QByteArray text;
    text.reserve(plain.size() + plain.size() / LineLength * 2);
    for (qsizetype at = 0; at < plain.size(); at += LineLength) {
        if (at > 0)
            text.append("\r\n");
        text.append(plain.mid(at, LineLength));
    }
    return text;
}

} // namespace MPExtension
