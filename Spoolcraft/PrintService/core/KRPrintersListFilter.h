#pragma once

#include "GBPrinter.h"

#include "foundation/KRObjectsListFilter.h"

// A filter of printers; this one keeps every printer.
class KRPrintersListFilter : public KRObjectsListFilter<GBPrinter::Ptr>
{
public:
    using Ptr = std::shared_ptr<KRObjectsListFilter<GBPrinter::Ptr>>;

    // Closure filters keeping the available, respectively the ready, printers.
    static Ptr availabilityFilter();
    static Ptr readinessFilter();

    bool filterStatusForObject(const GBPrinter::Ptr &printer) const override
    {
        return printer && filterStatusForPrinter(*printer);
    }
    virtual bool filterStatusForPrinter(const GBPrinter &printer) const
    {
        Q_UNUSED(printer);
        return true;
    }
};

// Available Wi-Fi and cloud printers, as chosen by its flags.
class KRPrintersListAllFilter : public KRPrintersListFilter
{
public:
    bool filterStatusForPrinter(const GBPrinter &printer) const override;

    bool isShowingWiFiPrinters() const { return m_showingWiFiPrinters; }
    void setShowingWiFiPrinters(bool showing) { m_showingWiFiPrinters = showing; }
    bool isShowingCloudPrinters() const { return m_showingCloudPrinters; }
    void setShowingCloudPrinters(bool showing) { m_showingCloudPrinters = showing; }
    // Cloud printers that are not in the signed-in account's list.
    bool isShowingAddedCloudPrinters() const { return m_showingAddedCloudPrinters; }
    void setShowingAddedCloudPrinters(bool showing) { m_showingAddedCloudPrinters = showing; }

private:
    bool m_showingWiFiPrinters = true;
    bool m_showingCloudPrinters = true;
    bool m_showingAddedCloudPrinters = false;
};

// Print locations, as found by the text search or the near search.
class KRPrintersListMSVFilter : public KRPrintersListFilter
{
public:
    bool filterStatusForPrinter(const GBPrinter &printer) const override;

    // Drops locations found only by a text search.
    bool isFilteringServicesFoundWithSearchString() const { return m_filteringServicesFoundWithSearchString; }
    void setFilteringServicesFoundWithSearchString(bool filtering)
    {
        m_filteringServicesFoundWithSearchString = filtering;
    }
    // Drops locations found only by the near search.
    bool isFilteringNearServices() const { return m_filteringNearServices; }
    void setFilteringNearServices(bool filtering) { m_filteringNearServices = filtering; }

private:
    bool m_filteringServicesFoundWithSearchString = false;
    bool m_filteringNearServices = false;
};

// What the print-location filter keeps, of the MSR print locations only.
class KRPrintersListMSRFilter : public KRPrintersListMSVFilter
{
public:
    bool filterStatusForPrinter(const GBPrinter &printer) const override;
};
