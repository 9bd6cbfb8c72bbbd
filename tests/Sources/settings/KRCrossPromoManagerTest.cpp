/*
 * Tests how one of three promotions (vendlo, msv or tonebridge) is picked after a print, and how
 * each promotion's per-printer counter is kept in a property list. The fixture replaces the
 * printer-kind checks, the status providers and the URL opener with functions that read its own
 * fields, so a test sets the fields first and then calls select(). That call starts the manager,
 * moves the fake clock so the answers arrive, and names the winner by which counter moved.
 * Counters live both in memory and on disk, so tests that edit the file must also forget the
 * memory copy. Later tests drive single monitors directly.
 */
#include "SettingsUIFixture.h"

#include "Sources/settings/KRCrossPromoManager.h"
#include "Sources/settings/KRMSVCrossPromoMonitor.h"
#include "Sources/settings/KRTonebridgeCrossPromoMonitor.h"
#include "Sources/settings/KRVendloCrossPromoMonitor.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "GBConsumableSubscriptionInfo.h"
#include "GBPrinterKinds.h"
#include "platform/PropertyList.h"
#include "platform/ReplacedFile.h"
#include "platform/ui/Application.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

// Answers one status key through the clock, with what the test set.
class ScriptedStatusProvider : public GBStatusProvider
{
public:
    explicit ScriptedStatusProvider(QVariant answer)
        : m_answer(std::move(answer))
    {
    }
    void setDelegateQueue(platform::RunLoop *) override { }
    void obtainStatusValueForKey(const QString &key) override
    {
        // The delegate is looked up when the answer fires, not when it is requested, so clearing
        // it in the meantime silences the answer. An empty answer is still delivered, with a null
        // error, which differs from never answering.
        ++requests;
        platform::Scheduler::current().schedule(std::chrono::milliseconds(1), &m_context, [this, key] {
            if (m_delegate)
                m_delegate->statusProvider(this, m_answer, key, nullptr);
        });
    }
    void cancelObtainingValues() override { }
    GBStatusProviderDelegate *delegate() const override { return m_delegate; }
    void setDelegate(GBStatusProviderDelegate *delegate) override { m_delegate = delegate; }

    int requests = 0;

private:
    QVariant m_answer;
    GBStatusProviderDelegate *m_delegate = nullptr;
    QObject m_context;
};

// Each pair is current level first, then maximum, while the level's constructor takes minimum,
// maximum, current. {19, 100} therefore becomes a cyan ink at 19 of 0 to 100. The missing flag
// applies to all levels in the list, and an empty list gives a state without records.
GBSuppliesStatePtr crossPromoSupplies(const QList<std::pair<qint64, qint64>> &currentAndHigh, bool missing = false)
{
    QList<GBSupplyLevelInfoPtr> levels;
    for (const auto &[current, high] : currentAndHigh) {
        auto level = std::make_shared<GBSupplyLevelInfo>(
            QStringLiteral("Cyan"), QStringLiteral("cyan"), QStringLiteral("ink"), 0, high, current);
        if (missing)
            level->setLifeState(GBSupplyLevelInfo::LifeStateMissing);
        levels << level;
    }
    return GBSuppliesState::suppliesStateWithLevelsInfo(levels);
}

QVariant crossPromoSubscription(const QString &status)
{
    auto info = std::make_shared<GBConsumableSubscriptionInfo>();
    info->setStatus(status);
    // The variant holds the shared pointer type itself, so a reader has to ask for exactly that
    // type to get the info back.
    return QVariant::fromValue(info);
}

class KRCrossPromoManagerTest : public SettingsUITest, public KRCrossPromoManagerDataSource
{
protected:
    void SetUp() override
    {
        SettingsUITest::SetUp();
        // Counters outlive a manager on disk and in memory, so both are cleared; otherwise a count
        // from an earlier test would shift the results here.
        QFile::remove(cacheFile());
        KRCrossPromoMonitorBase::forgetCachedActiveCounters();
        // The hooks read the fields at each call, so a test can change wifi or cloud after SetUp.
        GBPrinterKinds::hooks().isWiFiPrinter = [this](const GBPrinter &) { return wifi; };
        GBPrinterKinds::hooks().isCloudPrintPrinter = [this](const GBPrinter &) { return cloud; };
        KRVendloCrossPromoMonitor::setStatusProviderFactory([this](const GBPrinter &, const QString &key) {
            const bool supplies = key == GBStatusProviderKey::SuppliesState;
            // A provider copies its answer when it is made, so changing the answer fields later
            // affects only providers created afterwards. Any key other than the supplies state
            // gets the subscription answer.
            auto provider = std::make_shared<ScriptedStatusProvider>(supplies ? suppliesAnswer : subscriptionAnswer);
            (supplies ? suppliesProviders : subscriptionProviders) << provider;
            return provider;
        });
        // The first function pretends that opening a URL works; the second reports an app as
        // present when its URL scheme is in the installed list.
        platform::ui::Application::shared().setUrlOpener(
            [](const QUrl &) { return true; }, [this](const QUrl &url) { return installed.contains(url.scheme()); });
    }
    void TearDown() override
    {
        // The manager goes first because it holds this fixture as its data source. The hooks and
        // factories below captured the fixture too, so they must be cleared before it is
        // destroyed.
        manager.reset();
        platform::ui::Application::shared().setUrlOpener(nullptr);
        KRVendloCrossPromoMonitor::setStatusProviderFactory(nullptr);
        GBPrinterKinds::hooks().isWiFiPrinter = nullptr;
        GBPrinterKinds::hooks().isCloudPrintPrinter = nullptr;
        SettingsUITest::TearDown();
    }
    quint64 numberOfPrintedDocumentsForCrossPromoManager(KRCrossPromoManager *) override { return documents; }

    static QString cacheFile() { return QDir(KRCrossPromoMonitorBase::storageFolderPath()).filePath("cache.plist"); }
    // Reads the file directly instead of asking a monitor, so it shows what was really written. An
    // absent or unreadable file gives an empty map, and a lookup in it gives 0.
    static QVariantMap storedCounters() { return platform::PropertyList::readFile(cacheFile()).value_or(QVariant()).toMap(); }
    static QString key(const GBPrinter::Ptr &printer, const QString &className)
    {
        // Gives for example SN-CROSS-1_KRTonebridgeCrossPromoMonitor. It matches the monitors' own
        // key only for printers that have a serial number.
        return printer->serialNumber() + QLatin1Char('_') + className;
    }
    static GBPrinter::Ptr makePrinter(const QString &serial, const QString &name = QStringLiteral("Model X"))
    {
        return GBPrinter::printerWithPrintService(std::make_shared<FakePrintService>(QStringLiteral("fake"), serial, name));
    }

    // Runs one selection to its end; the chosen monitor's class, or empty for none.
    QString select()
    {
        chosen.clear();
        handlerCalls = 0;
        // The manager is created on the first call and reused by later ones, so printer and
        // factory changes must come before that call or after manager.reset().
        if (!manager) {
            manager = KRCrossPromoManager::create(printer, [this](KRCrossPromoManager *, const KRCrossPromoViewControllerPtr &panel) {
                ++handlerCalls;
                chosenPanel = panel;
            });
            manager->setDataSource(this);
        }
        lastChosenMonitor.reset();
        manager->selectCrossPromo();
        const auto vendlo = manager->vendloMonitor();
        const auto msv = manager->msvMonitor();
        const auto tonebridge = manager->tonebridgeMonitor();
        // The counts are taken before the clock moves, since the answers, and the choice that
        // follows them, arrive only through the clock.
        const auto before = std::make_tuple(vendlo->activeCount(), msv->activeCount(), tonebridge->activeCount());
        // Ten milliseconds cover several 1 ms answers in a row, yet stay far below the app
        // monitor's check interval.
        clock.advance(std::chrono::milliseconds(10));
        if (handlerCalls == 0)
            return {};
        // This counter can also change by being reset when supplies are not low, for example from
        // 3 to 0. Requiring a value above zero keeps such a reset from being taken for a choice.
        if (vendlo->activeCount() != std::get<0>(before) && vendlo->activeCount() > 0)
            return KRVendloCrossPromoMonitor::ClassName;
        if (msv->activeCount() != std::get<1>(before))
            return KRMSVCrossPromoMonitor::ClassName;
        if (tonebridge->activeCount() != std::get<2>(before))
            return KRTonebridgeCrossPromoMonitor::ClassName;
        // The handler ran but no counter moved; this matches no expected class name, so the
        // comparison in the test fails instead of passing as "none chosen".
        return QStringLiteral("?");
    }

    // With these defaults (a Wi-Fi printer, one document, ink at 50 % and no active subscription)
    // the tonebridge promotion is chosen.
    bool wifi = true;
    bool cloud = false;
    quint64 documents = 1;
    QStringList installed;
    QVariant subscriptionAnswer = crossPromoSubscription(GBConsumableSubscriptionInfo::StatusOther);
    QVariant suppliesAnswer = QVariant::fromValue(crossPromoSupplies({{50, 100}}));
    QList<std::shared_ptr<ScriptedStatusProvider>> suppliesProviders;
    QList<std::shared_ptr<ScriptedStatusProvider>> subscriptionProviders;
    GBPrinter::Ptr printer = makePrinter(QStringLiteral("SN-CROSS-1"));
    std::unique_ptr<KRCrossPromoManager> manager;
    KRCrossPromoViewControllerPtr chosenPanel;
    KRCrossPromoMonitorPtr lastChosenMonitor;
    QString chosen;
    int handlerCalls = 0;
};

TEST_F(KRCrossPromoManagerTest, NoHandlerMakesNoManager)
{
    EXPECT_EQ(KRCrossPromoManager::create(printer, nullptr), nullptr);
}

TEST_F(KRCrossPromoManagerTest, ChoosesOnePromotionForThePrint)
{
    struct Case
    {
        const char *name;
        bool wifi;
        bool cloud;
        quint64 documents;
        QVariant subscription;
        QVariant supplies;
        QString expected;
    };
    const QVariant fine = QVariant::fromValue(crossPromoSupplies({{50, 100}, {90, 100}}));
    // One low ink is enough: 50 % is fine, but 19 % makes the whole state low.
    const QVariant low = QVariant::fromValue(crossPromoSupplies({{50, 100}, {19, 100}}));
    const QVariant twenty = QVariant::fromValue(crossPromoSupplies({{20, 100}}));
    const QVariant missing = QVariant::fromValue(crossPromoSupplies({{80, 100}}, true));
    const QVariant noRecords = QVariant::fromValue(crossPromoSupplies({}));
    const QVariant other = crossPromoSubscription(GBConsumableSubscriptionInfo::StatusOther);
    const QVariant active = crossPromoSubscription(GBConsumableSubscriptionInfo::StatusActive);
    const QString vendlo = KRVendloCrossPromoMonitor::ClassName;
    const QString msv = KRMSVCrossPromoMonitor::ClassName;
    const QString tonebridge = KRTonebridgeCrossPromoMonitor::ClassName;
    // On Wi-Fi printers low supplies win unless the subscription is active; otherwise the document
    // count decides, with 5 giving tonebridge and 6 giving msv. Cloud printers get msv whatever
    // the ink or count, and a printer of neither kind gets nothing. An empty supplies answer
    // counts as not low, while a state without records counts as low.
    const Case cases[] = {
        {"ink fine, few documents", true, false, 5, other, fine, tonebridge},
        {"ink fine, six documents", true, false, 6, other, fine, msv},
        {"one ink at 19 %, six documents", true, false, 6, other, low, vendlo},
        {"ink at 20 % is not low", true, false, 1, other, twenty, tonebridge},
        {"missing cartridge", true, false, 1, other, missing, vendlo},
        {"supplies without records", true, false, 1, other, noRecords, vendlo},
        {"a printer that did not answer is not low", true, false, 1, other, QVariant(), tonebridge},
        {"active subscription never shows supplies", true, false, 6, active, low, msv},
        {"subscription without an answer asks the levels", true, false, 1, QVariant(), low, vendlo},
        {"cloud printer, few documents", false, true, 1, other, low, msv},
        {"cloud printer, many documents", false, true, 9, other, low, msv},
        {"another printer", false, false, 9, other, low, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from zero counters and a new manager. Without this the second
        // tonebridge case would store 2, and the check for 1 below would fail.
        QFile::remove(cacheFile());
        KRCrossPromoMonitorBase::forgetCachedActiveCounters();
        manager.reset();
        wifi = c.wifi;
        cloud = c.cloud;
        documents = c.documents;
        subscriptionAnswer = c.subscription;
        suppliesAnswer = c.supplies;
        EXPECT_EQ(select(), c.expected);
        EXPECT_EQ(handlerCalls, c.expected.isEmpty() ? 0 : 1);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(storedCounters().value(key(printer, c.expected)).toInt(), 1);
        }
    }
}

TEST_F(KRCrossPromoManagerTest, APromotionChosenFiveTimesIsNeverChosenAgain)
{
    QVariantMap counters;
    // Starting at 4 leaves room for one more choice: the first selection brings it to 5 and the
    // second finds nothing. With 5 documents and ink at 50 % neither other promotion can step in.
    counters.insert(key(printer, KRTonebridgeCrossPromoMonitor::ClassName), 4);
    ASSERT_TRUE(platform::PropertyList::writeFile(counters, cacheFile()));
    KRCrossPromoMonitorBase::forgetCachedActiveCounters();
    documents = 5;
    EXPECT_EQ(select(), KRTonebridgeCrossPromoMonitor::ClassName);
    EXPECT_EQ(storedCounters().value(key(printer, KRTonebridgeCrossPromoMonitor::ClassName)).toInt(), 5);
    EXPECT_EQ(select(), QString());
    EXPECT_EQ(handlerCalls, 0);

    // Another printer keeps its own counters.
    manager.reset();
    // The manager was built for the old printer, so it is dropped before the printer is replaced.
    printer = makePrinter(QStringLiteral("SN-CROSS-2"));
    EXPECT_EQ(select(), KRTonebridgeCrossPromoMonitor::ClassName);
}

TEST_F(KRCrossPromoManagerTest, SuppliesNotLowResetTheSuppliesCounter)
{
    QVariantMap counters;
    counters.insert(key(printer, KRVendloCrossPromoMonitor::ClassName), 3);
    ASSERT_TRUE(platform::PropertyList::writeFile(counters, cacheFile()));
    KRCrossPromoMonitorBase::forgetCachedActiveCounters();
    // The supplies answer is the last to arrive.
    installed.clear();
    documents = 1;
    EXPECT_EQ(select(), KRTonebridgeCrossPromoMonitor::ClassName);
    // A missing key also reads as 0, so this holds whether the reset stores a zero or removes the
    // entry.
    EXPECT_EQ(storedCounters().value(key(printer, KRVendloCrossPromoMonitor::ClassName)).toInt(), 0);
}

TEST_F(KRCrossPromoManagerTest, PrintersWithoutSerialNumberKeepTheirOwnCounters)
{
    // Both serial numbers are empty, so a key built from the serial number alone would be shared;
    // the names make the identifiers differ.
    const auto first = makePrinter(QString(), QStringLiteral("Office"));
    const auto second = makePrinter(QString(), QStringLiteral("Lab"));
    ASSERT_NE(first->identifier(), second->identifier());
    KRMSVCrossPromoMonitor firstMonitor(first);
    KRMSVCrossPromoMonitor secondMonitor(second);
    EXPECT_NE(firstMonitor.cacheKey(), secondMonitor.cacheKey());
    EXPECT_TRUE(firstMonitor.cacheKey().endsWith(QStringLiteral("_KRMSVCrossPromoMonitor")));
    firstMonitor.increaseActiveCounter();
    // New monitors are built for these checks, which shows that the count belongs to the printer's
    // key and not to the monitor object.
    EXPECT_EQ(KRMSVCrossPromoMonitor(second).activeCount(), 0);
    EXPECT_EQ(KRMSVCrossPromoMonitor(first).activeCount(), 1);
}

TEST_F(KRCrossPromoManagerTest, CountersSurviveAsAPropertyListWrittenWhole)
{
    KRTonebridgeCrossPromoMonitor monitor(printer);
    for (int i = 0; i < 7; ++i)
        monitor.increaseActiveCounter();
    // Seven increases stop at the limit of 5, and at that limit the monitor is no longer active.
    EXPECT_EQ(monitor.activeCount(), 5);
    EXPECT_FALSE(monitor.isActive());
    EXPECT_EQ(storedCounters().value(QStringLiteral("SN-CROSS-1_KRTonebridgeCrossPromoMonitor")).toInt(), 5);
    monitor.resetActiveCounter();
    EXPECT_EQ(storedCounters().value(QStringLiteral("SN-CROSS-1_KRTonebridgeCrossPromoMonitor")).toInt(), 0);
    // Once the counters are on the disk, no other file stays beside them.
    platform::ReplacedFile::waitForFlushes();
    EXPECT_EQ(QDir(KRCrossPromoMonitorBase::storageFolderPath()).entryList(QDir::Files), QStringList{"cache.plist"});

    // A file that is not a property list reads as no counters.
    QFile file(cacheFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a plist");
    file.close();
    KRCrossPromoMonitorBase::forgetCachedActiveCounters();
    EXPECT_EQ(KRTonebridgeCrossPromoMonitor(printer).activeCount(), 0);
}

// A counter change is in the file for the next reader at once; the wait for the disk happens
// on the background flush, not in the change.
TEST_F(KRCrossPromoManagerTest, ACounterChangeDoesNotWaitForTheDisk)
{
    KRMSVCrossPromoMonitor monitor(printer);
    // With flushes held, the 2 read below can only come from the change itself, not from a
    // finished flush.
    platform::ReplacedFile::holdFlushes();
    monitor.increaseActiveCounter();
    monitor.increaseActiveCounter();
    EXPECT_EQ(storedCounters().value(key(printer, KRMSVCrossPromoMonitor::ClassName)).toInt(), 2);
    platform::ReplacedFile::waitForFlushes();
    // Forgetting the memory copy makes the new monitor read the file again, so the check covers
    // the flushed contents.
    KRCrossPromoMonitorBase::forgetCachedActiveCounters();
    EXPECT_EQ(KRMSVCrossPromoMonitor(printer).activeCount(), 2);
    EXPECT_EQ(QDir(KRCrossPromoMonitorBase::storageFolderPath()).entryList(QDir::Files), QStringList { "cache.plist" });
}

// The system goes down after a change and before its flush: the counters kept before it are read.
TEST_F(KRCrossPromoManagerTest, CountersLostBeforeTheirFlushAreReadFromTheKeptOnes)
{
    KRMSVCrossPromoMonitor monitor(printer);
    monitor.increaseActiveCounter();
    // The first count, 1, is flushed and becomes the state to fall back to; the second increase
    // stays unflushed.
    platform::ReplacedFile::waitForFlushes();
    platform::ReplacedFile::holdFlushes();
    monitor.increaseActiveCounter();
    QFile file(cacheFile());
    // Truncating leaves an empty file, as if the newer data had never reached the disk. The next
    // read then gives 1, neither the lost 2 nor 0.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();
    KRCrossPromoMonitorBase::forgetCachedActiveCounters();
    EXPECT_EQ(KRMSVCrossPromoMonitor(printer).activeCount(), 1);
    // Lets the held flush finish here, so that it is not still pending when the next test removes
    // the cache file.
    platform::ReplacedFile::waitForFlushes();
}

struct CrossPromoUpdateCounter : KRCrossPromoMonitorDelegate
{
    void crossPromoMonitorDidUpdate(KRCrossPromoMonitor *) override { ++updates; }
    int updates = 0;
};

TEST_F(KRCrossPromoManagerTest, TwoUpdatesFromOneMonitorCountOnce)
{
    // Supplies never answer: the selection waits for them even when the app monitor reports twice.
    suppliesAnswer = QVariant::fromValue(crossPromoSupplies({{10, 100}}));
    // No provider at all differs from one with an empty answer: the empty answer lets the choice
    // go on, while here the manager keeps waiting. The factory is replaced before select() because
    // that call creates the manager.
    KRVendloCrossPromoMonitor::setStatusProviderFactory([](const GBPrinter &, const QString &) {
        return std::shared_ptr<GBStatusProvider>();
    });
    documents = 1;
    EXPECT_EQ(select(), QString());
    // Adding the scheme and then removing it gives two real changes, one per check interval. If
    // both were counted as separate answers, they could stand in for the missing supplies answer
    // and the handler would run.
    installed << QStringLiteral("devivivi");
    clock.advance(KRTonebridgeCrossPromoMonitor::kInstallationCheckInterval);
    installed.clear();
    clock.advance(KRTonebridgeCrossPromoMonitor::kInstallationCheckInterval);
    EXPECT_EQ(handlerCalls, 0);
}

TEST_F(KRCrossPromoManagerTest, AppMonitorReportsInstallationChangesEveryTenSeconds)
{
    KRTonebridgeCrossPromoMonitor monitor(printer);
    CrossPromoUpdateCounter counter;
    monitor.addDelegate(&counter);
    monitor.startMonitor();
    // The first report comes right after the start, even though the app is not installed, so a
    // waiting manager gets an answer without a change.
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(counter.updates, 1);
    EXPECT_FALSE(monitor.isTonebridgeInstalled());
    installed << QStringLiteral("devivivi");
    // 1 + 9998 gives 9999 ms since the start, just short of the check; one more millisecond
    // reaches 10000. The interval thus runs from the start, not from the first report.
    clock.advance(std::chrono::milliseconds(9998));
    EXPECT_EQ(counter.updates, 1);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(counter.updates, 2);
    // A check that finds the same state stays silent.
    clock.advance(KRTonebridgeCrossPromoMonitor::kInstallationCheckInterval);
    EXPECT_EQ(counter.updates, 2);
    monitor.stopMonitor();
    // The removal would be reported at the next check if the monitor still ran; three intervals
    // without a report show that stopping ended the checks.
    installed.clear();
    clock.advance(KRTonebridgeCrossPromoMonitor::kInstallationCheckInterval * 3);
    EXPECT_EQ(counter.updates, 2);
    // The counter is declared after the monitor and so is destroyed first; removing it keeps the
    // monitor from holding a dangling delegate.
    monitor.removeDelegate(&counter);
}

} // namespace
