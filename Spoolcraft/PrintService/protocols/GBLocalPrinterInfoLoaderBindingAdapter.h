#pragma once

#include "GBLocalPrinterInfoLoader.h"

#include "Spoolcraft/PrintService/core/KRPrinterCPServiceProviderBinding.h"

#include <memory>

// The printer-info loader as the cloud printer provider of the printing core asks for it: the
// printer's cloud printer ID, answered on the main thread.
class GBLocalPrinterInfoLoaderBindingAdapter : public GBLocalPrinterInfoLoaderBinding, public GBStatusProviderDelegate
{
public:
    // Null for a printer without a raster print service.
    static std::shared_ptr<GBLocalPrinterInfoLoaderBinding> statusProviderForPrinter(const GBPrinter::Ptr &printer);

    explicit GBLocalPrinterInfoLoaderBindingAdapter(std::shared_ptr<GBLocalPrinterInfoLoader> loader);
    ~GBLocalPrinterInfoLoaderBindingAdapter() override;

    const std::shared_ptr<GBLocalPrinterInfoLoader> &loader() const { return m_loader; }

    void setDelegate(GBLocalPrinterInfoLoaderBindingDelegate *delegate) override { m_delegate = delegate; }
    void obtainOrvioerID() override { m_loader->obtainOrvioerID(); }
    void cancelObtainingValues() override { m_loader->cancelObtainingValues(); }

    void statusProvider(GBStatusProvider *provider, const QVariant &value, const QString &key,
        const platform::ErrorPtr &error) override;

private:
    std::shared_ptr<GBLocalPrinterInfoLoader> m_loader;
    GBLocalPrinterInfoLoaderBindingDelegate *m_delegate = nullptr;
};
