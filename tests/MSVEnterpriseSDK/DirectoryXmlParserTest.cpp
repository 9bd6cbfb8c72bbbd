/*
 * Checks how directory answers in XML become OVDirectory objects, and how such an object
 * interprets the raw values set on it. The parser tests hand XML to parseAnswer() together with a
 * parser, then read the result back from that parser's directories(). The other two tests call
 * setters on OVDirectory directly, without XML. Tables of cases name the failing input in the
 * failure message.
 */
#include "DirectoryXmlParser.h"
#include "SdkParsingTestSupport.h"

#include <gtest/gtest.h>

TEST(DirectoryXmlParser, ReadsTheDirectoriesFixture)
{
    DirectoryXmlParser parser;
    ASSERT_TRUE(sdktest::parseAnswer(sdktest::fixture("directories.xml"), { &parser }));
    const auto &directories = parser.directories();
    // An assertion rather than an expectation: it ends the test on a wrong count, so the at()
    // calls below never index past the list.
    ASSERT_EQ(directories.size(), 3);

    const OVDirectory &acme = *directories.at(0);
    EXPECT_EQ(acme.directoryId(), QStringLiteral("dir-1"));
    EXPECT_EQ(acme.version(), QStringLiteral("5"));
    EXPECT_EQ(acme.directoryType(), OVDirectory::Enterprise);
    EXPECT_EQ(acme.name(), QStringLiteral("Acme Printing"));
    EXPECT_EQ(acme.icon(), QStringLiteral("https://cdn.example.org/acme.png"));

    // Two capabilities elements fill one capability.
    ASSERT_TRUE(acme.capabilities());
    const OVCapability &capability = *acme.capabilities();
    EXPECT_EQ(capability.fileTypesSupported(), QStringLiteral("pdf,doc,jpg"));
    EXPECT_TRUE(capability.selectableAttachments());
    EXPECT_FALSE(capability.printEmailBody());
    EXPECT_EQ(capability.jobMaximumFiles(), 10.0);
    EXPECT_EQ(capability.jobSettings(), 3);
    EXPECT_EQ(capability.excludeFileTypesBeforeSubmit(), QStringLiteral("exe"));
    EXPECT_TRUE(capability.supportsRecommendation());

    ASSERT_EQ(acme.accounts().size(), 1);
    EXPECT_EQ(acme.accounts().first()->email(), QStringLiteral("help@acme.example.org"));
    EXPECT_EQ(acme.accounts().first()->purpose(), QStringLiteral("support"));
    EXPECT_EQ(acme.accounts().first()->name(), QStringLiteral("Help desk"));
    EXPECT_EQ(acme.disclaimerDisplay(), QStringLiteral("ALWAYS"));
    ASSERT_EQ(acme.disclaimers().size(), 1);
    const OVDisclaimer &disclaimer = *acme.disclaimers().first();
    EXPECT_EQ(disclaimer.title(), QStringLiteral("Terms"));
    EXPECT_EQ(disclaimer.text(), QStringLiteral("Jobs are kept for 24 hours."));
    EXPECT_EQ(disclaimer.linkUrl(), QStringLiteral("https://acme.example.org/terms?a=1"));
    EXPECT_EQ(disclaimer.LinkText(), QStringLiteral("Read the terms"));
    // Compares the whole list, so a lost, extra or reordered message fails.
    EXPECT_EQ(acme.messages(), QStringList({ "First message", "Second message" }));

    EXPECT_EQ(directories.at(1)->directoryType(), OVDirectory::UnknownType);
    // A capability without a type is the supported file types.
    EXPECT_EQ(directories.at(1)->capabilities()->fileTypesSupported(), QStringLiteral("pdf"));
    EXPECT_EQ(directories.at(2)->directoryType(), OVDirectory::Enterprise);
    // Without capabilities the pointer stays null, so callers must test it before use; missing
    // accounts are an empty list instead.
    EXPECT_FALSE(directories.at(2)->capabilities());
    EXPECT_TRUE(directories.at(2)->accounts().isEmpty());
}

TEST(OVDirectory, PremiumBitsSetTheirFlags)
{
    struct Case
    {
        qint32 premium;
        QList<bool> flags; // accelerator, first, second, third, filter, icon, brand
    };
    // Flags combine by bit: 6 is 2 + 4 and sets accelerator and first, 8 | 64 sets second and
    // icon, and 1 sets none of the seven.
    const Case cases[] = {
        { 6, { true, true, false, false, false, false, false } },
        { 1, { false, false, false, false, false, false, false } },
        { 0xFF, { true, true, true, true, true, true, true } },
        { 8 | 64, { false, false, true, false, false, true, false } },
    };
    // One object serves all cases, so setPremium() must also clear flags: after 6, the value 1 has
    // to turn accelerator and first off again.
    OVDirectory directory;
    for (const Case &c : cases) {
        directory.setPremium(c.premium);
        const QList<bool> flags { directory.accelerator(), directory.firstInSearch(), directory.secondInSearch(),
            directory.thirdInSearch(), directory.useOnSearchFilter(), directory.displayIcon(),
            directory.displayBrand() };
        EXPECT_EQ(flags, c.flags) << c.premium;
        // The number is kept whole, including bits without a flag: 1 reads back as 1.
        EXPECT_EQ(directory.premium(), c.premium);
    }
}

TEST(OVDirectory, TypeStringsInAnyCase)
{
    struct Case
    {
        QString type;
        OVDirectory::DirectoryType expected;
    };
    // Case is ignored and an unlisted word gives UnknownType. The last two rows differ only in
    // being empty or null; QString's == treats those as equal, so only isNull() can tell them
    // apart.
    const Case cases[] = {
        { QStringLiteral("ENTERPRISE"), OVDirectory::Enterprise },
        { QStringLiteral("eNtErPrIsE"), OVDirectory::Enterprise },
        { QStringLiteral("msv"), OVDirectory::MSV },
        { QStringLiteral("Partner"), OVDirectory::Partner },
        { QStringLiteral("orvio"), OVDirectory::Orvio },
        { QStringLiteral("shop"), OVDirectory::UnknownType },
        { QStringLiteral(""), OVDirectory::UnknownType },
        { QString(), OVDirectory::Enterprise },
    };
    for (const Case &c : cases) {
        // A new object for each case, so that no type is left over from the row before.
        OVDirectory directory;
        directory.setType(c.type);
        EXPECT_EQ(directory.directoryType(), c.expected) << c.type.toStdString();
    }
}

TEST(DirectoryXmlParser, CapabilityBooleansFollowTheStringReading)
{
    struct Case
    {
        const char *text;
        bool expected;
    };
    // Leading spaces, a sign and zeros are passed over and the next character decides: "  +007"
    // comes down to 7 and is true, while "-000" has nothing left and is false.
    const Case cases[] = { { "YES", true }, { "y", true }, { "true", true }, { "  +007", true }, { "1", true },
        { "0", false }, { "-000", false }, { "no", false }, { "", false }, { "false", false }, { " 0009", true } };
    for (const Case &c : cases) {
        DirectoryXmlParser parser;
        // The text goes into the XML unescaped, so a case must not contain markup characters such
        // as < or &.
        const QByteArray data = QByteArray("<response><body><directories><directory><capabilities>"
                                           "<capability type='printemailbody'>")
            + c.text + "</capability></capabilities></directory></directories></body></response>";
        ASSERT_TRUE(sdktest::parseAnswer(data, { &parser })) << c.text;
        // Even the empty text must yield a capability object, as the pointer is dereferenced for
        // every case.
        EXPECT_EQ(parser.directories().first()->capabilities()->printEmailBody(), c.expected) << c.text;
    }
}
