#pragma once

#include "GBCloudPrintObject.h"

// One printer of the account's list; its link names the printer.
class GBCloudPrintPrinterReference : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrinterReference)

    QString resourceName() const override { return QStringLiteral("PrinterReference"); }

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString modelNumber() const { return m_modelNumber; }
    void setModelNumber(const QString &text) { m_modelNumber = text; }
    QString serialNumber() const { return m_serialNumber; }
    void setSerialNumber(const QString &text) { m_serialNumber = text; }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override
    {
        GBCloudPrintObject::visitFields(visitor);
        visitor.string(QStringLiteral("PrinterName"), m_name);
        visitor.string(QStringLiteral("PrinterModelNumber"), m_modelNumber);
        visitor.string(QStringLiteral("PrinterSerialNumber"), m_serialNumber);
    }

private:
    QString m_name;
    QString m_modelNumber;
    QString m_serialNumber;
};

// The account's printers, or with a printer e-mail set, the printers registered under that
// address.
class GBCloudPrintPrinterReferences : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrinterReferences)

    QString resourceName() const override { return QStringLiteral("Printers"); }
    QString resourceMediaType() const override { return GBCloudPrint::mediaTypeOfType(QStringLiteral("Printers")); }
    QString classEntryPoint() const override { return QStringLiteral("/devices/printers/"); }
    // With a printer e-mail, the class path asking for that address (escaped as a query value).
    QString entryPoint() const override;

    QList<std::shared_ptr<GBCloudPrintPrinterReference>> references() const { return m_references.get(); }
    void setReferences(const QList<std::shared_ptr<GBCloudPrintPrinterReference>> &references)
    {
        m_references.set(references);
    }
    // Not part of the XML.
    QString printerEmail() const { return m_printerEmail; }
    void setPrinterEmail(const QString &email) { m_printerEmail = email; }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override
    {
        GBCloudPrintObject::visitFields(visitor);
        visitor.objects(QStringLiteral("PrinterReference"), m_references);
    }

private:
    GBCloudPrintChildList<GBCloudPrintPrinterReference> m_references { this };
    QString m_printerEmail;
};
