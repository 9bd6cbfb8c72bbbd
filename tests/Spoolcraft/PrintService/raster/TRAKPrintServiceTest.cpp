/*
 * Resolves raster print services against canned answers and checks what they then know about their
 * printer. A service comes from a faked DNS-SD announcement or straight from an address; resolving
 * asks a status loader for one key after another and ends in a resolved or a failed callback. The
 * fixture swaps that loader for one that answers from a table, so a test fills `values` first and
 * resolves afterwards. The loader also records the keys, which makes the order of the questions
 * testable. The last tests turn to archiving, the choice of addresses and the constraints given to
 * print settings.
 */
#include "TRAKIPPrintService.h"
#include "TRAKPrintContext.h"
#include "TRAKPrintService.h"
#include "TRAKPrinterAdditions.h"

#include "FakeNetServiceBackend.h"
#include "tests/support/TestSupport.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/protocols/GBSuppliesState.h"
#include "Spoolcraft/PrintService/protocols/GBSupplyLevelInfo.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/RunLoop.h"

#include <gtest/gtest.h>

namespace {

// Answers each key from a table, on the next run-loop turn; records the order of the keys asked.
struct KeyedProvider : GBStatusProvider
{
    // A key that is not in the table gives an invalid value, which is delivered as a no-request
    // error. Leaving a key out is thus how a test makes one question fail.
    QVariantMap values;
    // Borrowed from the fixture, and must be set before the first question, as it is used without
    // a check.
    QStringList *asked = nullptr;
    GBStatusProviderDelegate *target = nullptr;
    // A token whose only strong owner is this object. Pending answers hold it weakly, so it has
    // expired once the provider is destroyed.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    // Ignored: the answers are delivered on the main run loop whatever queue is asked for.
    void setDelegateQueue(platform::RunLoop *) override { }
    void obtainStatusValueForKey(const QString &key) override
    {
        asked->append(key);
        std::weak_ptr<bool> weak = alive;
        const QVariant value = values.value(key);
        // The value is looked up now but delivered later, when the provider may be gone or its
        // delegate cleared. The token is therefore tested before any member is touched, and the
        // delegate is read only at delivery. Answering later also means the asker has returned
        // from its call before the answer comes in.
        platform::RunLoop::main()->perform([this, weak, key, value] {
            if (!weak.expired() && target)
                target->statusProvider(this, value, key, value.isValid() ? nullptr : makeStatusProviderError(GBStatusProviderErrorNoRequest));
        });
    }
    // A queued answer is not taken back by this; it is dropped only if the delegate is cleared or
    // the provider destroyed before its turn.
    void cancelObtainingValues() override { }
    GBStatusProviderDelegate *delegate() const override { return target; }
    void setDelegate(GBStatusProviderDelegate *delegate) override { target = delegate; }
};

// Records which of the two ends a resolve came to. Tests wait for either flag, so a failure ends
// the wait at once and its error can be shown.
struct Outcome : MPServiceDelegate
{
    bool resolved = false;
    bool failed = false;
    platform::ErrorPtr error;
    void serviceDidResolveAttributes(MPService *) override { resolved = true; }
    void serviceDidNotResolve(MPService *, const platform::ErrorPtr &e) override
    {
        failed = true;
        error = e;
    }
};

// Works on a copy, because remove() changes the string it is called on. What is left is the short
// form the expected lists use, such as DeviceID.
QString shortKey(const QString &key)
{
    return QString(key).remove(QStringLiteral("StatusProvider"));
}

class TRAKPrintServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The addresses and the flag are ignored, so all loaders answer alike. Each takes a copy
        // of the table as it is when the loader is made, and later changes to `values` do not
        // reach it; the list of asked keys is shared.
        TRAKPrintService::setLoaderFactory([this](const QList<KRIPAddressPtr> &, bool) -> std::shared_ptr<GBStatusProvider> {
            auto provider = std::make_shared<KeyedProvider>();
            provider->values = values;
            provider->asked = &asked;
            return provider;
        });
    }
    // The factory is static and captured this fixture, so it must not outlive the test.
    void TearDown() override { TRAKPrintService::setLoaderFactory(nullptr); }

    // Resolves a DNS-SD service with the TXT entries; the service and how it ended.
    std::shared_ptr<TRAKPrintService> resolve(const QStringList &txt, Outcome &outcome)
    {
        // Starts the list afresh, so that keys() covers this resolve alone even when a test
        // resolves several times.
        asked.clear();
        auto net = std::make_shared<platform::NetService>("local.", "_pdl-datastream._tcp.", "Printer");
        auto service = std::dynamic_pointer_cast<TRAKPrintService>(KRNetPrintService::netPrintServiceForNetService(net));
        EXPECT_TRUE(service);
        // A fatal assertion can only be used in a function that returns void, so the failure is
        // recorded above and the function leaves by hand.
        if (!service)
            return nullptr;
        service->addDelegate(&outcome);
        service->resolve();
        // Answers the lookup that resolve() has just begun, so it has to come after it. The name
        // must be the one the net service was made with.
        backend.completeResolve("Printer", testsupport::makeResolution(txt, "127.0.0.1"));
        EXPECT_TRUE(testsupport::waitUntil([&] { return outcome.resolved || outcome.failed; }));
        // The outcome belongs to the caller and the returned service may live longer, so it must
        // not stay registered.
        service->removeDelegate(&outcome);
        return service;
    }

    QStringList keys() const
    {
        QStringList names;
        for (const QString &key : asked)
            names << shortKey(key);
        return names;
    }

    testsupport::FakeNetServiceBackend backend;
    QVariantMap values;
    QStringList asked;
};

// Black alone or black with cyan; the second colour is all that differs, so a change in the
// service's answer about colour comes from it.
std::shared_ptr<GBSuppliesState> supplies(bool withColour)
{
    QList<GBSupplyLevelInfoPtr> levels { std::make_shared<GBSupplyLevelInfo>("black", "black", "ink-cartridge", 0, 100, 50) };
    if (withColour)
        levels << std::make_shared<GBSupplyLevelInfo>("cyan", "cyan", "ink-cartridge", 0, 100, 50);
    return GBSuppliesState::suppliesStateWithLevelsInfo(levels);
}

} // namespace

TEST_F(TRAKPrintServiceTest, ResolvesThroughTheStatusChain)
{
    // There is no serial number in this table, so that question fails and the chain goes on. The
    // serial number then comes from the SN field of the device ID, DEV123.
    values = { { GBStatusProviderKey::DeviceID, "MFG:NQ;MDL:NQ Jet 5;CLS:PRINTER;CMD:PCLM;SN:DEV123;" },
        { GBStatusProviderKey::PrinterStatus, qint64(GBPrinterStatusError) },
        { GBStatusProviderKey::ProductNumber, "P-5" },
        { GBStatusProviderKey::MakeAndModel, "NQ Jet 5" },
        { GBStatusProviderKey::SuppliesState, QVariant::fromValue(supplies(false)) } };
    Outcome outcome;
    const auto service = resolve({ "product=(NQ Jet 5)" }, outcome);
    ASSERT_TRUE(outcome.resolved) << (outcome.error ? outcome.error->localizedDescription().toStdString() : "");
    // The whole list is compared, so an extra, missing or moved question fails the test. The
    // duplex unit is not asked about for this model, unlike the laser model further down.
    EXPECT_EQ(keys(), QStringList({ "DeviceID", "PrinterStatus", "SerialNumber", "ProductNumber", "MakeAndModel", "SuppliesState" }));
    EXPECT_TRUE(service->isReady()); // an error or warning still prints
    EXPECT_EQ(service->serialNumber(), "DEV123");
    EXPECT_EQ(service->productNumber(), "P-5");
    EXPECT_EQ(service->trakPrinterType(), "PCLm");
    // The result is an optional, so this passes when it holds no value: black alone leaves the
    // question of colour open. The next line checks that the service then answers as its print
    // context does.
    EXPECT_FALSE(service->suppliesAreColor());
    EXPECT_EQ(service->isMonochrome(), service->printContext()->isMonochrome());
    EXPECT_EQ(service->parsedDeviceID().value("MDL").toString(), "NQ Jet 5");
    EXPECT_TRUE(service->canPrintContentOfMIMEType("application/pdf"));
    EXPECT_TRUE(service->canPrintContentOfMIMEType("image/jpeg"));
    EXPECT_FALSE(service->canPrintContentOfMIMEType("text/plain"));
    EXPECT_FALSE(service->supportsMultipleDocumentPrintingForMIMEType("application/pdf"));
    EXPECT_EQ(service->defaultSettings()->value("quality").toString(), "normal");
    EXPECT_TRUE(service->namesOfChangeableSettings()->contains("numberOfImages"));
    ASSERT_EQ(service->IPAddresses().size(), 1);
    EXPECT_EQ(service->IPAddresses().first()->hostString(), "127.0.0.1");

    // A printer with it is a Wi-Fi printer.
    auto printer = GBPrinter::printerWithPrintService(service);
    EXPECT_TRUE(TRAKPrinterAdditions::isWiFiPrinter(*printer));
    // The printer must give back the very same service object, not an equal one.
    EXPECT_EQ(TRAKPrinterAdditions::TRAKPrintServiceOf(*printer), service);
}

TEST_F(TRAKPrintServiceTest, TheAnnouncedProductFindsItsModelInParenthesesOrWithout)
{
    // Deliberate: the name inside the parentheses is looked up, so announced printers find their model.
    values = { { GBStatusProviderKey::DeviceID, "MFG:NQ;MDL:NQ Tessel T40;CLS:PRINTER;CMD:PCLM;" } };
    // Both spellings must lead to the same model name, the one without parentheses.
    for (const char *product : { "product=(NQ Tessel T40)", "product=NQ Tessel T40" }) {
        SCOPED_TRACE(product);
        Outcome outcome;
        const auto service = resolve({ product }, outcome);
        ASSERT_TRUE(outcome.resolved);
        ASSERT_TRUE(service->modelInfo());
        EXPECT_EQ(service->modelInfo()->makeAndModelName(), "NQ Tessel T40");
        // Its trays are read before a job, and it can pick one itself.
        EXPECT_TRUE(service->isMediaMismatchSupported());
        EXPECT_TRUE(service->isAutoTraySupported());
    }
}

TEST_F(TRAKPrintServiceTest, LaserPrinterIsAskedForItsDuplexUnitAndColourSuppliesCount)
{
    // The device ID is that of the first test, so the other model name answered here is what
    // brings in the duplex question. The supplies now include a colour.
    values = { { GBStatusProviderKey::DeviceID, "MFG:NQ;MDL:NQ Jet 5;CLS:PRINTER;CMD:PCLM;" },
        { GBStatusProviderKey::PrinterStatus, qint64(GBPrinterStatusDown) },
        { GBStatusProviderKey::MakeAndModel, "NQ Corin 400" },
        { GBStatusProviderKey::DuplexAvailability, true },
        { GBStatusProviderKey::SuppliesState, QVariant::fromValue(supplies(true)) } };
    Outcome outcome;
    const auto service = resolve({}, outcome);
    ASSERT_TRUE(outcome.resolved);
    // The duplex question comes after the model name, which decides whether it is asked, and
    // before the supplies.
    EXPECT_EQ(keys(), QStringList({ "DeviceID", "PrinterStatus", "SerialNumber", "ProductNumber", "MakeAndModel",
                          "DuplexAvailability", "SuppliesState" }));
    // A printer that is down still resolves; its status bears only on whether it is ready.
    EXPECT_FALSE(service->isReady());
    EXPECT_TRUE(service->printContext()->isDuplexerInstalled());
    EXPECT_TRUE(service->namesOfChangeableSettings()->contains("duplex-mode"));
    // Compared with a filled optional, so an unset answer fails here too. Once it is known that
    // there are colour supplies, the service is not monochrome.
    EXPECT_EQ(service->suppliesAreColor(), std::optional<bool>(true));
    EXPECT_FALSE(service->isMonochrome());
}

// Ready, the general error-or-warning code and testing make a printer usable; the named
// conditions (down, door open, jam, cartridge, paper) and unheard-of codes do not.
TEST_F(TRAKPrintServiceTest, ReadinessByPrinterStatus)
{
    // Covers the named codes and two numbers outside them, 10 and -1, which must count as not
    // ready instead of being let through.
    const struct
    {
        qint64 status;
        bool ready;
    } cases[] = { { GBPrinterStatusUnknown, false }, { GBPrinterStatusReady, true }, { GBPrinterStatusError, true },
        { GBPrinterStatusTesting, true }, { GBPrinterStatusDown, false }, { GBPrinterStatusDoorOpen, false },
        { GBPrinterStatusJammed, false }, { GBPrinterStatusCartridgeProblem, false },
        { GBPrinterStatusPaperProblem, false }, { GBPrinterStatusCartridgeMissing, false }, { 10, false }, { -1, false } };
    for (const auto &c : cases) {
        // The status is read while resolving, so each code needs its own service and its own run
        // through the chain.
        values = { { GBStatusProviderKey::DeviceID, "MFG:NQ;MDL:NQ Jet 5;CLS:PRINTER;CMD:PCLM;" },
            { GBStatusProviderKey::PrinterStatus, c.status } };
        Outcome outcome;
        const auto service = resolve({}, outcome);
        ASSERT_TRUE(outcome.resolved) << c.status;
        EXPECT_EQ(service->isReady(), c.ready) << "status " << c.status;
    }
}

TEST_F(TRAKPrintServiceTest, FamilyFromAValidDeviceIDOrTheAnnouncedLanguages)
{
    // The loaded ID fails validation; the TXT one is valid: both the identity and the family
    // come from the TXT one.
    values = { { GBStatusProviderKey::DeviceID, "MFG:Other;MDL:Thing;CMD:NOTHING;" } };
    Outcome outcome;
    // The usb_ entries are put together into a device ID: usb_MDL=Jet 9 comes back below as the
    // field MDL with the value Jet 9.
    auto service = resolve({ "usb_MFG=NQ", "usb_MDL=Jet 9", "usb_CMD=PCLM", "usb_CLS=PRINTER" }, outcome);
    ASSERT_TRUE(outcome.resolved) << (outcome.error ? outcome.error->localizedDescription().toStdString() : "");
    EXPECT_EQ(service->parsedDeviceID().value("MDL").toString(), "Jet 9");
    EXPECT_EQ(service->trakPrinterType(), "PCLm");

    // No device ID at all, but the TXT record announces PCLm.
    values.clear();
    Outcome byLanguage;
    // The language that decides the family is second in the list, so the search must not stop at
    // the first entry.
    service = resolve({ "pdl=application/octet-stream,application/PCLm" }, byLanguage);
    ASSERT_TRUE(byLanguage.resolved);
    EXPECT_EQ(service->trakPrinterType(), "PCLm");

    // Nothing to choose a family from.
    Outcome none;
    // The table is still empty, and the one announced language does not lead to a family, so
    // resolving has to fail.
    service = resolve({ "pdl=image/urf" }, none);
    // Fatal, because the lines below dereference the error, which is set only on failure.
    ASSERT_TRUE(none.failed);
    EXPECT_EQ(none.error->domain(), "TRAKPrintServiceDomain");
    EXPECT_EQ(none.error->code(), 1);
    EXPECT_EQ(none.error->localizedDescription(), "Not supported.");
}

TEST_F(TRAKPrintServiceTest, ServiceAddedByAddress)
{
    EXPECT_FALSE(TRAKIPPrintService::create({}, true));

    // How the model name is made from the maker and model fields. NQ with Jet 9 gives NQ Jet 9; a
    // model that already begins with NQ does not get it twice; the longer maker name of the last
    // row is not put in front, leaving Jet 9.
    const struct
    {
        const char *deviceID;
        const char *model;
    } models[] = {
        { "MFG:NQ;MDL:Jet 9;CLS:PRINTER;CMD:PCLM;", "NQ Jet 9" },
        { "MFG:NQ;MDL:NQ Jet 9;CLS:PRINTER;CMD:PCLM;", "NQ Jet 9" },
        { "MFG:Norvel-Quade;MDL:Jet 9;CLS:PRINTER;CMD:PCLM;", "Jet 9" },
    };
    for (const auto &m : models) {
        // None of these device IDs has a serial number field, so the one expected below can only
        // come from the loader's own answer.
        values = { { GBStatusProviderKey::DeviceID, QString::fromLatin1(m.deviceID) }, { GBStatusProviderKey::SerialNumber, "IP-SN" } };
        auto service = TRAKIPPrintService::create({ KRIPAddress::addressWithString("127.0.0.1", 9100) }, true);
        ASSERT_TRUE(service);
        Outcome outcome;
        service->addDelegate(&outcome);
        asked.clear();
        service->resolve();
        ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.resolved || outcome.failed; }));
        service->removeDelegate(&outcome);
        EXPECT_EQ(service->deviceIDModelName(), QString::fromLatin1(m.model)) << m.deviceID;
        // The table has no answer for the make and model, so this name too has to come from the
        // device ID.
        EXPECT_EQ(service->makeAndModelName(), QString::fromLatin1(m.model));
        EXPECT_EQ(service->IPAddress(), "127.0.0.1");
        EXPECT_EQ(service->serialNumber(), "IP-SN");
        EXPECT_TRUE(service->isAddedManually());
    }

    // The archive keeps the attributes.
    auto service = TRAKIPPrintService::create({ KRIPAddress::addressWithString("192.0.2.7", 9100) }, true);
    service->setName("Desk printer");
    service->setSerialNumber("S-1");
    const QByteArray data = platform::KeyedArchiver::archivedData(*service);
    // Unarchiving gives a general object; the cast also proves that the class survived and not
    // just the attributes.
    const auto back = std::dynamic_pointer_cast<TRAKIPPrintService>(platform::KeyedUnarchiver::unarchiveObject(data));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->IPAddress(), "192.0.2.7");
    EXPECT_EQ(back->IPAddresses().first()->port(), 9100u);
    EXPECT_EQ(back->name(), "Desk printer");
    EXPECT_EQ(back->serialNumber(), "S-1");
    EXPECT_TRUE(back->isAddedManually());
    EXPECT_FALSE(back->isResolved());
    // An empty name must stay empty, with no other text such as the address put in its place.
    back->setName(QString());
    EXPECT_TRUE(back->name().isEmpty());
}

TEST_F(TRAKPrintServiceTest, AddressedServiceKeepsOnlyAddressesItCanReach)
{
    const auto v6 = KRIPAddress::addressWithIPString("2001:db8::7", 9100);
    const auto v4 = KRIPAddress::addressWithIPString("192.0.2.7", 9100);
    // Rules out that an address failed to parse. A null address is a case of its own below, and
    // would otherwise give the same result as a refused one.
    ASSERT_TRUE(v6 && v4);
    // An IPv6 address alone, a null entry and an empty list each leave nothing to connect to, so
    // no service is made.
    EXPECT_EQ(TRAKIPPrintService::create({ v6 }, true), nullptr);
    EXPECT_EQ(TRAKIPPrintService::create({ nullptr }, true), nullptr);
    EXPECT_EQ(TRAKIPPrintService::create({}, true), nullptr);
    // The IPv6 address comes first but is dropped, and the service is made with the one that is
    // left.
    const auto both = TRAKIPPrintService::create({ v6, v4 }, true);
    ASSERT_TRUE(both);
    ASSERT_EQ(both->IPAddresses().size(), 1);
    EXPECT_EQ(both->IPAddress(), "192.0.2.7");
}

TEST_F(TRAKPrintServiceTest, SettingsBoundToTheServicesPrinterGetItsConstraints)
{
    values = { { GBStatusProviderKey::DeviceID, "MFG:NQ;MDL:NQ Jet 5;CLS:PRINTER;CMD:PCLM;" } };
    auto service = TRAKIPPrintService::create({ KRIPAddress::addressWithString("127.0.0.1", 9100) }, true);
    Outcome outcome;
    service->addDelegate(&outcome);
    service->resolve();
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.resolved || outcome.failed; }));
    service->removeDelegate(&outcome);
    // The papers and constraints asked for below depend on what resolving found out, so the test
    // goes no further without it.
    ASSERT_TRUE(outcome.resolved);

    // Binding asks the service for constraints on a copy of the settings; the copy must not be
    // bound again (that asked the service again, without end).
    auto info = std::make_shared<GBPrintInfo>();
    // If the copy were bound again, this call would not return, so getting past it is itself part
    // of the test.
    info->setPrinter(GBPrinter::printerWithPrintService(service));
    const auto papers = service->availablePapers();
    // The list may be null or empty, and both are ruled out before its first paper is taken.
    ASSERT_TRUE(papers && !papers->isEmpty());
    info->setPaper(papers->first(), false);
    // Asked directly this time, with settings that are already bound to the printer and have a
    // paper chosen; both kinds of constraints must be there.
    EXPECT_TRUE(service->printSettingsConstrainsForPrintInfo(*info));
    EXPECT_TRUE(service->printModesConstrainsForPrintInfo(*info));
}
