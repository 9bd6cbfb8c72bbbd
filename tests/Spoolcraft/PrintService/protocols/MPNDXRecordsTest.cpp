/*
 * Decodes printer documents into record objects and checks their fields, without a provider or a
 * running printer. Fixture files stand for whole documents, and short inline strings cover single
 * edge cases such as a missing element or a repeated type. Both kinds go through read, which gives
 * null when decoding fails, so a record is asserted before its fields are used. Much of what is
 * checked is the difference between absent and present but empty, which the records keep apart.
 */
#include "GBNDXConsumableSubscriptionInfo.h"
#include "MPNDXConsumableConfigDyn.h"
#include "MPNDXDiscoveryTree.h"
#include "MPNDXManifest.h"
#include "MPNDXMediaHandlingDyn.h"
#include "MPNDXOrvioConfigDyn.h"
#include "MPNDXProductConfigDyn.h"
#include "MPNDXProductStatusDyn.h"

#include "FakeNdxPrinter.h"

#include <gtest/gtest.h>

using testsupport::FakeNdxPrinter;

namespace {

// The description of T does the decoding and the result is cast down to T. The cast gives null
// both for a failed decode and for an object of another type, so the two can't be told apart here.
template <class T> std::shared_ptr<T> read(const QByteArray &data)
{
    return std::dynamic_pointer_cast<T>(MPNDXTree::of<T>()->decode(data));
}

template <class T> std::shared_ptr<T> readFixture(const QString &file)
{
    const QByteArray data = FakeNdxPrinter::fixture(file);
    // An ASSERT can't be used in a function that returns a value. A missing file is therefore
    // reported with its name, and the empty data still goes on to the decoder.
    EXPECT_FALSE(data.isEmpty()) << file.toStdString();
    return read<T>(data);
}

} // namespace

TEST(MPNDXRecordsTest, DiscoveryTreeWithAndWithoutPrefixes)
{
    // The same checks run on both files, as a namespace prefix on the elements must make no
    // difference. The trace names the file when one of them fails.
    for (const QString &file : { QStringLiteral("DiscoveryTree.xml"), QStringLiteral("DiscoveryTreeUnprefixed.xml") }) {
        SCOPED_TRACE(file.toStdString());
        const auto tree = readFixture<MPNDXDiscoveryTree>(file);
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->supportedTrees().size(), 4);
        // Prefixes are ignored on element names only. Here "ndx:" is part of the text of the type
        // and has to match.
        const auto config = tree->treeForResourceType(QStringLiteral("ndx:nqNdxProductConfigDyn"));
        ASSERT_TRUE(config);
        EXPECT_EQ(config->resourceURI(), QStringLiteral("/DevMgmt/ProductConfigDyn.xml"));
        // Trees match exactly; interfaces also by a part of their type, either way round.
        EXPECT_FALSE(tree->treeForResourceType(QStringLiteral("ProductConfigDyn")));
        const auto manifest = tree->interfaceForResourceType(QStringLiteral("nqOrvioManifest"));
        ASSERT_TRUE(manifest);
        EXPECT_EQ(manifest->manifestURI(), QStringLiteral("/OrvioMgmt/OrvioManifest.xml"));
        // This text contains the stored type and the one before is contained in it, yet both find
        // the same entry. Sharing just a few letters, as "ndx:nqOtherManifest" does, is not
        // enough.
        EXPECT_EQ(tree->interfaceForResourceType(QStringLiteral("x-ndx:nqOrvioManifest-v2")), manifest);
        EXPECT_FALSE(tree->interfaceForResourceType(QStringLiteral("ndx:nqOtherManifest")));
    }

    // A later entry of the same type replaces an earlier one; one without a type is skipped.
    const auto tree = read<MPNDXDiscoveryTree>(
        "<DiscoveryTree>"
        "<SupportedTree><ResourceURI>/a</ResourceURI><ResourceType>t</ResourceType></SupportedTree>"
        "<SupportedTree><ResourceURI>/b</ResourceURI></SupportedTree>"
        "<SupportedTree><ResourceURI>/c</ResourceURI><ResourceType>t</ResourceType></SupportedTree>"
        "</DiscoveryTree>");
    ASSERT_TRUE(tree);
    // Three entries leave one: /b has no type and is dropped, and /c takes the place of /a under
    // "t".
    ASSERT_EQ(tree->supportedTrees().size(), 1);
    EXPECT_EQ(tree->treeForResourceType(QStringLiteral("t"))->resourceURI(), QStringLiteral("/c"));
    // Without any interface elements the list is empty, not null, so it can be walked without a
    // check.
    EXPECT_TRUE(tree->supportedInterfaces().isEmpty());

    EXPECT_FALSE(read<MPNDXDiscoveryTree>("this is not XML"));
}

TEST(MPNDXRecordsTest, ProductConfigurationAndStatus)
{
    const auto config = readFixture<MPNDXProductConfigDyn>(QStringLiteral("ProductConfigDyn.xml"));
    ASSERT_TRUE(config && config->productInformation() && config->productSettings());
    // The last of two serial numbers counts.
    EXPECT_EQ(config->productInformation()->serialNumber(), QStringLiteral("CN62K1X0QP"));
    EXPECT_EQ(config->productInformation()->makeAndModel(), QStringLiteral("NQ Inkline 3630 All-in-One"));
    EXPECT_EQ(config->productInformation()->productNumber(), QStringLiteral("K4T99B"));
    EXPECT_EQ(config->productInformation()->makeAndModelBase(), QStringLiteral("NQ Inkline 3630"));
    EXPECT_TRUE(config->productSettings()->isDuplexerInstalled());

    const auto caseDiffers
        = read<MPNDXProductConfigDyn>("<P><ProductSettings><Duplex>Enabled</Duplex></ProductSettings></P>");
    ASSERT_TRUE(caseDiffers && caseDiffers->productSettings());
    // The value is compared with case, so "Enabled" doesn't count as an installed duplexer. It is
    // still a setting, and hasDuplexSetting tells such a value from a missing element.
    EXPECT_FALSE(caseDiffers->productSettings()->isDuplexerInstalled());
    EXPECT_TRUE(caseDiffers->productSettings()->hasDuplexSetting());
    const auto none = read<MPNDXProductConfigDyn>("<P><ProductSettings/></P>");
    EXPECT_FALSE(none->productSettings()->isDuplexerInstalled());
    EXPECT_FALSE(none->productSettings()->hasDuplexSetting());
    // A missing block gives a null pointer, while the empty ProductSettings above gives an object
    // without values. Callers must check the block before its fields.
    EXPECT_FALSE(none->productInformation());

    const auto status = readFixture<MPNDXProductStatusDyn>(QStringLiteral("ProductStatusDyn.xml"));
    ASSERT_TRUE(status && status->statusCategories());
    EXPECT_EQ(
        *status->statusCategories(), QStringList({ QStringLiteral("ready"), QStringLiteral("cartridgeVeryLow") }));
    // No "Status" elements: no list at all; a status without a category keeps its place.
    EXPECT_FALSE(read<MPNDXProductStatusDyn>("<ProductStatusDyn/>")->statusCategories());
    const auto gap
        = read<MPNDXProductStatusDyn>("<S><Status/><Status><StatusCategory>ready</StatusCategory></Status></S>");
    // The list keeps one entry for each "Status" element, so the first has empty text and "ready"
    // stays at index 1.
    EXPECT_EQ(*gap->statusCategories(), QStringList({ QString(), QStringLiteral("ready") }));
}

TEST(MPNDXRecordsTest, ManifestNodesAndCloudConfiguration)
{
    const auto manifest = readFixture<MPNDXManifest>(QStringLiteral("OrvioManifest.xml"));
    ASSERT_TRUE(manifest && manifest->resourceMap() && manifest->resourceMap()->resourceLink());
    // Links are kept as the document writes them, with the slash at the end here and the one at
    // the start of the node's link. Joining the two is left to the provider.
    EXPECT_EQ(manifest->resourceMap()->resourceLink()->resourceURI(), QStringLiteral("/OrvioMgmt/"));
    const auto &nodes = manifest->resourceMap()->resourceNodes();
    ASSERT_EQ(nodes.size(), 2);
    EXPECT_EQ(nodes[0]->resourceType(), QStringLiteral("OrvioStatusDyn"));
    EXPECT_EQ(nodes[1]->resourceType(), QStringLiteral("OrvioConfigDyn"));
    EXPECT_EQ(nodes[1]->resourceLink()->resourceURI(), QStringLiteral("/OrvioConfigDyn.xml"));

    // The type is the text of the first element inside "ResourceType": text directly inside it, or
    // an empty element named like a type, names nothing.
    const auto subscription = readFixture<MPNDXManifest>(QStringLiteral("SubscriptionManifest.xml"));
    ASSERT_TRUE(subscription && subscription->resourceMap());
    const auto &types = subscription->resourceMap()->resourceNodes();
    // Nodes without a usable type stay in the list with an empty one, unlike entries of the
    // discovery tree, which are skipped. A search must compare types and can't rely on position.
    ASSERT_EQ(types.size(), 3);
    EXPECT_TRUE(types[0]->resourceType().isEmpty());
    EXPECT_TRUE(types[1]->resourceType().isEmpty());
    EXPECT_EQ(types[2]->resourceType(), QStringLiteral("ConsumableSubscriptionInfo"));

    const auto cloud = readFixture<MPNDXOrvioConfigDyn>(QStringLiteral("OrvioConfigDyn.xml"));
    ASSERT_TRUE(cloud);
    EXPECT_EQ(cloud->printerID(), QStringLiteral("orvio-7f3a2b91c4"));
    const auto info = readFixture<GBNDXConsumableSubscriptionInfo>(QStringLiteral("ConsumableSubscriptionInfo.xml"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->status(), QStringLiteral("Active"));
}

TEST(MPNDXRecordsTest, TraysAndConsumables)
{
    const auto media = readFixture<MPNDXMediaHandlingDyn>(QStringLiteral("MediaHandlingDyn.xml"));
    ASSERT_TRUE(media && media->trayInfos());
    ASSERT_EQ(media->trayInfos()->size(), 3);
    EXPECT_EQ(media->trayInfos()->at(0)->trayName(), QStringLiteral("Tray1"));
    EXPECT_EQ(media->trayInfos()->at(0)->mediaType(), QStringLiteral("plain"));
    EXPECT_EQ(media->trayInfos()->at(0)->mediaSize(), QStringLiteral("na_letter_8.5x11in"));
    // No trays means no list at all, so trayInfos has to be checked before it is dereferenced.
    EXPECT_FALSE(read<MPNDXMediaHandlingDyn>("<MediaHandlingDyn/>")->trayInfos());

    const auto consumables = readFixture<MPNDXConsumableConfigDyn>(QStringLiteral("ConsumableConfigDyn.xml"));
    ASSERT_TRUE(consumables && consumables->consumableInfos());
    const auto &infos = *consumables->consumableInfos();
    ASSERT_EQ(infos.size(), 4);
    EXPECT_EQ(infos[0]->type(), QStringLiteral("Ink"));
    EXPECT_EQ(infos[0]->labelCode(), QStringLiteral("K"));
    // The level is held as a variant, so a missing level can be told from a level of 0.
    EXPECT_EQ(infos[0]->percentageLevelRemaining().toLongLong(), 40);
    ASSERT_TRUE(infos[0]->lifeState());
    EXPECT_EQ(infos[0]->lifeState()->state(), QStringLiteral("ok"));
    // A level that is not a number is absent; the rest of the entry stays.
    EXPECT_FALSE(infos[3]->percentageLevelRemaining().isValid());
    EXPECT_EQ(infos[3]->labelCode(), QStringLiteral("Y"));
}
