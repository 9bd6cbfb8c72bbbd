/*
 * Gives the printers tests real GBPrinter objects over fake services, with kinds, distance and
 * readiness that a test can change at will. The kind hooks look up a printer's identifier in the
 * fixture's sets each time they are called, so editing a set takes effect for printers made
 * earlier. printer() makes the service and the printer and fills the sets, and
 * ScriptedPrintersList feeds such printers to a list screen with matching change notices.
 */
#pragma once

#include "tests/Sources/ui/UIFixture.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "Spoolcraft/PrintService/core/KRPrintServicesAccountManagerBinding.h"
#include "foundation/KRObjectsListBase.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"

#include <QtCore/QSet>

// The printers views on a phone-sized window with a manual clock, and printers of every kind:
// the kinds a printer has are set by the test through the printing core's kind hooks, which the
// fixture restores afterwards, as it does the signed-in cloud user.
namespace printerstest {

// A service whose readiness the test sets.
class ReadyingPrintService : public FakePrintService
{
public:
    using FakePrintService::FakePrintService;
    bool ready = true;
    // Readiness needs both flags, so a service that is not available is not ready even with ready
    // left at true.
    bool isReady() const override { return available && ready; }
};

// A list of printers whose changes the test makes and announces.
class ScriptedPrintersList : public KRObjectsListBase<GBPrinter::Ptr>
{
public:
    QList<GBPrinter::Ptr> objects() override { return printers; }

    void insert(qsizetype at, const GBPrinter::Ptr &printer)
    {
        // The list is changed before the notice goes out, so a delegate that calls objects() in
        // response finds the new contents. The other two changes keep the same order.
        printers.insert(at, printer);
        notifyDelegateDidInsertObjects({ printer }, { at });
    }
    void remove(qsizetype at)
    {
        const auto printer = printers.takeAt(at);
        // The index is the printer's place before the removal, which is no longer its own when the
        // delegate hears of it.
        notifyDelegateDidRemoveObjects({ printer }, { at });
    }
    void move(qsizetype from, qsizetype to)
    {
        // The target index counts after the printer was taken out: in A, B, C a move from 0 to 2
        // leaves B, C, then inserts at 2 and gives B, C, A.
        const auto printer = printers.takeAt(from);
        printers.insert(to, printer);
        notifyDelegateDidChangeObjectIndex(printer, from, to);
    }

    // Filling this directly sends no notice, which suits contents set up before a delegate
    // listens.
    QList<GBPrinter::Ptr> printers;
};

// Delegates are not kept, so changing the user announces nothing; it is seen when cloudUser() is
// asked next.
class FakeAccounts : public KRPrintServicesAccountManagerBinding
{
public:
    void addDelegate(KRPrintServicesAccountManagerDelegate *) override { }
    void removeDelegate(KRPrintServicesAccountManagerDelegate *) override { }
    QString cloudUser() const override { return user; }
    bool hasMSRUser() const override { return false; }
    QString user;
};

// Sets and distances are keyed by printer identifier, and a printer in none of them has no kind
// and no distance.
struct PrinterKinds
{
    QSet<QString> wifi, cloud, msv, msr, securePull;
    QHash<QString, double> distance;
};

class PrintersUITest : public KRUITest
{
protected:
    void SetUp() override
    {
        KRUITest::SetUp();
        savedHooks = GBPrinterKinds::hooks();
        // Builds a hook from a pointer to one of the sets. The hooks capture the fixture itself,
        // so TearDown has to replace them before the fixture is destroyed.
        auto has = [this](QSet<QString> PrinterKinds::*set) {
            return [this, set](const GBPrinter &printer) { return (kinds.*set).contains(printer.identifier()); };
        };
        auto &hooks = GBPrinterKinds::hooks();
        hooks.isWiFiPrinter = has(&PrinterKinds::wifi);
        hooks.isCloudPrintPrinter = has(&PrinterKinds::cloud);
        hooks.isMSVPrinter = has(&PrinterKinds::msv);
        hooks.isMSRPrinter = has(&PrinterKinds::msr);
        hooks.isSecurePullPrintQueue = has(&PrinterKinds::securePull);
        hooks.distance = [this](const GBPrinter &printer) -> std::optional<double> {
            const auto found = kinds.distance.constFind(printer.identifier());
            // An unlisted printer gives no value, which differs from a listed distance of 0.
            return found == kinds.distance.constEnd() ? std::nullopt : std::optional<double>(*found);
        };
        accounts = std::make_shared<FakeAccounts>();
        KRPrintServicesAccountManagerBinding::setDefaultManager(accounts);
    }
    void TearDown() override
    {
        KRPrintServicesAccountManagerBinding::setDefaultManager(nullptr);
        GBPrinterKinds::hooks() = savedHooks;
        KRUITest::TearDown();
    }

    void setTablet() { platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad); }

    // A printer whose identifier is its serial; kinds name the sets it joins ("wifi", "cloud",
    // "msv", "msr", "pull").
    GBPrinter::Ptr printer(
        const QString &serial, const QStringList &kindNames = {}, bool available = true, bool ready = true)
    {
        auto service = std::make_shared<ReadyingPrintService>(GBPrintService::TRAKPrintServiceType, serial);
        service->available = available;
        service->ready = ready;
        service->readableName = serial + QStringLiteral(" Office");
        service->serviceName = QStringLiteral("Model ") + serial;
        // Kept so that a test can change availability or readiness later. A second printer with
        // the same serial replaces the entry.
        services[serial] = service;
        auto made = GBPrinter::printerWithPrintService(service);
        const QString id = made->identifier();
        for (const QString &kind : kindNames) {
            if (kind == "wifi")
                kinds.wifi << id;
            else if (kind == "cloud")
                kinds.cloud << id;
            else if (kind == "msv")
                kinds.msv << id;
            else if (kind == "msr") {
                // An "msr" printer joins both sets, so the hooks report it as MSV too; "msv" alone
                // does not make it MSR.
                kinds.msr << id;
                kinds.msv << id;
            } else if (kind == "pull")
                kinds.securePull << id;
        }
        return made;
    }

    static bool showsImage(const platform::ui::ImageView *view, const QString &name)
    {
        const QImage named = platform::NamedImageCache::imageNamed(name);
        // Copies of one QImage share a cache key, so this compares identity and not pixels. The
        // null check is needed because two null images would also have equal keys.
        return !named.isNull() && view->image().image.cacheKey() == named.cacheKey();
    }

    PrinterKinds kinds;
    QHash<QString, std::shared_ptr<ReadyingPrintService>> services;
    std::shared_ptr<FakeAccounts> accounts;
    GBPrinterKinds::Hooks savedHooks;
};

} // namespace printerstest
