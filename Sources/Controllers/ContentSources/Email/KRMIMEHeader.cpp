/*
 * Stores one header field and resolves its parameters on demand. Writers put parameters in under
 * lower-cased names; parameterForKey then tries the plain name, the starred name and the numbered
 * pieces, in that order, and stores what it resolved under the plain name. That store happens
 * inside a const method, so a mere lookup can change the map, and threads sharing a header need
 * their own locking.
 */
#include "KRMIMEHeader.h"

#include "EmailAdditions.h"
#include "EmailCharset.h"

#include <QtCore/QStringList>

KRMIMEHeader::KRMIMEHeader(const QString &key, const QString &value)
    : m_key(key)
    , m_value(value)
{ }

KRMIMEHeaderPtr KRMIMEHeader::headerWithKey(const QString &key, const QString &value)
{
    return std::make_shared<KRMIMEHeader>(key, value);
}

void KRMIMEHeader::setParameters(const QMap<QString, QString> &parameters)
{
    // Names that differ only in case fall together, and the last in map order wins: of "Name" and
    // "name", the value of "name" stays, because capitals sort first.
    m_parameters.clear();
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        m_parameters.insert(storageKeyForParameterKey(it.key()), it.value());
}

void KRMIMEHeader::setParameter(const QString &value, const QString &key)
{
    if (value.isNull() || key.isNull())
        return;
    m_parameters.insert(storageKeyForParameterKey(key), value);
}

QString KRMIMEHeader::parameterForKey(const QString &key) const
{
    if (key.isNull())
        return {};
    const QString name = storageKeyForParameterKey(key);
    auto plain = m_parameters.constFind(name);
    // A plain parameter wins over an extended one of the same name. Values resolved earlier are
    // also found here, so decoding is not repeated.
    if (plain != m_parameters.cend())
        return plain.value();

    QString extended;
    auto star = m_parameters.constFind(name + QLatin1Char('*'));
    if (star != m_parameters.cend()) {
        extended = star.value();
    } else {
        // For "filename" these become "filename*0*" and "filename*0". Section 0 decides the form
        // for the whole run, so a later piece written in the other form ends the joining.
        const QString encodedFormat = name + QStringLiteral("*%1*");
        const QString plainFormat = name + QStringLiteral("*%1");
        QString format;
        if (m_parameters.contains(encodedFormat.arg(0)))
            format = encodedFormat;
        else if (m_parameters.contains(plainFormat.arg(0)))
            format = plainFormat;
        else
            return {};
        QString joined;
        // Sections are looked up by number because map order would put "name*10" before "name*2".
        // The first gap ends the run: with sections 0, 1 and 3, only 0 and 1 are joined.
        for (int section = 0;; ++section) {
            auto it = m_parameters.constFind(format.arg(section));
            if (it == m_parameters.cend())
                break;
            joined += it.value();
        }
        // Pieces without the trailing star carry no charset prefix, so the joined text is already
        // the final value.
        if (format == plainFormat) {
            m_parameters.insert(name, joined);
            return joined;
        }
        // Encoded pieces are decoded only after joining, since the charset stands in the first
        // piece alone and a multi-byte character may be split between two.
        extended = joined;
    }
    const QString decoded = decodedExtendedValue(extended);
    // A value that cannot be decoded is not stored, so the raw parameters stay as they were and
    // the next lookup tries again.
    if (decoded.isEmpty())
        return {};
    m_parameters.insert(name, decoded);
    return decoded;
}

// charset'language'percent-encoded-text
QString KRMIMEHeader::decodedExtendedValue(const QString &value) const
{
    // In "utf-8'en'a%20b" the quotes are at 5 and 8, giving charset "utf-8" and text "a%20b".
    // Further apostrophes belong to the text; with fewer than two the value is rejected.
    const qsizetype first = value.indexOf(QLatin1Char('\''));
    const qsizetype second = first < 0 ? -1 : value.indexOf(QLatin1Char('\''), first + 1);
    if (second < 0)
        return {};
    const QString charset = value.left(first);
    const QString text = value.mid(second + 1);
    if (text.isEmpty())
        return {};
    // An empty or unknown charset name falls back to UTF-8 rather than losing the value.
    const QString encoding = EmailCharset::isKnownCharset(charset) ? charset : QStringLiteral("UTF-8");
    return EmailAdditions::stringByPercentDecoding(text, encoding);
}

void KRMIMEHeader::removeParameterForKey(const QString &key)
{
    m_parameters.remove(storageKeyForParameterKey(key));
}

QString KRMIMEHeader::headerString() const
{
    QString text = QStringLiteral("%1: %2").arg(m_key, m_value);
    // The semicolon appears only if a parameter follows, as in "Content-Type: text/plain;\n
    // charset=utf-8\n". Parameters come out in map order, with their values as stored and no
    // quotes added.
    text += m_parameters.isEmpty() ? QStringLiteral("\n") : QStringLiteral(";\n");
    const QStringList keys = m_parameters.keys();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        text += QStringLiteral(" %1=%2").arg(keys.at(i), m_parameters.value(keys.at(i)));
        text += i + 1 == keys.size() ? QStringLiteral("\n") : QStringLiteral(";\n");
    }
    return text;
}

QString KRMIMEHeader::description() const
{
    return QStringLiteral("<KRMIMEHeader %1>\n%2")
        .arg(QString::number(reinterpret_cast<quintptr>(this), 16), headerString());
}

KRMIMEHeaderPtr KRMIMEHeader::contentTypeHeader()
{
    return headerWithKey(QStringLiteral("Content-Type"));
}

KRMIMEHeaderPtr KRMIMEHeader::toHeader()
{
    return headerWithKey(QStringLiteral("To"));
}

KRMIMEHeaderPtr KRMIMEHeader::fromHeader()
{
    return headerWithKey(QStringLiteral("From"));
}

KRMIMEHeaderPtr KRMIMEHeader::dateHeader()
{
    return headerWithKey(QStringLiteral("Date"));
}

KRMIMEHeaderPtr KRMIMEHeader::contentTransferEncodingHeader()
{
    return headerWithKey(QStringLiteral("Content-Transfer-Encoding"));
}

KRMIMEHeaderPtr KRMIMEHeader::subjectHeader()
{
    return headerWithKey(QStringLiteral("Subject"));
}

KRMIMEHeaderPtr KRMIMEHeader::messageIDHeader()
{
    return headerWithKey(QStringLiteral("Message-Id"));
}

KRMIMEHeaderPtr KRMIMEHeader::contentDispositionHeader()
{
    return headerWithKey(QStringLiteral("Content-Disposition"));
}

KRMIMEHeaderPtr KRMIMEHeader::contentIDHeader()
{
    return headerWithKey(QStringLiteral("Content-Id"));
}
