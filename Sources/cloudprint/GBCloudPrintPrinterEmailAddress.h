/*
 * Models the printer's e-mail address as a resource of its own, with a media type and a path
 * component, around one text field.
 */
#pragma once

#include "GBCloudPrintObject.h"

// A cloud printer's e-mail address on the service.
class GBCloudPrintPrinterEmailAddress : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrinterEmailAddress)

    QString resourceName() const override { return QStringLiteral("PrinterEmailAddress"); }
    QString resourceMediaType() const override
    {
        return GBCloudPrint::mediaTypeOfType(QStringLiteral("PrinterEmailAddress"));
    }
    // All lower case and without the "Printer" prefix, so it cannot be derived from
    // resourceName().
    QString pathComponent() const override { return QStringLiteral("emailaddress"); }

    QString email() const { return m_email; }
    void setEmail(const QString &email) { m_email = email; }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override
    {
        GBCloudPrintObject::visitFields(visitor);
        // The field is "EmailAddress"; the longer "PrinterEmailAddress" names the object around
        // it.
        visitor.string(QStringLiteral("EmailAddress"), m_email);
    }

private:
    QString m_email;
};
