#pragma once

#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/protocols/MPPrinterIconRetriever.h"

// A printer as the icon manager sees it. The views keep one per printer they show and compare
// the printer of an arriving icon with printer().
class GBPrinterIconPrinter : public MPPrinterIconPrinter
{
public:
    explicit GBPrinterIconPrinter(GBPrinter::Ptr printer)
        : m_printer(std::move(printer))
    { }
    // Null for a null printer.
    static std::shared_ptr<GBPrinterIconPrinter> forPrinter(const GBPrinter::Ptr &printer);
    // The printer an icon answer is about; null when it is not one of ours.
    static GBPrinter::Ptr printerOf(const MPPrinterIconPrinterPtr &iconPrinter);
    // Whether an icon answer suits the printer shown. The manager fetches once per model and tells
    // every waiting view with the printer that started the fetch, so another printer of the same
    // model gets that answer too.
    static bool isIconFor(const MPPrinterIconPrinterPtr &iconPrinter, const GBPrinter::Ptr &shown);

    const GBPrinter::Ptr &printer() const { return m_printer; }

    QString name() const override { return m_printer->name(); }
    QString makeAndModelName() const override { return m_printer->makeAndModelName(); }
    bool isMSVPrinter() const override;
    bool isMSRPrinter() const override;
    QString IPAddress() const override { return m_printer->IPAddress(); }
    QUrl iconURL() const override { return m_printer->iconURL(); }
    QUrl smallIconURL() const override { return m_printer->smallIconURL(); }

private:
    GBPrinter::Ptr m_printer;
};
