#pragma once

#include "Sources/ui/KRViewController.h"

#include <memory>

class GBPrintInfo;

// The base of details views shown over the tablet preview: they edit the print info and refresh on update().
class KRiPadPrintConfigurationDetailsViewController : public KRViewController
{
    Q_OBJECT

public:
    explicit KRiPadPrintConfigurationDetailsViewController(const std::shared_ptr<GBPrintInfo> &printInfo)
        : m_printInfo(printInfo)
    { }

    std::shared_ptr<GBPrintInfo> printInfo() const { return m_printInfo; }
    void setPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo) { m_printInfo = printInfo; }
    virtual void update() { }
    void viewWillAppear(bool animated) override;

private:
    std::shared_ptr<GBPrintInfo> m_printInfo;
};
