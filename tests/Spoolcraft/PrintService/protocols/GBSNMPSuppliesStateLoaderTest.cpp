/*
 * Checks how GBSNMPSuppliesStateLoader turns four walked SNMP columns into one supplies state. The
 * first two tests feed rows to a local snmpd, which is started before its port goes to
 * SuppliesRequest, and read the decoded answer from the request's recorder. The time-out test puts
 * a mute UDP socket in the agent's place and moves a manual clock itself, waiting for real
 * datagrams before each step. The last test calls the name, colour and OID helpers directly,
 * without a network.
 */
#include "GBSNMPSuppliesStateLoader.h"

#include "SuppliesTestPrinter.h"

#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QUdpSocket>

using namespace suppliestest;
using namespace std::chrono_literals;
using testsupport::waitUntil;

TEST(GBSNMPSuppliesStateLoaderTest, ReadsThePrinterMIBSuppliesTable)
{
    if (!testsupport::SnmpAgent::isAvailable())
        GTEST_SKIP() << "snmpd is not installed";
    testsupport::SnmpAgent agent;
    // Each row is name, type number, capacity and level. Eight rows give six supplies: Imaging
    // Drum and the type 3 row at level 0 do not come back. Capacity -2 with level -3 is read as
    // 100 and 0, and the level "many", which is no number, as 0.
    addPrinterMIBRows(agent,
        {
            { "Black Cartridge", 21, "100", "40" },
            { "Cyan Cartridge 301", 6, "200", "150" },
            { "Light Black Ink", 5, "-2", "-3" },
            { "Imaging Drum", 9, "100", "80" },
            { "", 3, "100", "10" },
            { "", 3, "100", "0" },
            { "Light Cyan", 5, "100", "70" },
            { "Magenta", 6, "100", "many" },
        });
    // Objects after the table end each column's walk as they do on a printer.
    agent.addValue(QStringLiteral("1.3.6.1.2.1.43.12.1.1.4.1.1"), QStringLiteral("octet_str"), QStringLiteral("black"));
    ASSERT_TRUE(agent.start()) << agent.log().toStdString();
    SuppliesRequest<GBSNMPSuppliesStateLoader> request(agent.port());
    ASSERT_TRUE(request.answered());
    const Recorder &recorder = request.recorder;
    auto &loader = request.loader;
    ASSERT_EQ(recorder.answers.size(), 1);
    EXPECT_FALSE(recorder.answers[0].error);
    EXPECT_EQ(recorder.answers[0].key, GBStatusProviderKey::SuppliesState);
    EXPECT_FALSE(loader.isLoading());

    const auto state = recorder.answers[0].value.value<GBSuppliesStatePtr>();
    ASSERT_TRUE(state);
    // The order is part of what is checked: it differs from the row order above, and "Light Black"
    // comes back as "photo black".
    EXPECT_EQ(joined(supplyNames(recorder.answers[0].value)),
        "photo black Ink | Magenta | Cyan Cartridge 301 | Black Cartridge | Light Cyan | ");
    // Entries stand in the order of the answer, not of the agent's rows, because the loop below
    // pairs them with the supplies by index.
    const struct
    {
        const char *type;
        const char *colour;
        qint64 high, current;
        bool isColor;
    } expected[] = {
        { "ink", "#000000", 100, 0, false },
        { "inkCartridge", "#ed0a90", 100, 0, true },
        { "inkCartridge", "#00aeef", 200, 150, true },
        { "toner", "#000000", 100, 40, false },
        { "ink", "#00aeef", 100, 70, true },
        { "toner", "", 100, 10, true },
    };
    // Fatal on purpose: the loop indexes six supplies and would read past the end of a shorter
    // list.
    ASSERT_EQ(state->levelsInfo().size(), 6);
    for (int i = 0; i < 6; ++i) {
        const auto &info = state->levelsInfo()[i];
        SCOPED_TRACE(info->description().toStdString());
        EXPECT_EQ(info->supplyType(), QString::fromLatin1(expected[i].type));
        EXPECT_EQ(info->supplyColorName(), QString::fromLatin1(expected[i].colour));
        EXPECT_EQ(info->highLevel(), expected[i].high);
        EXPECT_EQ(info->currentLevel(), expected[i].current);
        EXPECT_EQ(info->lowLevel(), 0);
        EXPECT_EQ(info->isColor(), expected[i].isColor);
    }
    // Once the answer is out the iterators hold no rows, so nothing of this walk is left over for
    // the next request.
    for (auto *iterator : { &loader.names(), &loader.levels(), &loader.capacities(), &loader.types() })
        EXPECT_EQ(iterator->valuesCount(), 0);

    // Other keys are not this loader's.
    loader.obtainStatusValueForKey(GBStatusProviderKey::DeviceID);
    // No wait is needed, as the refusal is recorded before obtainStatusValueForKey returns.
    ASSERT_EQ(recorder.answers.size(), 2);
    ASSERT_TRUE(recorder.answers[1].error);
    EXPECT_EQ(recorder.answers[1].error->domain(), GBStatusProviderErrorDomain);
    EXPECT_EQ(recorder.answers[1].error->code(), GBStatusProviderErrorNoRequest);
}

TEST(GBSNMPSuppliesStateLoaderTest, MonochromePrinterHasNoColourSupply)
{
    if (!testsupport::SnmpAgent::isAvailable())
        GTEST_SKIP() << "snmpd is not installed";
    testsupport::SnmpAgent agent;
    addPrinterMIBRows(agent, { { "Black Cartridge", 21, "100", "40" }, { "Black Toner", 3, "100", "90" } });
    ASSERT_TRUE(agent.start()) << agent.log().toStdString();
    SuppliesRequest<GBSNMPSuppliesStateLoader> request(agent.port());
    ASSERT_TRUE(request.answered());
    const auto state = request.recorder.answers[0].value.value<GBSuppliesStatePtr>();
    ASSERT_TRUE(state);
    ASSERT_EQ(state->levelsInfo().size(), 2);
    for (const auto &info : state->levelsInfo())
        EXPECT_FALSE(info->isColor()) << info->description().toStdString();
}

TEST(GBSNMPSuppliesStateLoaderTest, SilentPrinterAnswersNothingAfterTheTimeOut)
{
    QUdpSocket silent;
    // Port 0 lets the system pick a free port, so localPort() is useful only after this call.
    ASSERT_TRUE(silent.bind(QHostAddress::LocalHost, 0));
    int received = 0;
    QObject::connect(&silent, &QUdpSocket::readyRead, [&] {
        // Drain everything: Qt does not emit readyRead again while a datagram is left unread, and
        // one signal can stand for several columns.
        while (silent.hasPendingDatagrams()) {
            silent.receiveDatagram();
            ++received;
        }
    });
    SuppliesRequest<GBSNMPSuppliesStateLoader> request(silent.localPort());
    auto &scheduler = request.scheduler;
    const Recorder &recorder = request.recorder;
    auto &loader = request.loader;
    // Four columns, three transmissions each.
    for (int tick = 0; tick < 3; ++tick) {
        // The count is cumulative: 4, 8, then 12. Waiting for it before moving the clock keeps the
        // transmissions of one round apart from the next; the third advance ends the request.
        ASSERT_TRUE(waitUntil([&] { return received == 4 * (tick + 1); }));
        scheduler.advance(1000ms);
    }
    ASSERT_EQ(recorder.answers.size(), 1);
    // Running out of time gives an answer with an invalid value and no error, whereas an
    // unsupported key gives an error.
    EXPECT_FALSE(recorder.answers[0].value.isValid());
    EXPECT_FALSE(recorder.answers[0].error);

    // Stopped iterations report nothing and their late answers are dropped.
    loader.obtainStatusValueForKey(GBStatusProviderKey::SuppliesState);
    // Twelve datagrams from the first round plus four new ones make 16, so the cancel below meets
    // requests that have really been sent.
    ASSERT_TRUE(waitUntil([&] { return received == 16; }));
    loader.cancelObtainingValues();
    EXPECT_FALSE(loader.names().isIterating());
    // Longer than three waits of one second, so an iteration still alive would have timed out and
    // added a second answer.
    scheduler.advance(5000ms);
    EXPECT_EQ(recorder.answers.size(), 1);
}

TEST(GBSNMPSuppliesStateLoaderTest, NamesTypesAndColours)
{
    EXPECT_EQ(GBSNMPSuppliesStateLoader::supplyTypeName(21), QStringLiteral("toner"));
    EXPECT_EQ(GBSNMPSuppliesStateLoader::supplyTypeName(6), QStringLiteral("inkCartridge"));
    EXPECT_EQ(GBSNMPSuppliesStateLoader::supplyTypeName(14), QStringLiteral("wasteWax"));
    // Numbers next to known types: 15 follows 14, while 20 and 22 enclose 21. Zero and negative
    // numbers get the same fallback word.
    for (qint64 type : { 0, 15, 20, 22, -1 })
        EXPECT_EQ(GBSNMPSuppliesStateLoader::supplyTypeName(type), QStringLiteral("unknown"));
    EXPECT_EQ(GBSNMPSuppliesStateLoader::supplyColorName(QStringLiteral("Light Cyan")), QStringLiteral("#00aeef"));
    EXPECT_EQ(GBSNMPSuppliesStateLoader::supplyColorName(QStringLiteral("Dark Gray")), QStringLiteral("#505050"));
    // A supply with several colours yields their values run together without a separator, seven
    // characters each.
    EXPECT_EQ(GBSNMPSuppliesStateLoader::supplyColorName(QStringLiteral("Tri-color")),
        QStringLiteral("#00aeef#ed0a90#ffde00"));
    EXPECT_TRUE(GBSNMPSuppliesStateLoader::supplyColorName(QStringLiteral("Drum")).isEmpty());

    GBSNMPValueIterator iterator(
        QStringLiteral("1.3.6.1.2.1.43.11.1.1.6"), QString(""), GBSNMPValueIterator::ValuesClass::String);
    EXPECT_TRUE(iterator.isOIDBelongsToArea(QStringLiteral(".1.3.6.1.2.1.43.11.1.1.6.1.1")));
    // Membership goes by whole OID components: "1.60.1" starts with the same characters as "1.6",
    // so a plain text prefix test would accept it. The check before this one shows that a leading
    // dot makes no difference.
    EXPECT_FALSE(iterator.isOIDBelongsToArea(QStringLiteral("1.3.6.1.2.1.43.11.1.1.60.1")));
    EXPECT_FALSE(iterator.isOIDBelongsToArea(QStringLiteral("1.3.6.1.2.1.43.11.1.1.7.1.1")));
    EXPECT_EQ(iterator.valueAtIndex(3), QVariant(QString("")));
}
