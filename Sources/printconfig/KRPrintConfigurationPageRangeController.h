#pragma once

#include "KRPrintConfigurationDetailsController.h"
#include "KRPrintConfigurationGroupController.h"

// The page-range group of the tablet print settings: a single-page and a multiple-pages sub-tab, each editing
// its own copy of the print info. Closing the group copies the current sub-tab's range back; with no sub-tab
// chosen the print info keeps its range. The root makes it through its page-range slot, which this file fills
// when the library loads.
class KRPrintConfigurationPageRangeController : public KRPrintConfigurationGroupController
{
public:
    using KRPrintConfigurationGroupController::KRPrintConfigurationGroupController;

    // Everyday documents of more than one page, on a printer that is neither a print location nor printing
    // through the cloud service.
    bool isAvailable() const override;
    void appearAnimated(bool animated) override;
    void disapearAnimated(bool animated) override;
    // The sub-tabs get copies, never the print info itself.
    void onNewPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo) override;
    void setup() override;
};

// A sub-tab: a fresh details view over the sub-tab's print info each time it opens.
class KRPrintConfigurationPageRangeSubTabController : public KRPrintConfigurationDetailsController
{
public:
    using KRPrintConfigurationDetailsController::KRPrintConfigurationDetailsController;

    void appearAnimated(bool animated) override;
    // Passed on to the details view when there is one.
    void setPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo) override;

protected:
    void setupItem(const QString &titleKey, const QString &iconName);
    virtual QString analyticsScreen() const = 0;
    virtual std::shared_ptr<platform::ui::ViewController> newDetailsViewController() = 0;
};

class KRPrintConfigurationPageRangeSingleController : public KRPrintConfigurationPageRangeSubTabController
{
public:
    using KRPrintConfigurationPageRangeSubTabController::KRPrintConfigurationPageRangeSubTabController;
    void setup() override;

protected:
    QString analyticsScreen() const override { return QStringLiteral("/preview/page-range/single"); }
    std::shared_ptr<platform::ui::ViewController> newDetailsViewController() override;
};

class KRPrintConfigurationPageRangeMultipleController : public KRPrintConfigurationPageRangeSubTabController
{
public:
    using KRPrintConfigurationPageRangeSubTabController::KRPrintConfigurationPageRangeSubTabController;
    void setup() override;

protected:
    QString analyticsScreen() const override { return QStringLiteral("/preview/page-range/multiple"); }
    std::shared_ptr<platform::ui::ViewController> newDetailsViewController() override;
};
