#pragma once

#include "KRMIMEHeaders.h"

// Reads raw header blocks into KRMIMEHeaders: unfolds continued lines, decodes RFC 2047 words and,
// for Content-Type and Content-Disposition, splits the value into its main value and parameters.
class KRMIMEHeadersParser
{
public:
    const QString &separator() const { return m_separator; }
    void setSeparator(const QString &v) { m_separator = v; }
    const QString &parameterHyphen() const { return m_parameterHyphen; }
    void setParameterHyphen(const QString &v) { m_parameterHyphen = v; }
    const QString &valueHyphen() const { return m_valueHyphen; }
    void setValueHyphen(const QString &v) { m_valueHyphen = v; }
    QString parameterHyphenWithSeparator() const { return m_separator + m_parameterHyphen; }
    QString valueHyphenWithSeparator() const { return m_separator + m_valueHyphen; }

    KRMIMEHeadersPtr parseMIMEHeadersString(const QString &block) const;
    KRMIMEHeadersPtr parseMIMEHeadersDictionary(const QMap<QString, QString> &dictionary) const;

    // One "Name: value" line; null for a line without a colon.
    KRMIMEHeaderPtr headerFromHeaderString(const QString &line) const;
    KRMIMEHeaderPtr headerWithKey(const QString &key, const QString &valueString) const;
    void setupHeader(KRMIMEHeader &header, const QString &valueString) const;

    // Whether the header's value carries parameters after ";".
    static bool isParameterizedHeaderKey(const QString &key);

private:
    QString unfolded(const QString &text) const;

    QString m_separator = QStringLiteral("\r\n");
    QString m_parameterHyphen = QStringLiteral("\t");
    QString m_valueHyphen = QStringLiteral(" ");
};
