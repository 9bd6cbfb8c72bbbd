#pragma once

#include "KRMIMEHeader.h"

#include <QtCore/QList>
#include <QtCore/QMap>

class KRMIMEHeaders;
using KRMIMEHeadersPtr = std::shared_ptr<KRMIMEHeaders>;

// The header fields of a message or part, at most one per name (names ignore case; a later field
// of the same name replaces the earlier one).
class KRMIMEHeaders
{
public:
    // A raw header block ("Name: value" lines separated by CR LF, folded lines allowed).
    static KRMIMEHeadersPtr MIMEHeadersFromString(const QString &block);
    // Header name -> raw value.
    static KRMIMEHeadersPtr MIMEHeadersFromDictionary(const QMap<QString, QString> &dictionary);

    QList<KRMIMEHeaderPtr> allHeaders() const { return m_headers.values(); }
    KRMIMEHeaderPtr headerForKey(const QString &key) const;
    // Ignored for a header without a name.
    void addHeader(const KRMIMEHeaderPtr &header);
    void removeHeader(const KRMIMEHeaderPtr &header);
    void removeHeaderForKey(const QString &key);

    KRMIMEHeaderPtr contentTypeHeader() const { return headerForKey(QStringLiteral("Content-Type")); }
    KRMIMEHeaderPtr toHeader() const { return headerForKey(QStringLiteral("To")); }
    KRMIMEHeaderPtr fromHeader() const { return headerForKey(QStringLiteral("From")); }
    KRMIMEHeaderPtr dateHeader() const { return headerForKey(QStringLiteral("Date")); }
    KRMIMEHeaderPtr contentTransferEncodingHeader() const
    {
        return headerForKey(QStringLiteral("Content-Transfer-Encoding"));
    }
    KRMIMEHeaderPtr subjectHeader() const { return headerForKey(QStringLiteral("Subject")); }
    KRMIMEHeaderPtr messageIDHeader() const { return headerForKey(QStringLiteral("Message-Id")); }
    KRMIMEHeaderPtr contentIDHeader() const { return headerForKey(QStringLiteral("Content-Id")); }
    KRMIMEHeaderPtr contentDispositionHeader() const { return headerForKey(QStringLiteral("Content-Disposition")); }

    QString description() const;

    static QString storageKeyForHeaderKey(const QString &key) { return key.toLower(); }

private:
    QMap<QString, KRMIMEHeaderPtr> m_headers;
};
