#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>

#include <memory>

class KRMIMEHeader;
using KRMIMEHeaderPtr = std::shared_ptr<KRMIMEHeader>;

// One MIME header field: its name (case kept), its main value and its parameters. Parameter names
// are stored in lower case, so every parameter operation ignores case.
class KRMIMEHeader
{
public:
    KRMIMEHeader(const QString &key = {}, const QString &value = {});

    static KRMIMEHeaderPtr headerWithKey(const QString &key, const QString &value = {});

    const QString &key() const { return m_key; }
    void setKey(const QString &key) { m_key = key; }
    const QString &value() const { return m_value; }
    void setValue(const QString &value) { m_value = value; }

    QMap<QString, QString> parameters() const { return m_parameters; }
    // Every parameter replaced by the given ones.
    void setParameters(const QMap<QString, QString> &parameters);
    // Nothing happens for a null value or name (a null value does not remove the parameter).
    void setParameter(const QString &value, const QString &key);
    // The value, with RFC 2231 continuations ("name*0", "name*1"...) joined and charset-encoded
    // values ("name*=utf-8''a%20b") decoded; a resolved value is kept under the plain name.
    QString parameterForKey(const QString &key) const;
    void removeParameterForKey(const QString &key);

    // "Name: value" and the parameters, one per line.
    QString headerString() const;
    QString description() const;

    static QString storageKeyForParameterKey(const QString &key) { return key.toLower(); }

    // Well-known headers with a null value.
    static KRMIMEHeaderPtr contentTypeHeader();
    static KRMIMEHeaderPtr toHeader();
    static KRMIMEHeaderPtr fromHeader();
    static KRMIMEHeaderPtr dateHeader();
    static KRMIMEHeaderPtr contentTransferEncodingHeader();
    static KRMIMEHeaderPtr subjectHeader();
    static KRMIMEHeaderPtr messageIDHeader();
    static KRMIMEHeaderPtr contentDispositionHeader();
    static KRMIMEHeaderPtr contentIDHeader();

    // Parameter shortcuts.
    QString contentTypeCharset() const { return parameterForKey(QStringLiteral("charset")); }
    void setContentTypeCharset(const QString &v) { setParameter(v, QStringLiteral("charset")); }
    QString contentTypeBoundary() const { return parameterForKey(QStringLiteral("boundary")); }
    void setContentTypeBoundary(const QString &v) { setParameter(v, QStringLiteral("boundary")); }
    QString contentTypeName() const { return parameterForKey(QStringLiteral("name")); }
    void setContentTypeName(const QString &v) { setParameter(v, QStringLiteral("name")); }
    QString contentTypeType() const { return parameterForKey(QStringLiteral("type")); }
    void setContentTypeType(const QString &v) { setParameter(v, QStringLiteral("type")); }
    QString contentDispositionFileName() const { return parameterForKey(QStringLiteral("filename")); }
    void setContentDispositionFileName(const QString &v) { setParameter(v, QStringLiteral("filename")); }

private:
    QString decodedExtendedValue(const QString &value) const;

    QString m_key;
    QString m_value;
    mutable QMap<QString, QString> m_parameters; // resolved RFC 2231 values are cached here
};
