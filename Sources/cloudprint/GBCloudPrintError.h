/*
 * Models the service's error document as a list object whose items each carry a code, a severity
 * and a text. The fields are bound to their element names in visitFields, through which a visitor
 * reaches them.
 */
#pragma once

#include "GBCloudPrintCompositeObject.h"

// One entry of the service's error document.
class GBCloudPrintError : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintError)

    QString resourceName() const override { return QStringLiteral("Error"); }
    QString resourceMediaType() const override { return GBCloudPrint::mediaTypeOfType(QStringLiteral("Error")); }

    // No value means no code is set, which keeps a code of 0 distinct from a missing one.
    std::optional<qint64> code() const { return m_code; }
    void setCode(std::optional<qint64> code) { m_code = code; }
    QString severity() const { return m_severity; }
    void setSeverity(const QString &severity) { m_severity = severity; }
    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override
    {
        // The base class's fields are visited first; without this call the visitor would miss
        // them.
        GBCloudPrintObject::visitFields(visitor);
        visitor.number(QStringLiteral("Code"), m_code);
        visitor.string(QStringLiteral("Severity"), m_severity);
        visitor.string(QStringLiteral("Text"), m_text);
    }

private:
    std::optional<qint64> m_code;
    QString m_severity;
    QString m_text;
};

// The service's error document: a list of errors.
class GBCloudPrintErrors : public GBCloudPrintCompositeOf<GBCloudPrintError>
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintErrors)

    QString resourceName() const override { return QStringLiteral("Errors"); }
    // GBCloudPrintCompositeOf visits its items under this name; without the override it would use
    // the default "element".
    QString elementName() const override { return QStringLiteral("Error"); }
};
