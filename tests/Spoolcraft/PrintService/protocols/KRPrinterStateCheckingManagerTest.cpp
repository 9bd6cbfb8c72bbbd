/*
 * Drives the printer state check with fake status providers and, for the SNMP check, with a local
 * agent. The fixture installs a factory that hands out the fakes by key; a test sets a value or an
 * error on them, and run() starts the check, waits for it to end and returns the handler calls.
 * The option bits 1 (job on a laser printer), 2 (printer status) and 4 (paper trays) are checked
 * in that order. A check reports a result map or an error, plus a flag that says whether more
 * follow.
 */
#include "KRPrinterStateCheckingManager.h"

#include "GBSuppliesState.h"
#include "GBSupplyLevelInfo.h"
#include "GBTrayInfo.h"

#include "SnmpAgent.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"
#include "tests/support/TestSupport.h"

#include "Spoolcraft/PrintService/core/GBPaperOption.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "platform/Bundle.h"
#include "platform/RunLoop.h"
#include "platform/Scheduler.h"

#include "FakeStatusProvider.h"

#include <gtest/gtest.h>

using Manager = KRPrinterStateCheckingManager;

namespace {

using FakeProvider = FakeStatusProvider;

// Lets a test switch off media mismatch support on the service it already uses, which makes the
// tray check pass without reading the trays.
class CheckedService : public FakePrintService
{
public:
    using FakePrintService::FakePrintService;
    bool mismatchSupported = true;
    bool isMediaMismatchSupported() const override { return mismatchSupported; }
};

// Stands in for the owner of the print settings. Its members stay open to the tests, so a test can
// change the addresses or the print info between runs.
struct Source : KRPrinterStateCheckingManagerDataSource
{
    QList<KRIPAddressPtr> addresses;
    std::shared_ptr<GBPrintInfo> info = std::make_shared<GBPrintInfo>();
    // An empty list is still returned as a present value, which is different from having no
    // answer.
    std::optional<QList<KRIPAddressPtr>> IPAddresses() const override { return addresses; }
    std::shared_ptr<GBPrintInfo> printInfo() const override { return info; }
};

// Records one call of the handler. Map and error are copied, because the handler receives them
// only by reference.
struct Call
{
    QVariantMap result;
    platform::ErrorPtr error;
    bool more;
};

// Builds a manager on fakes for each test. The printer is not a laser model and the default paper
// is plain letter, so tests change only the part they examine.
class KRPrinterStateCheckingManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory is set on the class, not on one manager, and it captures this fixture. A key
        // without a fake gives a null provider.
        Manager::setStatusProviderFactory([this](const GBPrinter &, const QString &key) -> std::shared_ptr<GBStatusProvider> {
            return providers.value(key);
        });
        for (const QString &key : { GBStatusProviderKey::PrinterStatus, GBStatusProviderKey::SuppliesState, GBStatusProviderKey::TrayState })
            providers.insert(key, std::make_shared<FakeProvider>());
        service->makeAndModel = "NQ Deskjet 200";
        printer = GBPrinter::printerWithPrintService(service);
        manager = Manager::printerStateCheckingManagerWithPrinter(printer);
        manager->setDataSource(&source);
        // Sets defaults in the source's print info; tests that need another paper override them.
        setPaper("na_letter_8.5x11in", "plain-paper");
    }
    // The factory refers to this fixture object and would otherwise stay installed after the
    // object is gone.
    void TearDown() override { Manager::setStatusProviderFactory(nullptr); }

    // The paper option is dereferenced directly, so the name has to be one that GBPaperOption
    // knows.
    void setPaper(const QString &name, const QString &media)
    {
        source.info->setValue(QVariant::fromValue(*GBPaperOption::singlePaperOptionForPaperName(name)), GBPrintInfo::PaperOptionKey);
        source.info->setMediaType(media);
    }
    // The cast holds because SetUp stores fakes only. The key must be one of the three inserted
    // there, or the pointer is null.
    FakeProvider &provider(const QString &key) { return *std::static_pointer_cast<FakeProvider>(providers.value(key)); }

    // Runs the options; the handler stops after `stopAfter` calls.
    QList<Call> run(quint64 options, int stopAfter = 100)
    {
        // The handler fills this list by reference, so run() must not return before the manager
        // has finished.
        QList<Call> calls;
        manager->checkPrinterStateWithOptions(options, [&](const QVariantMap &r, const platform::ErrorPtr &e, bool more, bool *goOn) {
            calls.append({ r, e, more });
            // The flag is written only to stop; leaving it untouched lets the next check go ahead.
            if (calls.size() >= stopAfter)
                *goOn = false;
        });
        // A run that makes no call also ends here and returns an empty list.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !manager->isStarted(); }));
        return calls;
    }

    QMap<QString, std::shared_ptr<GBStatusProvider>> providers;
    std::shared_ptr<CheckedService> service = std::make_shared<CheckedService>(GBPrintService::TRAKPrintServiceType, "SN1");
    std::shared_ptr<GBPrinter> printer;
    std::shared_ptr<Manager> manager;
    Source source;
};

// The fallback -99 marks a missing result, as in a call that reports an error. It cannot be
// mistaken for one of the results expected here, which lie between 0 and 5.
qint64 resultOf(const Call &call)
{
    return call.result.value(Manager::ResultKey, -99).toLongLong();
}

} // namespace

TEST_F(KRPrinterStateCheckingManagerTest, AllChecksPassInOrder)
{
    provider(GBStatusProviderKey::PrinterStatus).value = qint64(GBPrinterStatusReady);
    // The tray holds the paper chosen in SetUp and leaves its media type open, so the tray check
    // passes.
    provider(GBStatusProviderKey::TrayState).value = QVariant::fromValue(std::make_shared<GBTrayState>(
        QList<GBTrayInfoPtr> { std::make_shared<GBTrayInfo>("main", "automatic", "na_letter_8.5x11in") }));
    // 7 is 1 + 2 + 4, so all three checks run.
    const auto calls = run(7);
    ASSERT_EQ(calls.size(), 3);
    QList<qint64> options, results;
    QList<bool> more;
    for (const Call &call : calls) {
        options << call.result.value(Manager::CheckingOptionKey).toLongLong();
        results << resultOf(call);
        more << call.more;
        EXPECT_FALSE(call.error);
    }
    EXPECT_EQ(options, QList<qint64>({ 1, 2, 4 }));
    EXPECT_EQ(results, QList<qint64>({ 1, 1, 1 }));
    // The flag turns false with the last check, which is how a handler knows that the run is over.
    EXPECT_EQ(more, QList<bool>({ true, true, false }));

    // Stopping after the first check: the others never run.
    provider(GBStatusProviderKey::PrinterStatus).asked = 0;
    EXPECT_EQ(run(7, 1).size(), 1);
    EXPECT_EQ(provider(GBStatusProviderKey::PrinterStatus).asked, 0);
    // No known bit: finished at once, no call.
    EXPECT_TRUE(run(8).isEmpty());
}

// Maps each printer status to a result and a message. Ready and testing pass with 1. Error, down
// and the unknown status 42 all give 0 with no message, while the specific problems give 2 or 5
// with a text for the user.
TEST_F(KRPrinterStateCheckingManagerTest, PrinterStatusTable)
{
    const struct
    {
        qint64 status;
        qint64 result;
        const char *description;
    } cases[] = {
        { GBPrinterStatusReady, 1, nullptr },
        { GBPrinterStatusTesting, 1, nullptr },
        { GBPrinterStatusError, 0, nullptr },
        { GBPrinterStatusDown, 0, nullptr },
        { 42, 0, nullptr },
        { GBPrinterStatusDoorOpen, 5, "cPrintJobErrorPrinterDoorOpened" },
        { GBPrinterStatusJammed, 2, "cPrintJobErrorPrinterJammed" },
        { GBPrinterStatusPaperProblem, 5, "cPrintJobErrorOutOfPaper" },
        { GBPrinterStatusCartridgeMissing, 2, "cWeDetectInkMissingCartridge" },
    };
    // If the strings were missing, the expected and the actual description could both be empty and
    // the comparisons below would prove nothing.
    EXPECT_FALSE(platform::localizedString("cPrintJobErrorPrinterJammed").isEmpty());
    for (const auto &c : cases) {
        provider(GBStatusProviderKey::PrinterStatus).value = c.status;
        const auto calls = run(2);
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(resultOf(calls[0]), c.result) << c.status;
        // Without an expected key the description must be empty, so a status cannot gain a message
        // unnoticed.
        EXPECT_EQ(calls[0].result.value(Manager::DescriptionKey).toString(),
            c.description ? platform::localizedString(QString::fromLatin1(c.description)) : QString())
            << c.status;
    }

    // A cartridge problem reads the supplies: the last supply tells toner from ink.
    provider(GBStatusProviderKey::PrinterStatus).value = qint64(GBPrinterStatusCartridgeProblem);
    auto supply = [](const char *type) {
        return std::make_shared<GBSupplyLevelInfo>("supply", "black", QString::fromLatin1(type), 0, 100, 0);
    };
    // Ink comes first and toner last, so the toner message is expected. With the order reversed,
    // the ink cartridge would be the last supply.
    provider(GBStatusProviderKey::SuppliesState).value
        = QVariant::fromValue(GBSuppliesState::suppliesStateWithLevelsInfo({ supply("ink-cartridge"), supply("toner-cartridge") }));
    auto calls = run(2);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(resultOf(calls[0]), 2);
    EXPECT_EQ(calls[0].result.value(Manager::DescriptionKey).toString(), platform::localizedString("cPrintJobErrorPrinterOutOfToner"));
    // With no supplies to look at, the message falls back to ink.
    provider(GBStatusProviderKey::SuppliesState).value = QVariant::fromValue(GBSuppliesState::suppliesStateWithLevelsInfo({}));
    calls = run(2);
    EXPECT_EQ(calls.value(0).result.value(Manager::DescriptionKey).toString(), platform::localizedString("cPrintJobErrorPrinterOutOfInk"));
}

TEST_F(KRPrinterStateCheckingManagerTest, LoaderErrorsAndReentry)
{
    // The two provider errors must be told apart: a timeout is reported as an unreachable printer,
    // another failure as a failed loader.
    provider(GBStatusProviderKey::PrinterStatus).error = makeStatusProviderError(GBStatusProviderErrorTimeout);
    provider(GBStatusProviderKey::TrayState).error = makeStatusProviderError(GBStatusProviderErrorUnusableValue);
    // 6 is 2 + 4. The error from the first check does not keep the second from running, so two
    // calls are expected.
    const auto calls = run(6);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].error->domain(), Manager::ErrorDomain);
    EXPECT_EQ(calls[0].error->code(), Manager::ErrorUnreachable);
    // A failed check still names its option, but its map has no result entry. The provider's own
    // error is kept underneath the manager's error.
    EXPECT_EQ(calls[0].result, QVariantMap({ { Manager::CheckingOptionKey, 2 } }));
    EXPECT_TRUE(calls[0].error->userInfo().contains(platform::Error::UnderlyingErrorKey));
    EXPECT_EQ(calls[1].error->code(), Manager::ErrorLoaderFailed);
    EXPECT_EQ(calls[1].result, QVariantMap({ { Manager::CheckingOptionKey, 4 } }));

    // A second run while one goes is answered at once with an error and leaves the first alone.
    provider(GBStatusProviderKey::PrinterStatus).error.reset();
    provider(GBStatusProviderKey::PrinterStatus).value = qint64(GBPrinterStatusReady);
    QList<Call> first;
    // The handler is called later, from the event loop. No events are processed before the second
    // request below, so the first run is still going at that point.
    manager->checkPrinterStateWithOptions(2, [&](const QVariantMap &r, const platform::ErrorPtr &e, bool more, bool *) { first.append({ r, e, more }); });
    platform::ErrorPtr rejected;
    manager->checkPrinterStateWithOptions(2, [&](const QVariantMap &, const platform::ErrorPtr &e, bool, bool *) { rejected = e; });
    // Checked without waiting: the refusal must have reached the handler before the second call
    // returned.
    ASSERT_TRUE(rejected);
    EXPECT_EQ(rejected->code(), Manager::ErrorAlreadyChecking);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !manager->isStarted(); }));
    // The refused request must neither end the first run nor add a call to it.
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(resultOf(first[0]), 1);

    // Cancelled: the handler is never called.
    int cancelledCalls = 0;
    manager->checkPrinterStateWithOptions(2, [&](const QVariantMap &, const platform::ErrorPtr &, bool, bool *) { ++cancelledCalls; });
    // Cancelling directly after the start leaves no chance for the check to report before it.
    manager->cancelPrinterStateChecking();
    // The condition is never met, so this just lets events run for a short while. A late call
    // would then be counted.
    testsupport::waitUntil([] { return false; }, 50);
    EXPECT_EQ(cancelledCalls, 0);
}

// Calls the comparison directly, without a manager run, so trays and settings can be varied
// freely. Only the last part goes through run(), to show when the trays are not read at all.
TEST_F(KRPrinterStateCheckingManagerTest, TrayComparison)
{
    // The arguments are the tray's name, its media type and its paper size, in that order.
    auto tray = [](const char *name, const char *media, const char *paper) { return std::make_shared<GBTrayInfo>(name, media, paper); };
    // With "automatic" one fitting tray is enough. In "type then size" main has the right size and
    // alt the right type, so neither fits both, and the type message wins. Selecting "alt" ignores
    // the fitting main tray and gives 4. The source "photo" names no tray, so all are compared and
    // alt fits.
    const struct
    {
        const char *name;
        QList<GBTrayInfoPtr> trays;
        const char *selected;
        const char *paper;
        qint64 result;
        const char *description;
    } cases[] = {
        { "no trays", {}, "automatic", "na_letter_8.5x11in", 1, nullptr },
        { "unknown paper, automatic type", { tray("main", "automatic", "unknown") }, "automatic", "iso_a4_210x297mm", 1, nullptr },
        { "borderless twin fits", { tray("main", "plain-paper", "na_letter_8.5x11in") }, "automatic", "na_letter_8.5x11in-borderless", 1, nullptr },
        { "type then size", { tray("main", "photo-paper", "na_letter_8.5x11in"), tray("alt", "plain-paper", "iso_a4_210x297mm") },
            "automatic", "na_letter_8.5x11in", 4, "cPaperTypeMismatchDescription" },
        { "size only", { tray("main", "plain-paper", "iso_a4_210x297mm") }, "automatic", "na_letter_8.5x11in", 4, "cPaperSizeMismatchDescription" },
        { "selected tray only", { tray("main", "plain-paper", "na_letter_8.5x11in"), tray("alt", "plain-paper", "iso_a4_210x297mm") },
            "alt", "na_letter_8.5x11in", 4, "cPaperSizeMismatchDescription" },
        { "unnamed selected tray compares all", { tray("main", "plain-paper", "iso_a4_210x297mm"), tray("alt", "plain-paper", "na_letter_8.5x11in") },
            "photo", "na_letter_8.5x11in", 1, nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GBPrintInfo info;
        info.setValue(QVariant::fromValue(*GBPaperOption::singlePaperOptionForPaperName(QString::fromLatin1(c.paper))), GBPrintInfo::PaperOptionKey);
        // The same media type is chosen in all cases, so the trays decide whether the type
        // matches.
        info.setMediaType("plain-paper");
        info.setPaperSource(QString::fromLatin1(c.selected));
        const QVariantMap result = Manager::validateSettingsWithTrayState(GBTrayState(c.trays), info);
        EXPECT_EQ(result.value(Manager::ResultKey).toLongLong(), c.result);
        // The option is part of the map even when the comparison is called directly.
        EXPECT_EQ(result.value(Manager::CheckingOptionKey).toLongLong(), 4);
        EXPECT_EQ(result.value(Manager::DescriptionKey).toString(),
            c.description ? platform::localizedString(QString::fromLatin1(c.description)) : QString());
    }

    // The papers are named as the user knows them: the loaded one (size and media), then the choice.
    {
        GBPrintInfo info;
        // Short paper names such as "iso-a4" are accepted alongside the long ones used in the
        // table.
        info.setValue(QVariant::fromValue(*GBPaperOption::singlePaperOptionForPaperName("iso-a4")),
            GBPrintInfo::PaperOptionKey);
        info.setMediaType("plain-paper");
        // Size and type both differ here. The message is the one for the type, but the sentence
        // names both the size and the media on each side.
        const QVariantMap photoOnly = Manager::validateSettingsWithTrayState(
            GBTrayState({ tray("photo-tray", "photo-paper", "photo-4x6-10x15") }), info);
        EXPECT_EQ(photoOnly.value(Manager::DescriptionKey).toString(),
            platform::localizedString("cPaperTypeMismatchDescription"));
        EXPECT_EQ(photoOnly.value(Manager::PapersDescriptionKey).toString(),
            QStringLiteral("The printer holds 4x6 in Photo Paper; you chose A4 Plain Paper."));
        // A tray that does not tell its paper is named by its media.
        const QVariantMap untold
            = Manager::validateSettingsWithTrayState(GBTrayState({ tray("photo", "photo-paper", "unknown") }), info);
        EXPECT_EQ(untold.value(Manager::PapersDescriptionKey).toString(),
            QStringLiteral("The printer holds Photo Paper; you chose A4 Plain Paper."));
        info.setValue(QVariant::fromValue(*GBPaperOption::singlePaperOptionForPaperName("na-letter")),
            GBPrintInfo::PaperOptionKey);
        // The media is the same on both sides and only the size differs, yet the sentence still
        // gives size and media for each.
        const QVariantMap letter = Manager::validateSettingsWithTrayState(
            GBTrayState({ tray("main", "plain-paper", "iso-a4") }), info);
        EXPECT_EQ(letter.value(Manager::PapersDescriptionKey).toString(),
            QStringLiteral("The printer holds A4 Plain Paper; you chose Letter Plain Paper."));
    }

    // A printer that cannot tell its trays passes without asking.
    service->mismatchSupported = false;
    const auto calls = run(4);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(resultOf(calls[0]), 1);
    EXPECT_EQ(provider(GBStatusProviderKey::TrayState).asked, 0);
}

TEST_F(KRPrinterStateCheckingManagerTest, BusyLaserPrinterOverSNMP)
{
    if (!testsupport::SnmpAgent::isAvailable())
        GTEST_SKIP() << "snmpd is not installed";
    // Not one of the maker's laser printers: passes without a request.
    EXPECT_EQ(resultOf(run(1).value(0)), 1);

    // The printer was made from this same service object, so changing the model here is enough to
    // turn the next runs into checks of a laser printer.
    service->makeAndModel = "NQ Color Corin 300";
    source.addresses = { KRIPAddress::addressWithString("127.0.0.1", 0) };
    // The value decides between free and busy: -1 means that no job is active and passes with 1.
    // The values 0 and 1234 both give 3, so 0 counts as a job and not as an idle printer.
    const struct
    {
        const char *type;
        const char *value;
        qint64 result;
    } cases[] = { { "integer", "-1", 1 }, { "integer", "0", 3 }, { "integer", "1234", 3 } };
    for (const auto &c : cases) {
        // Each case gets an agent of its own, with the value added before the agent starts.
        testsupport::SnmpAgent agent;
        agent.addValue(Manager::CurrentJobOID, QString::fromLatin1(c.type), QString::fromLatin1(c.value));
        ASSERT_TRUE(agent.start());
        // The SNMP service is shared and outlives the loop body, so it has to be given the port of
        // each new agent.
        GBSNMPService::defaultService()->setAgentPort(agent.port());
        const auto calls = run(1);
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(resultOf(calls[0]), c.result) << c.value;
        if (c.result == 3) {
            EXPECT_EQ(calls[0].result.value(Manager::DescriptionKey).toString(), platform::localizedString("cThisPrinterIsBusy"));
        }
    }

    // A print info that asks for no state check skips the request.
    source.info->setCheckPrinterState(false);
    // The agents from the loop have gone out of scope by now, and the check must still pass
    // because it does not ask the printer.
    EXPECT_EQ(resultOf(run(1).value(0)), 1);
}
