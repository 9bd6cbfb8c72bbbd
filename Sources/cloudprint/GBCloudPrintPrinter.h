/*
 * Adds two parts to the printer description: what the printer can do and what it is doing now.
 * Each part sits in a child holder built with this printer as its owner, and the accessors pass
 * shared pointers in and out of it. A visitor given to visitFields meets the inherited description
 * fields first and then these two children.
 */
#pragma once

#include "GBCloudPrintPrinterDescription.h"
#include "GBCloudPrintPrinterStatus.h"
#include "GBCloudPrintPrinterSupportedProcessingElements.h"

// A cloud printer of the account, reached through its link only.
class GBCloudPrintPrinter : public GBCloudPrintPrinterDescription
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrinter)

    QString resourceName() const override { return QStringLiteral("Printer"); }
    QString resourceMediaType() const override { return GBCloudPrint::mediaTypeOfType(QStringLiteral("Printer")); }

    std::shared_ptr<GBCloudPrintPrinterSupportedProcessingElements> supportedProcessingElements() const
    {
        return m_supportedProcessingElements.get();
    }
    void setSupportedProcessingElements(std::shared_ptr<GBCloudPrintPrinterSupportedProcessingElements> elements)
    {
        m_supportedProcessingElements.set(std::move(elements));
    }
    std::shared_ptr<GBCloudPrintPrinterStatus> status() const { return m_status.get(); }
    void setStatus(std::shared_ptr<GBCloudPrintPrinterStatus> status) { m_status.set(std::move(status)); }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override
    {
        // Without this call the name, ID, location and other description fields would be skipped
        // for a full printer.
        GBCloudPrintPrinterDescription::visitFields(visitor);
        // Both names equal the resourceName() of the child's class, so keep the two in step.
        visitor.object(QStringLiteral("PrinterSupportedProcessingElements"), m_supportedProcessingElements);
        visitor.object(QStringLiteral("PrinterStatus"), m_status);
    }

private:
    GBCloudPrintChild<GBCloudPrintPrinterSupportedProcessingElements> m_supportedProcessingElements { this };
    GBCloudPrintChild<GBCloudPrintPrinterStatus> m_status { this };
};
