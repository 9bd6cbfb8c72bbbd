/*
 * Checks how the local supplies loader tries its inner loaders in turn and remembers which one
 * succeeded. Each test fills a real SNMP agent with rows, starts it, and then asks the loader for
 * supplies. The XML loader is replaced by one that fails at once, so its counter shows whether a
 * request still began there. After a success, the inner loader that answered is asked first the
 * next time.
 */
#include "GBLocalSuppliesStateLoader.h"
#include "GBNDXSuppliesStateLoader.h"
#include "GBSNMPSuppliesStateLoader.h"
#include "GBTVRSuppliesStateLoader.h"

#include "SuppliesTestPrinter.h"

#include "platform/Scheduler.h"

using namespace suppliestest;
using testsupport::waitUntil;

namespace {

// Stands in for the XML management-data loader: a printer without that interface.
struct NoXMLLoader : GBStatusLoaderBase
{
    using GBStatusLoaderBase::GBStatusLoaderBase;
    int asked = 0;
    void scheduleRequestForKey(const QString &key) override
    {
        ++asked;
        // Answers inside the call with an error, which sends the outer loader on to its next inner
        // loader.
        notifyObtainedValue({}, key, makeStatusProviderError(GBStatusProviderErrorNoRequest));
    }
};

class GBLocalSuppliesStateLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!testsupport::SnmpAgent::isAvailable())
            GTEST_SKIP() << "snmpd is not installed";
        // Keeps a second pointer to the loader it makes, so the tests can read how often it was
        // asked.
        GBLocalSuppliesStateLoader::setNDXSuppliesStateLoaderFactory([this](const QList<KRIPAddressPtr> &addresses) {
            xml = std::make_shared<NoXMLLoader>(addresses);
            return xml;
        });
    }
    // The factory set above captures this fixture, so the real one must be back before the fixture
    // is destroyed.
    void TearDown() override { GBNDXSuppliesStateLoader::registerWithLocalSuppliesStateLoader(); }

    QVariant obtain(GBLocalSuppliesStateLoader &loader)
    {
        // Answers pile up in the recorder over several calls, so only the growth from here on is
        // checked.
        const qsizetype before = recorder.answers.size();
        loader.obtainSuppliesState();
        // Asking again while loading gives no second answer.
        loader.obtainSuppliesState();
        EXPECT_TRUE(waitUntil([&] { return recorder.answers.size() > before; }));
        // The condition never holds, so this waits the full time and gives an unwanted second
        // answer the chance to arrive.
        waitUntil([] { return false; }, 50);
        EXPECT_EQ(recorder.answers.size(), before + 1);
        if (recorder.answers.size() <= before)
            return {};
        EXPECT_FALSE(recorder.answers.last().error);
        EXPECT_EQ(recorder.answers.last().provider, &loader);
        return recorder.answers.last().value;
    }

    QStringList order(GBLocalSuppliesStateLoader &loader)
    {
        QStringList names;
        // The inner loaders are told apart by their dynamic type, which makes the current order
        // readable as text.
        for (const auto &inner : loader.suppliesStateLoaders()) {
            if (dynamic_cast<NoXMLLoader *>(inner.get()))
                names << QStringLiteral("NDX");
            else if (dynamic_cast<GBTVRSuppliesStateLoader *>(inner.get()))
                names << QStringLiteral("TVR");
            else if (dynamic_cast<GBSNMPSuppliesStateLoader *>(inner.get()))
                names << QStringLiteral("SNMP");
        }
        return names;
    }

    // Resends and time-outs wait for the hand-moved clock, so a slow agent cannot time out.
    platform::ScopedManualScheduler scheduler;
    std::shared_ptr<NoXMLLoader> xml;
    Recorder recorder;
    testsupport::SnmpAgent agent;
};

} // namespace

TEST_F(GBLocalSuppliesStateLoaderTest, PrinterMIBPrinterMovesItsLoaderToTheFront)
{
    addPrinterMIBRows(agent, { { "Black Cartridge", 21, "100", "40" }, { "Cyan", 5, "100", "20" } });
    ASSERT_TRUE(agent.start()) << agent.log().toStdString();
    ThreadServiceForAgent service(agent.port());

    GBLocalSuppliesStateLoader loader(loopback());
    loader.setDelegate(&recorder);
    EXPECT_EQ(joined(order(loader)), "NDX | TVR | SNMP");
    // The first round fails in NDX and TVR before SNMP answers. Cyan comes first although its row
    // was added second, so the names do not follow the order of the rows.
    EXPECT_EQ(joined(supplyNames(obtain(loader))), "Cyan | Black Cartridge");
    EXPECT_EQ(xml->asked, 1);
    // A swap, not a move to the front.
    EXPECT_EQ(joined(order(loader)), "SNMP | TVR | NDX");
    EXPECT_EQ(joined(supplyNames(obtain(loader))), "Cyan | Black Cartridge");
    // Still 1: the second round began with SNMP and never got to the XML loader. A move to the
    // front would have given "SNMP | NDX | TVR" above.
    EXPECT_EQ(xml->asked, 1);
}

TEST_F(GBLocalSuppliesStateLoaderTest, ManagementLanguagePrinterIsAskedFirstNextTime)
{
    addManagementLanguageSupply(
        agent, 1, QStringLiteral("integer"), QStringLiteral("60"), QStringLiteral("0x00000008"));
    ASSERT_TRUE(agent.start()) << agent.log().toStdString();
    ThreadServiceForAgent service(agent.port());

    GBLocalSuppliesStateLoader loader(loopback());
    loader.setDelegate(&recorder);
    EXPECT_EQ(joined(supplyNames(obtain(loader))), "black");
    // TVR stood second, so here a swap and a move to the front give the same order.
    EXPECT_EQ(joined(order(loader)), "TVR | NDX | SNMP");
    EXPECT_EQ(joined(supplyNames(obtain(loader))), "black");
    EXPECT_EQ(xml->asked, 1);
}

TEST_F(GBLocalSuppliesStateLoaderTest, PrinterWithoutSuppliesIsAnsweredWithoutAnError)
{
    // The agent answers but holds no supplies, so this is a printer without data rather than one
    // that cannot be reached.
    agent.addValue(QStringLiteral("1.3.6.1.2.1.25.3.2.1.5.1"), QStringLiteral("integer"), QStringLiteral("2"));
    ASSERT_TRUE(agent.start()) << agent.log().toStdString();
    ThreadServiceForAgent service(agent.port());

    GBLocalSuppliesStateLoader loader(loopback());
    loader.setDelegate(&recorder);
    EXPECT_FALSE(obtain(loader).isValid());
    // No inner loader succeeded, so the order stays as it was.
    EXPECT_EQ(joined(order(loader)), "NDX | TVR | SNMP");
    // A key other than supplies is refused within the call, so the second answer is checked
    // without waiting.
    loader.obtainStatusValueForKey(GBStatusProviderKey::DeviceID);
    ASSERT_EQ(recorder.answers.size(), 2);
    ASSERT_TRUE(recorder.answers[1].error);
    EXPECT_EQ(recorder.answers[1].error->code(), GBStatusProviderErrorNoRequest);
}
