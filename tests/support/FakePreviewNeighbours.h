#pragma once

#include "Sources/printers/KRDisclaimerToPrintViewController.h"
#include "Sources/shell/KRActivationManagerViewController.h"
#include "Sources/shell/KRSignInCenterBinding.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "Spoolcraft/PrintService/core/GBPrinterMSVAdditions.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <memory>

// Stand-ins for what the content preview asks of the subsystems built after it: the cloud
// sign-in and its flow, and the print-location facts and disclaimer screen. Each installs itself
// for its own lifetime and puts back "nothing registered" when it goes.
namespace testsupport {

// A sign-in whose state the test sets.
class FakeSignInCenter : public KRSignInCenterBackend
{
public:
    explicit FakeSignInCenter(bool signedIn = false)
        : authorized(signedIn)
    {
        KRSignInCenterBinding::defaultCenter().setBackend(this);
    }
    ~FakeSignInCenter() override { KRSignInCenterBinding::defaultCenter().setBackend(nullptr); }
    bool isAuthorized() const override { return authorized; }
    void invalidate() override { authorized = false; }
    QString preferredActivationTitle() const override { return QStringLiteral("Sign In"); }

    bool authorized = false;
};

// A sign-in flow that counts its starts.
class CountingActivationFlow : public KRActivationManagerViewController
{
public:
    explicit CountingActivationFlow(std::shared_ptr<int> counter)
        : m_counter(std::move(counter))
    {
    }
    void activate() override { ++*m_counter; }

private:
    std::shared_ptr<int> m_counter;
};

class ScopedActivationFlow
{
public:
    ScopedActivationFlow()
    {
        KRActivationManagerViewController::setActivationViewControllerFactory(
            [counter = m_started] { return std::make_shared<CountingActivationFlow>(counter); });
    }
    ~ScopedActivationFlow() { KRActivationManagerViewController::setActivationViewControllerFactory(nullptr); }
    int started() const { return *m_started; }

private:
    std::shared_ptr<int> m_started = std::make_shared<int>(0);
};

// A disclaimer screen the test answers.
class FakeDisclaimerToPrint : public KRDisclaimerToPrintViewController
{
public:
    using KRDisclaimerToPrintViewController::KRDisclaimerToPrintViewController;
};

// Print locations by printer: which printers are public or mobile locations, their file limits
// and disclaimers, and the disclaimer screens made for them.
class FakePrintLocations
{
public:
    struct Location
    {
        bool publicLocation = true; // answers isMSVPrinter
        bool mobileLocation = false; // answers isMSRPrinter
        quint64 maxFiles = 0;
        bool showDisclaimer = false;
        bool permanentDisclaimer = false;
    };

    FakePrintLocations()
        : m_savedKinds(GBPrinterKinds::hooks())
        , m_savedAdditions(GBPrinterMSVAdditions::hooks())
    {
        GBPrinterKinds::hooks().isMSVPrinter = [this](const GBPrinter &printer) {
            const auto *found = find(printer);
            return found && found->publicLocation;
        };
        GBPrinterKinds::hooks().isMSRPrinter = [this](const GBPrinter &printer) {
            const auto *found = find(printer);
            return found && found->mobileLocation;
        };
        auto &additions = GBPrinterMSVAdditions::hooks();
        additions.showDisclaimer = [this](const GBPrinter &printer) {
            const auto *found = find(printer);
            return found && found->showDisclaimer;
        };
        additions.setShowDisclaimer = [this](GBPrinter &printer, bool show) {
            if (auto *found = find(printer))
                found->showDisclaimer = show;
        };
        additions.hasPermanentDisclaimer = [this](const GBPrinter &printer) {
            const auto *found = find(printer);
            return found && found->permanentDisclaimer;
        };
        additions.maxJobFileNumber = [this](const GBPrinter &printer) {
            const auto *found = find(printer);
            return found ? found->maxFiles : quint64(0);
        };
        KRDisclaimerToPrintViewController::setMaker([this](const GBPrinter::Ptr &printer) {
            auto disclaimer = std::make_shared<FakeDisclaimerToPrint>(printer);
            lastDisclaimer = disclaimer;
            ++disclaimersMade;
            return disclaimer;
        });
    }
    ~FakePrintLocations()
    {
        KRDisclaimerToPrintViewController::setMaker(nullptr);
        GBPrinterKinds::hooks() = m_savedKinds;
        GBPrinterMSVAdditions::hooks() = m_savedAdditions;
    }

    // Keyed by the printer's object: the preview asks about the current printer itself.
    void add(const GBPrinter::Ptr &printer, const Location &location) { m_locations.insert(printer.get(), location); }
    Location *find(const GBPrinter &printer)
    {
        const auto found = m_locations.find(&printer);
        return found == m_locations.end() ? nullptr : &found.value();
    }

    std::weak_ptr<FakeDisclaimerToPrint> lastDisclaimer;
    int disclaimersMade = 0;

private:
    GBPrinterKinds::Hooks m_savedKinds;
    GBPrinterMSVAdditions::Hooks m_savedAdditions;
    QHash<const GBPrinter *, Location> m_locations;
};

} // namespace testsupport
