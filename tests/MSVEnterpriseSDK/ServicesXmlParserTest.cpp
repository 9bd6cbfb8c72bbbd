/*
 * Tests how ServicesXmlParser turns a service list into OVService objects. Each test runs the
 * parser behind a header parser through parseAnswer, then reads services(). One fixture file
 * covers the fields, the nested sections and links, and the ordering; two short inline answers
 * cover the colour flag and percent-decoding.
 */
#include "ServicesXmlParser.h"
#include "SdkParsingTestSupport.h"

#include <gtest/gtest.h>

TEST(ServicesXmlParser, ReadsTheServicesFixture)
{
    ServicesXmlParser parser;
    ASSERT_TRUE(sdktest::parseAnswer(sdktest::fixture("services.xml"), { &parser }));
    const auto &services = parser.services();
    // A fatal check, because the code below reads entries by index and would run past the end of a
    // shorter list.
    ASSERT_EQ(services.size(), 4);

    // Refers to an object held through the parser's list, so the parser has to stay alive while it
    // is used.
    const OVService &cafe = *services.at(0);
    EXPECT_EQ(cafe.serviceId(), QStringLiteral("svc-1"));
    EXPECT_EQ(cafe.directoryId(), QStringLiteral("dir-1"));
    EXPECT_EQ(cafe.status(), QStringLiteral("online"));
    EXPECT_EQ(cafe.serviceHash(), QStringLiteral("hash-1"));
    // This value, the latitude 48.5, the longitude -2.25 and the distance 1250.5 are exact in
    // binary, so they can be compared without a tolerance.
    EXPECT_EQ(cafe.popularity(), 7.5);
    EXPECT_EQ(cafe.settings(), QStringLiteral("duplex"));
    EXPECT_EQ(cafe.content(), QStringLiteral("pdf,jpg,docx"));
    // Texts stand as they are; only the fields read as percent-decoded are decoded.
    EXPECT_EQ(cafe.name(), QStringLiteral("Caf%C3%A9 Print"));
    // Here the é reaches the field as a character, while the name above keeps its %C3%A9 as
    // written: name is not one of the decoded fields.
    EXPECT_EQ(cafe.display(), QStringLiteral("Café Print, Main Street 1"));
    EXPECT_EQ(cafe.icon(), QStringLiteral("https://cdn.example.org/cafe.png"));
    EXPECT_EQ(cafe.smallIcon(), QStringLiteral("https://cdn.example.org/cafe-small.png"));
    EXPECT_EQ(cafe.brand(), QStringLiteral("Café Brand"));
    EXPECT_EQ(cafe.segmentType(), 3);
    EXPECT_EQ(cafe.segmentIcon(), QStringLiteral("seg/icon.png"));
    EXPECT_EQ(cafe.segmentText(), QStringLiteral("Copy shops"));
    EXPECT_EQ(cafe.geoLatitude(), 48.5);
    EXPECT_EQ(cafe.geoLongitude(), -2.25);
    EXPECT_EQ(cafe.geoDistance(), 1250.5);
    EXPECT_EQ(cafe.geoDistanceRank(), 2);
    EXPECT_EQ(cafe.connectionType(), 1);
    EXPECT_EQ(cafe.connectionData(), QStringLiteral("queue-7"));
    EXPECT_EQ(cafe.companyName(), QStringLiteral("Cafe Ltd"));
    EXPECT_EQ(cafe.companyDepartment(), QStringLiteral("Printing"));
    EXPECT_EQ(cafe.companyOrganization(), QStringLiteral("Cafe Group"));
    EXPECT_EQ(cafe.companyLogo(), QStringLiteral("logo.png"));
    EXPECT_EQ(cafe.releaseTypeId(), 1);
    EXPECT_EQ(cafe.releaseTypeIcon(), QStringLiteral("release/code.png"));
    EXPECT_EQ(cafe.releaseTypeText(), QStringLiteral("Release code"));
    EXPECT_EQ(cafe.releaseTerminalId(), 4);
    EXPECT_EQ(cafe.releaseTerminalText(), QStringLiteral("Terminal"));
    EXPECT_EQ(cafe.releasePaymentId(), 2);
    EXPECT_EQ(cafe.releasePaymentIcon(), QStringLiteral("pay card.png"));
    EXPECT_TRUE(cafe.deviceColor());
    EXPECT_EQ(cafe.deviceModelName(), QStringLiteral("Office Laser 400"));
    EXPECT_EQ(cafe.deviceType(), 5);
    EXPECT_EQ(cafe.networkHost(), QStringLiteral("print.example.org"));
    EXPECT_EQ(cafe.networkHostStatus(), QStringLiteral("up"));
    EXPECT_EQ(cafe.networkContentAccount(), QStringLiteral("acct-1"));

    // Each section numbers its tags from 0 again.
    ASSERT_EQ(cafe.sections().size(), 2);
    const OVSection &hours = *cafe.sections().at(0);
    EXPECT_EQ(hours.type(), QStringLiteral("IMPORTANT"));
    EXPECT_EQ(hours.title(), QStringLiteral("Opening hours"));
    EXPECT_EQ(hours.icon(), QStringLiteral("clock.png"));
    ASSERT_EQ(hours.sectionTags().size(), 2);
    EXPECT_EQ(hours.sectionTags().at(0)->label(), QStringLiteral("Mon-Fri"));
    EXPECT_EQ(hours.sectionTags().at(0)->text(), QStringLiteral("8-18"));
    // The order is a double counted from 0 within the section: 0 and 1 here, and 0 again for the
    // first tag of the second section.
    EXPECT_EQ(hours.sectionTags().at(0)->xmlOrder(), 0.0);
    EXPECT_EQ(hours.sectionTags().at(1)->xmlOrder(), 1.0);
    ASSERT_EQ(cafe.sections().at(1)->sectionTags().size(), 1);
    EXPECT_EQ(cafe.sections().at(1)->sectionTags().first()->xmlOrder(), 0.0);

    // A link's data is decoded, its text stands as it is.
    ASSERT_EQ(cafe.links().size(), 2);
    EXPECT_EQ(cafe.links().at(0)->type(), QStringLiteral("PHONE"));
    // The plus sign survives decoding. Percent-decoding does not turn a plus into a space, as form
    // decoding would.
    EXPECT_EQ(cafe.links().at(0)->data(), QStringLiteral("tel:+15550100"));
    EXPECT_EQ(cafe.links().at(0)->text(), QStringLiteral("Call %2B1 555 0100"));

    // The second service shows the opposite results: no colour, not a top entry, no latitude and
    // an empty section list.
    EXPECT_FALSE(services.at(1)->deviceColor());
    EXPECT_FALSE(services.at(1)->top());
    EXPECT_FALSE(services.at(1)->geoLatitude());
    EXPECT_TRUE(services.at(1)->sections().isEmpty());

    // Ranked services keep their rank; the others follow from 10 in answer order.
    QList<double> orders;
    // A service without an order becomes -1, which is none of the expected values, so it fails the
    // comparison below.
    for (const auto &service : services)
        orders.append(service->xmlOrder().value_or(-1));
    // The first and last services have ranks 2 and 1. The two between them have none and get 10
    // and 11. The list itself stays in answer order and is not sorted by rank.
    EXPECT_EQ(orders, QList<double>({ 2, 10, 11, 1 }));
}

TEST(ServicesXmlParser, DeviceColorIsOnlyTheExactYes)
{
    struct Case
    {
        const char *text;
        bool expected;
    };
    // The comparison respects case and does not trim: " yes" with its leading space counts as no,
    // and so does "1".
    const Case cases[] = { { "yes", true }, { "Yes", false }, { "YES", false }, { " yes", false }, { "1", false } };
    for (const Case &c : cases) {
        ServicesXmlParser parser;
        // The answer has no header element, and the parse is still expected to succeed with the
        // header parser attached.
        const QByteArray data = QByteArray("<response><body><services><service><device><color>") + c.text
            + "</color></device></service></services></body></response>";
        ASSERT_TRUE(sdktest::parseAnswer(data, { &parser }));
        EXPECT_EQ(parser.services().first()->deviceColor(), c.expected) << c.text;
    }
}

TEST(ServicesXmlParser, PercentDecodedFieldsKeepNonAsciiAndDropOnlyInvalidBytes)
{
    ServicesXmlParser parser;
    // %C3%BC are the two UTF-8 bytes of ü and %20 is a space, so the brand becomes "Zürich Print".
    // The bytes FF and FE cannot occur in UTF-8, so nothing is left of the icon and it is null,
    // not a text of replacement characters.
    ASSERT_TRUE(sdktest::parseAnswer("<response><body><services>"
                                     "<service><brand>Z%C3%BCrich%20Print</brand><icon>%FF%FE</icon></service>"
                                     "</services></body></response>",
        { &parser }));
    EXPECT_EQ(parser.services().first()->brand(), QStringLiteral("Zürich Print"));
    EXPECT_TRUE(parser.services().first()->icon().isNull());
}
