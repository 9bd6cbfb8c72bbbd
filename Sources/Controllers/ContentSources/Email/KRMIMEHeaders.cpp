/*
 * Keeps header fields in a map under their lower-cased names and leaves the reading of raw text to
 * a temporary parser with default settings. The map holds shared pointers, so editing a header
 * obtained from it edits the stored one, but renaming such a header does not move it to a new key.
 */
#include "KRMIMEHeaders.h"

#include "KRMIMEHeadersParser.h"

KRMIMEHeadersPtr KRMIMEHeaders::MIMEHeadersFromString(const QString &block)
{
    return KRMIMEHeadersParser().parseMIMEHeadersString(block);
}

KRMIMEHeadersPtr KRMIMEHeaders::MIMEHeadersFromDictionary(const QMap<QString, QString> &dictionary)
{
    return KRMIMEHeadersParser().parseMIMEHeadersDictionary(dictionary);
}

KRMIMEHeaderPtr KRMIMEHeaders::headerForKey(const QString &key) const
{
    if (key.isNull())
        return nullptr;
    // An absent name gives a null pointer, so callers must check before use.
    return m_headers.value(storageKeyForHeaderKey(key));
}

void KRMIMEHeaders::addHeader(const KRMIMEHeaderPtr &header)
{
    if (!header || header->key().isEmpty())
        return;
    m_headers.insert(storageKeyForHeaderKey(header->key()), header);
}

void KRMIMEHeaders::removeHeader(const KRMIMEHeaderPtr &header)
{
    // Removal goes by name, not identity: a different object stored under the same name is removed
    // too.
    if (header)
        removeHeaderForKey(header->key());
}

void KRMIMEHeaders::removeHeaderForKey(const QString &key)
{
    m_headers.remove(storageKeyForHeaderKey(key));
}

QString KRMIMEHeaders::description() const
{
    QString text
        = QStringLiteral("<KRMIMEHeaders %1>\nHeaders:\n").arg(QString::number(reinterpret_cast<quintptr>(this), 16));
    for (const KRMIMEHeaderPtr &header : m_headers)
        text += header->headerString();
    return text;
}
