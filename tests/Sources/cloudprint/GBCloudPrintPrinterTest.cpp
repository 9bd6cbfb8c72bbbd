/*
 * Checks how printer lists, printers and their status are read from XML, which paths they get, and
 * how a printer held as nested QVariantMaps is queried. The reading tests fill typed objects, and
 * PrinterReplyIsRead reads three replies into one printer to show that held objects are reused.
 * Status and processing elements take their path from the printer's link, which therefore has to
 * be set or read first. AttributesAccessors stands apart: it uses no XML and passes maps to
 * stateless helper functions.
 */
#include "GBCloudPrintPrinter.h"
#include "GBCloudPrintLink.h"
#include "GBCloudPrintPrinterAttributes.h"
#include "GBCloudPrintPrinterReferences.h"

#include "CloudPrintTestSupport.h"

#include <gtest/gtest.h>

using namespace cloudprinttest;

namespace {

// Some details are there for the tests. ConnectionState appears twice, as Online for the printer
// and Sleeping for its status. The Default attribute has a prefix on the media sizes and none on
// the media types. The second input bin lists no media at all, and the namespace is an arbitrary
// one.
const QByteArray kCloudPrinterReply
    = "<ns1:Printer xmlns:ns1=\"urn:any\" ns1:version=\"1.04\"><ns1:Link><ns1:href>/devices/printers/P1/</ns1:href>"
      "</ns1:Link><ns1:PrinterEmailAddress><ns1:EmailAddress>office@print.example</ns1:EmailAddress>"
      "</ns1:PrinterEmailAddress><ns1:PrinterLocation><ns1:City>Lyon</ns1:City></ns1:PrinterLocation>"
      "<ns1:PrinterGeoLocation><ns1:Latitude>45.76</ns1:Latitude></ns1:PrinterGeoLocation>"
      "<ns1:PrinterName>Office</ns1:PrinterName><ns1:PrinterId>P1</ns1:PrinterId>"
      "<ns1:ConnectionState>Online</ns1:ConnectionState>"
      "<ns1:PrinterSupportedProcessingElements><ns1:InputBins>"
      "<ns1:InputBin><ns1:Name>Tray1</ns1:Name><ns1:Plex>AutoDuplex</ns1:Plex>"
      "<ns1:MediaSizeNamesSupported ns1:Default=\"IsoA4_210x297mm\"><ns1:Name>IsoA4_210x297mm</ns1:Name>"
      "<ns1:Name>NaLetter_8.5x11in</ns1:Name></ns1:MediaSizeNamesSupported>"
      "<ns1:MediaTypesSupported Default=\"Plain\"><ns1:Type>Plain</ns1:Type></ns1:MediaTypesSupported>"
      "</ns1:InputBin><ns1:InputBin><ns1:Name>Photo</ns1:Name><ns1:Plex>OneSided</ns1:Plex></ns1:InputBin>"
      "</ns1:InputBins><ns1:Margins><ns1:Margin>MarginLess</ns1:Margin></ns1:Margins>"
      "<ns1:PrintQualities><ns1:PQ>Draft</ns1:PQ><ns1:PQ>Normal</ns1:PQ></ns1:PrintQualities>"
      "<ns1:Colors><ns1:Color>Color</ns1:Color></ns1:Colors></ns1:PrinterSupportedProcessingElements>"
      "<ns1:PrinterStatus><ns1:PrinterState>Ready</ns1:PrinterState><ns1:QueuedJobCount>3</ns1:QueuedJobCount>"
      "<ns1:ConnectionState>Sleeping</ns1:ConnectionState>"
      "<ns1:PrinterIsAcceptingJobs>true</ns1:PrinterIsAcceptingJobs></ns1:PrinterStatus></ns1:Printer>";

} // namespace

// One list object goes through all cases, so each new email must replace the query of the one
// before and not add to it.
TEST(GBCloudPrintPrinterTest, PrinterListPaths)
{
    GBCloudPrintPrinterReferences list;
    EXPECT_EQ(list.entryPoint(), "/devices/printers/");
    // The whole address is percent-encoded as a query value: the at sign becomes %40, a plus %2B,
    // an ampersand %26 and a hash %23.
    const struct
    {
        const char *email;
        const char *path;
    } cases[] = {
        { "office@print.example", "/devices/printers/?emailid=office%40print.example" },
        // A "+" must not arrive as a blank, "&" and "#" must not change the query.
        { "ann+print@example.com", "/devices/printers/?emailid=ann%2Bprint%40example.com" },
        { "a&b#c@example.com", "/devices/printers/?emailid=a%26b%23c%40example.com" },
    };
    for (const auto &c : cases) {
        list.setPrinterEmail(QString::fromUtf8(c.email));
        EXPECT_EQ(list.entryPoint(), QString::fromUtf8(c.path)) << c.email;
    }
    // A null email removes the query completely. A leftover "?emailid=" would ask for a printer
    // with an empty address instead of the full list.
    list.setPrinterEmail(QString());
    EXPECT_EQ(list.entryPoint(), "/devices/printers/");
    EXPECT_EQ(list.resourceMediaType(), "application/com.nq.orvio.common.Printers+xml");
}

// The XML has no namespace or prefix and is still read. A printer reference can be addressed
// through its link, which is how one gets from the list to a single printer.
TEST(GBCloudPrintPrinterTest, PrinterListIsRead)
{
    GBCloudPrintPrinterReferences list;
    ASSERT_TRUE(readInto(list,
        "<Printers><PrinterReference><Link><href>/devices/printers/P1/</href></Link><PrinterName>Office</PrinterName>"
        "<PrinterModelNumber>M1</PrinterModelNumber><PrinterSerialNumber>S1</PrinterSerialNumber></PrinterReference>"
        "</Printers>"));
    // ASSERT guards the next line, because first() must not be called on an empty list.
    ASSERT_EQ(list.references().size(), 1);
    const auto reference = list.references().first();
    EXPECT_EQ(reference->name(), "Office");
    EXPECT_EQ(reference->modelNumber(), "M1");
    EXPECT_EQ(reference->serialNumber(), "S1");
    EXPECT_EQ(reference->entryPoint(), "/devices/printers/P1/");
}

TEST(GBCloudPrintPrinterTest, PrinterReplyIsRead)
{
    GBCloudPrintPrinter printer;
    ASSERT_TRUE(readInto(printer, kCloudPrinterReply));
    EXPECT_EQ(printer.entryPoint(), "/devices/printers/P1/");
    EXPECT_EQ(printer.printerEmail()->email(), "office@print.example");
    EXPECT_EQ(printer.location()->city(), "Lyon");
    // The location is present but has no country. The missing field is null, while the city beside
    // it is filled.
    EXPECT_TRUE(printer.location()->country().isNull());
    // The latitude stays text, so it comes back exactly as sent, without rounding.
    EXPECT_EQ(printer.geoLocation()->latitude(), "45.76");
    EXPECT_EQ(printer.name(), "Office");
    EXPECT_EQ(printer.printerID(), "P1");
    // The printer and its status each keep their own connection state. Online gives true here,
    // while Sleeping leaves the status flag below empty, so neither can stand in for the other.
    EXPECT_EQ(printer.connectionState(), std::optional<bool>(true));
    EXPECT_EQ(printer.connectionStateString(), "Online");

    const auto status = printer.status();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->state(), "Ready");
    EXPECT_EQ(status->numberOfQueuedJobs(), std::optional<qint64>(3));
    EXPECT_FALSE(status->connectionState().has_value()) << "neither Online nor Offline";
    EXPECT_EQ(status->acceptingJobs(), std::optional<bool>(true));
    EXPECT_EQ(status->acceptingJobsString(), "true");
    // The path is the printer's link plus a fixed segment. The segment is not always the element
    // name in lower case: PrinterEmailAddress is reached under "emailaddress/".
    EXPECT_EQ(status->entryPoint(), "/devices/printers/P1/status/");

    const auto elements = printer.supportedProcessingElements();
    ASSERT_NE(elements, nullptr);
    EXPECT_EQ(elements->entryPoint(), "/devices/printers/P1/supportedprocessingelements/");
    EXPECT_EQ(printer.printerEmail()->entryPoint(), "/devices/printers/P1/emailaddress/");
    const auto bins = elements->inputBinsSupported()->elements();
    // The bins are indexed below, so a wrong count has to stop the test here.
    ASSERT_EQ(bins.size(), 2);
    EXPECT_EQ(bins.at(0)->name(), "Tray1");
    EXPECT_EQ(bins.at(0)->plex(), "AutoDuplex");
    EXPECT_EQ(
        bins.at(0)->mediaSizesSupported()->stringElements(), QStringList({ "IsoA4_210x297mm", "NaLetter_8.5x11in" }));
    // The default is an attribute beside the list of names, not one of its entries. It is found
    // with the prefix, as here, and without it, as for the media type on the next line.
    EXPECT_EQ(bins.at(0)->mediaSizesSupported()->defaultMediaSize(), "IsoA4_210x297mm");
    EXPECT_EQ(bins.at(0)->mediaTypesSupported()->defaultMediaType(), "Plain");
    // A bin without a media size element returns a null pointer, not an empty list, so callers
    // have to check before using it.
    EXPECT_EQ(bins.at(1)->mediaSizesSupported(), nullptr);
    EXPECT_EQ(elements->marginTypesSupported()->stringElements(), QStringList({ "MarginLess" }));
    EXPECT_EQ(elements->qualitySupported()->stringElements(), QStringList({ "Draft", "Normal" }));
    EXPECT_EQ(elements->colorSupported()->stringElements(), QStringList({ "Color" }));

    // A later reply without processing elements leaves them as they are; one with them fills
    // the same objects.
    ASSERT_TRUE(readInto(printer,
        "<Printer><PrinterStatus><ConnectionState>Offline</ConnectionState></PrinterStatus>"
        "</Printer>"));
    // The held pointers from the first read are compared, so this fails if the partial reply
    // replaces or drops either object.
    EXPECT_EQ(printer.supportedProcessingElements(), elements);
    EXPECT_EQ(printer.status(), status);
    EXPECT_EQ(status->connectionState(), std::optional<bool>(false));
    // The second reply gave the status a connection state and nothing else. Ready is left from the
    // first reply, which shows that a read merges field by field.
    EXPECT_EQ(status->state(), "Ready");
    ASSERT_TRUE(readInto(printer, kCloudPrinterReply));
    // Comparing the lists compares shared pointers. Two bins were held and two arrive, so the same
    // two objects must be filled again.
    EXPECT_EQ(printer.supportedProcessingElements()->inputBinsSupported()->elements(), bins);
}

// The path of a status is looked up in order: its own link first, then the printer's link plus
// "status/", and null when neither is there.
TEST(GBCloudPrintPrinterTest, StatusAndElementsFollowThePrinterLinkUnlessLinked)
{
    GBCloudPrintPrinter printer;
    auto status = std::make_shared<GBCloudPrintPrinterStatus>();
    printer.setStatus(status);
    // Unlike a print job, a printer without a link does not fall back to its collection path.
    EXPECT_TRUE(printer.entryPoint().isNull()) << "a printer is reached through its link only";
    EXPECT_TRUE(status->entryPoint().isNull());
    auto link = std::make_shared<GBCloudPrintLink>();
    link->setHref(QStringLiteral("https://cloud.example/devices/printers/P2"));
    printer.setLink(link);
    // The printer's href has no final slash, so one is put in before the segment.
    EXPECT_EQ(status->entryPoint(), "https://cloud.example/devices/printers/P2/status/");
    auto own = std::make_shared<GBCloudPrintLink>();
    own->setHref(QStringLiteral("/status/of/P2/"));
    status->setLink(own);
    // The status's own link is used as it stands, with nothing appended, although the printer's
    // link is still set.
    EXPECT_EQ(status->entryPoint(), "/status/of/P2/");
}

// The same text goes to both setters to show that each accepts its own pair of words: Online and
// Offline for the connection, true and false for accepting jobs.
TEST(GBCloudPrintPrinterTest, FlagTextForms)
{
    GBCloudPrintPrinterStatus status;
    const struct
    {
        const char *text;
        std::optional<bool> connection;
        std::optional<bool> accepting;
    } cases[] = {
        { "Online", true, std::nullopt },
        { "Offline", false, std::nullopt },
        { "true", std::nullopt, true },
        { "false", std::nullopt, false },
        { "", std::nullopt, std::nullopt },
    };
    // The status is reused from row to row, so an empty result also proves clearing. After
    // "Offline" the connection is false, and the "true" row must turn it back to no value.
    for (const auto &c : cases) {
        status.setConnectionStateString(QString::fromUtf8(c.text));
        status.setAcceptingJobsString(QString::fromUtf8(c.text));
        EXPECT_EQ(status.connectionState(), c.connection) << c.text;
        EXPECT_EQ(status.acceptingJobs(), c.accepting) << c.text;
    }
    // The text is derived from the flag, so setting the flag directly changes it too. Without a
    // value the text is null and not "Offline".
    status.setConnectionState(false);
    EXPECT_EQ(status.connectionStateString(), "Offline");
    status.setConnectionState(std::nullopt);
    EXPECT_TRUE(status.connectionStateString().isNull());
}

TEST(GBCloudPrintPrinterTest, AttributesAccessors)
{
    namespace Keys = GBCloudPrintPrinterAttributes;
    // The three trays cover the plex values OneSided, Duplex and AutoDuplex. The first two share
    // one media size and one media type, which is needed to see duplicates removed.
    const QVariantMap tray { { Keys::Name, "Tray1" }, { Keys::Plex, "OneSided" },
        { Keys::SupportedMediaSize, QStringList { "IsoA4_210x297mm", "NaLetter_8.5x11in" } },
        { Keys::SupportedMediaType, QStringList { "Plain" } } };
    const QVariantMap duplexTray { { Keys::Name, "Tray2" }, { Keys::Plex, "Duplex" },
        { Keys::SupportedMediaSize, QStringList { "IsoA4_210x297mm" } },
        { Keys::SupportedMediaType, QStringList { "Plain", "Glossy" } } };
    // This tray has no media keys, so collecting sizes must cope with a bin that adds nothing.
    const QVariantMap autoTray { { Keys::Name, "Tray3" }, { Keys::Plex, "AutoDuplex" } };

    // One bin that can print on both sides is enough for the whole set, and both Duplex and
    // AutoDuplex count. An empty set gives false.
    EXPECT_FALSE(InputBinsAddition::isDuplexSupported({ tray }));
    EXPECT_TRUE(InputBinsAddition::isDuplexSupported({ tray, duplexTray }));
    EXPECT_TRUE(InputBinsAddition::isDuplexSupported({ autoTray }));
    EXPECT_FALSE(InputBinsAddition::isDuplexSupported({}));
    EXPECT_FALSE(InputBinAddition::isDuplexSupported(tray));

    // The result is sorted before comparing because its order is not relied on. The A4 size is
    // listed by two trays and must appear once.
    QStringList sizes = InputBinsAddition::supportedCPMediaSizes({ tray, duplexTray, autoTray });
    sizes.sort();
    EXPECT_EQ(sizes, QStringList({ "IsoA4_210x297mm", "NaLetter_8.5x11in" }));
    QStringList types = InputBinsAddition::supportedCPMediaTypes({ tray, duplexTray });
    types.sort();
    EXPECT_EQ(types, QStringList({ "Glossy", "Plain" }));

    EXPECT_EQ(InputBinsAddition::CPInputBinWithName({ tray, duplexTray }, "Tray2"), duplexTray);
    // An unknown name gives an empty map, so callers test with isEmpty() and not for null.
    EXPECT_TRUE(InputBinsAddition::CPInputBinWithName({ tray }, "Tray9").isEmpty());

    // Margins are stored as a QStringList and qualities as a QVariantList. The accessors must read
    // string lists held in either form.
    const QVariantMap elements { { Keys::MarginType, QStringList { "Normal", "MarginLess" } },
        { Keys::Quality, QVariantList { "Draft" } }, { Keys::InputBin, QVariantList { tray } } };
    EXPECT_TRUE(ProcessingElementsAddition::isBorderLessAllowed(elements));
    // An empty map means borderless printing is not allowed. A missing key is thus treated as no
    // support, not as unknown.
    EXPECT_FALSE(ProcessingElementsAddition::isBorderLessAllowed({}));
    EXPECT_EQ(ProcessingElementsAddition::supportedCPQuality(elements), QStringList({ "Draft" }));
    EXPECT_EQ(ProcessingElementsAddition::supportedCPInputBins(elements).size(), 1);

    // The record nests the maps from above, so the accessors can be chained: one takes out the
    // status or elements map and the next reads a value from it.
    const QVariantMap record { { Keys::Name, "Office" }, { Keys::ID, "P1" }, { Keys::ProcessingElements, elements },
        { Keys::Status, QVariantMap { { Keys::State, "Ready" } } } };
    EXPECT_EQ(AttributesAddition::printerID(record), "P1");
    EXPECT_EQ(AttributesAddition::name(record), "Office");
    // Missing keys give a null string here and false for the two flags below, so an incomplete
    // record can be queried without checking for keys first.
    EXPECT_TRUE(AttributesAddition::serialNumber(record).isNull());
    EXPECT_FALSE(AttributesAddition::isAddedManually(record));
    EXPECT_EQ(StatusAddition::state(AttributesAddition::status(record)), "Ready");
    EXPECT_FALSE(StatusAddition::isConnected(AttributesAddition::status(record))) << "no connection key";
    EXPECT_TRUE(
        ProcessingElementsAddition::isBorderLessAllowed(AttributesAddition::supportedProcessingElements(record)));
}
