/*
 * Tests the IPP value types on their own, before any message or encoding is involved. Factories
 * return a null pointer for input they refuse, so tests check the pointer first and the error,
 * where one is expected, after it. Further tests cover lookup by tag and syntax name, the
 * conversions to plain types, equality, and how collections are put together.
 */
#include "Spoolcraft/PrintService/protocols/IPPValue.h"

#include <gtest/gtest.h>

#include <QtCore/QTimeZone>

namespace {

// The letter is ASCII, so n characters are also n bytes in UTF-8 and a length limit gives the same
// answer in either unit.
QString chars(int n)
{
    return QString(n, QLatin1Char('a'));
}

} // namespace

TEST(IPPValueTest, CreationChecksLengthLimits)
{
    struct Case
    {
        const char *what;
        // Receives the place for the error, so one loop can run all factories.
        std::function<IPPValuePtr(platform::ErrorPtr *)> make;
        bool accepted;
    };
    const QString en = QStringLiteral("en");
    // Most entries sit directly on either side of a limit: 255 for keywords and names, 1023 for
    // text and URIs, 63 for languages. Text and language are limited separately. The URI prefix
    // has 8 characters, so 8 + 1015 = 1023 is accepted and 8 + 1016 = 1024 is refused.
    const Case cases[] = {
        { "keyword 255", [](auto *e) { return IPPValue::keyword(chars(255), e); }, true },
        { "keyword 256", [](auto *e) { return IPPValue::keyword(chars(256), e); }, false },
        { "name 255", [](auto *e) { return IPPValue::nameWithoutLanguage(chars(255), e); }, true },
        { "name 256", [](auto *e) { return IPPValue::nameWithoutLanguage(chars(256), e); }, false },
        { "text 1023", [](auto *e) { return IPPValue::textWithoutLanguage(chars(1023), e); }, true },
        { "text 1024", [](auto *e) { return IPPValue::textWithoutLanguage(chars(1024), e); }, false },
        { "text+lang 1023", [en](auto *e) { return IPPValue::text(chars(1023), en, e); }, true },
        { "text+lang 1024", [en](auto *e) { return IPPValue::text(chars(1024), en, e); }, false },
        { "name+lang 255", [en](auto *e) { return IPPValue::name(chars(255), en, e); }, true },
        { "name+lang 256", [en](auto *e) { return IPPValue::name(chars(256), en, e); }, false },
        { "text lang 63", [](auto *e) { return IPPValue::text(QStringLiteral("x"), chars(63), e); }, true },
        { "text lang 64", [](auto *e) { return IPPValue::text(QStringLiteral("x"), chars(64), e); }, false },
        { "name lang 64", [](auto *e) { return IPPValue::name(QStringLiteral("x"), chars(64), e); }, false },
        { "naturalLanguage 64", [](auto *e) { return IPPValue::naturalLanguage(chars(64), e); }, false },
        { "charset 63", [](auto *e) { return IPPValue::charset(chars(63), e); }, true },
        { "octetString 1024", [](auto *e) { return IPPValue::octetString(chars(1024), e); }, false },
        { "uri 1023 chars", [](auto *e) { return IPPValue::URI(QUrl(QStringLiteral("ipp://h/") + chars(1015)), e); },
            true },
        { "uri 1024 chars", [](auto *e) { return IPPValue::URI(QUrl(QStringLiteral("ipp://h/") + chars(1016)), e); },
            false },
        { "empty array", [](auto *e) { return IPPValue::array(QList<IPPValuePtr>(), e); }, false },
    };
    for (const Case &c : cases) {
        // Declared inside the loop so that an error from one case cannot satisfy the check of the
        // next.
        platform::ErrorPtr error;
        const IPPValuePtr value = c.make(&error);
        EXPECT_EQ(bool(value), c.accepted) << c.what;
        if (!c.accepted) {
            ASSERT_TRUE(error) << c.what;
            EXPECT_EQ(error->localizedDescription(), QStringLiteral("Invalid parameter")) << c.what;
        }
    }
}

TEST(IPPValueTest, WrongKindsAndOutOfBandValuesAreRefused)
{
    // Values are not converted between kinds: a URI needs a URL and an integer needs a number, so
    // the strings are refused. A type that carries no value refuses even the null marker.
    EXPECT_FALSE(IPPUri::_ippValue(QStringLiteral("ipp://host/")));
    EXPECT_FALSE(IPPInteger::_ippValue(QStringLiteral("5")));
    EXPECT_FALSE(IPPNoValue::_ippValue(IPPNullMarker()));
    EXPECT_FALSE(IPPValue::classForIPPTag(0x11)._ippValue(QStringLiteral("x")));
}

TEST(IPPValueTest, ArraysBySyntaxName)
{
    const IPPValuePtr keywords = IPPValue::arrayOfKeywords({ QStringLiteral("a"), QStringLiteral("b") });
    ASSERT_TRUE(keywords);
    // An array reports the tag and syntax name of its elements, not one of its own.
    EXPECT_EQ(keywords->tag(), 0x44);
    EXPECT_EQ(keywords->syntaxName(), QStringLiteral("keyword"));
    EXPECT_EQ(keywords->objectValue().toList(), (QVariantList { QStringLiteral("a"), QStringLiteral("b") }));

    platform::ErrorPtr error;
    // An unknown syntax name gives null without setting an error, whereas a bad element sets one.
    // The order matters because both calls share the same error variable.
    EXPECT_FALSE(IPPValue::array(QVariantList { 1 }, QStringLiteral("no-such-syntax"), &error));
    EXPECT_FALSE(error);
    EXPECT_FALSE(IPPValue::array(QVariantList { chars(300) }, QStringLiteral("keyword"), &error));
    EXPECT_TRUE(error);
}

TEST(IPPValueTest, CatalogAndTags)
{
    // Adding or removing a value class changes this count.
    EXPECT_EQ(IPPValue::IPPClassesCatalog().size(), 24);
    // A tag without a class of its own falls back to the default class, and a value made from that
    // carries tag 0x11, not the 0x43 that was asked for.
    const IPPValueClass &unclaimed = IPPValue::classForIPPTag(0x43);
    EXPECT_EQ(unclaimed.syntaxName, QStringLiteral("default"));
    EXPECT_EQ(unclaimed.make()->tag(), 0x11);
    EXPECT_EQ(IPPValue::classForIPPTag(0x45).syntaxName, QStringLiteral("uri"));
    EXPECT_EQ(IPPValue::classForSyntaxName(QStringLiteral("mimeMediaName"))->tag, 0x49);
}

TEST(IPPValueTest, PlainViews)
{
    // Leading digits are read and the rest is dropped, so "42abc" gives 42. Text without leading
    // digits gives 0, which also reads as false.
    EXPECT_EQ(IPPValue::keyword(QStringLiteral("42abc"))->intValue(), 42);
    EXPECT_EQ(IPPValue::keyword(QStringLiteral("abc"))->intValue(), 0);
    EXPECT_FALSE(IPPValue::keyword(QStringLiteral("abc"))->boolValue());
    // A URI has no integer form and answers -1, so it can be told from text that reads as 0.
    EXPECT_EQ(IPPValue::URI(QUrl(QStringLiteral("ipp://h/p")))->intValue(), -1);
    EXPECT_EQ(IPPValue::integer(7)->stringValue(), QStringLiteral("7"));
    // The bounds are kept in the order given, even when the lower one is the larger.
    EXPECT_EQ(IPPValue::rangeOfInteger({ 5, 3 })->stringValue(), QStringLiteral("{5, 3}"));
    // An explicit "no value" becomes the null marker, while the base class has nothing to show and
    // gives an invalid variant. Callers can tell the two apart.
    EXPECT_TRUE(isIPPNullMarker(IPPNoValue().objectValue()));
    EXPECT_FALSE(IPPValue().objectValue().isValid());
    EXPECT_EQ(IPPValue::keyword(QStringLiteral("k"))->description(), QStringLiteral("'k' of keyword"));
}

TEST(IPPValueTest, Equality)
{
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
    // Dates are compared by whole seconds: half a second more is still equal, one second more is
    // not.
    EXPECT_TRUE(IPPValue::dateTime(base)->isEqual(*IPPValue::dateTime(base.addMSecs(500))));
    EXPECT_FALSE(IPPValue::dateTime(base)->isEqual(*IPPValue::dateTime(base.addSecs(1))));
    // The same numbers in another unit, the same text in another language, or the same number
    // under another syntax all count as different.
    EXPECT_FALSE(IPPValue::resolution(QSizeF(300, 300), true)->isEqual(*IPPValue::resolution(QSizeF(300, 300), false)));
    EXPECT_TRUE(IPPValue::text(QStringLiteral("a"), QStringLiteral("en"))
                    ->isEqual(*IPPValue::text(QStringLiteral("a"), QStringLiteral("en"))));
    EXPECT_FALSE(IPPValue::text(QStringLiteral("a"), QStringLiteral("en"))
                     ->isEqual(*IPPValue::text(QStringLiteral("a"), QStringLiteral("de"))));
    EXPECT_FALSE(IPPValue::integer(1)->isEqual(*IPPValue::enumeration(1)));
    EXPECT_TRUE(IPPValue::integer(1)->isEqual(*IPPValue::integer(1)));
}

TEST(IPPValueTest, EncodingNamedByLanguage)
{
    // The part after the dot names the encoding. Without a dot, or with a charset that is not
    // known, UTF-8 is used.
    EXPECT_EQ(IPPValue::_encodingFromLanguage(QStringLiteral("de.iso-8859-1")), platform::StringEncoding::isoLatin1());
    EXPECT_EQ(IPPValue::_encodingFromLanguage(QStringLiteral("de")), platform::StringEncoding::utf8());
    EXPECT_EQ(IPPValue::_encodingFromLanguage(QStringLiteral("en-us")), platform::StringEncoding::utf8());
    EXPECT_EQ(IPPValue::_encodingFromLanguage(QStringLiteral("en.no-such-charset")), platform::StringEncoding::utf8());
}

TEST(IPPValueTest, CollectionsFromPairs)
{
    // Each pair gives the value first and the key second. A pair with a null key is left out, and
    // the result is an empty collection, not a null pointer.
    const IPPValuePtr empty = IPPValue::dictionaryWithObjectsAndKeys({ { IPPValue::integer(1), QString() } });
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->dictionaryRepresentationValue().isEmpty());
    const IPPValuePtr map = IPPValue::dictionaryWithObjectsAndKeys({ { IPPValue::integer(1), QStringLiteral("x") },
        { IPPValue::keyword(QStringLiteral("k")), QStringLiteral("y") } });
    EXPECT_EQ(map->objectValue().toMap().value(QStringLiteral("x")).toLongLong(), 1);
    EXPECT_EQ(map->objectValue().toMap().value(QStringLiteral("y")).toString(), QStringLiteral("k"));
}
