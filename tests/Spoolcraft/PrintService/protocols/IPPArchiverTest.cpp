/*
 * Tests the IPP message encoder and decoder from both ends. Some messages are built from value
 * objects, encoded and decoded again; others are written byte by byte with a chained builder, so
 * that the decoder meets input the encoder would not produce. Decoding gives null when the message
 * as a whole cannot be read, while encoding reports failure through empty bytes and an optional
 * error. Values are mostly looked up by attribute name, and the null checks come before any use of
 * the result.
 */
#include "IPPCodecBytes.h"

#include "Spoolcraft/PrintService/protocols/IPPArchiver.h"
#include "Spoolcraft/PrintService/protocols/IPPMessage.h"
#include "Spoolcraft/PrintService/protocols/IPPResponse.h"
#include "Spoolcraft/PrintService/protocols/IPPUnarchiver.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QTimeZone>

namespace {

// Gives null for bytes that are not a readable message, which is what the tests of malformed input
// look for.
std::shared_ptr<IPPMessage> decode(const QByteArray &bytes)
{
    return IPPMessage::initWithDataRepresentation(bytes);
}

// A null message or an absent attribute gives null, so a caller that dereferences the result must
// know that the attribute is there.
IPPValuePtr valueOf(const std::shared_ptr<IPPMessage> &message, const QString &name)
{
    const IPPAttributePtr attribute = message ? message->attributeForKey(name) : nullptr;
    return attribute ? attribute->value() : nullptr;
}

// Wraps one value in a printer group of an otherwise plain message, so a failure to encode can
// only come from that name or value.
std::shared_ptr<IPPMessage> messageWith(const QString &name, const IPPValuePtr &value)
{
    auto message = std::make_shared<IPPMessage>(0x000B, 7, QList<IPPAttributeGroupPtr>());
    IPPAttributeGroupPtr group = IPPAttributeGroup::printerGroup();
    group->addAttribute(IPPAttribute::attributeWithValue(value, name));
    message->addGroup(group);
    return message;
}

} // namespace

TEST(IPPArchiverTest, RoundTripOfEverySyntax)
{
    // This is 2100-01-01 01:01:01 UTC: the extra 3661 seconds make hour, minute and second all
    // nonzero, so a lost or swapped date field has a better chance of showing.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(4102444800LL + 3661, QTimeZone::utc()); // beyond 2038
    // The collection holds another collection and a member with two values, so encoding has to
    // recurse and also write a set inside a collection.
    IPPValueMap inner { { QStringLiteral("x-dimension"), IPPValue::integer(21000) } };
    IPPValueMap members { { QStringLiteral("media-size"), IPPValue::dictionaryWithDictionary(inner) },
        { QStringLiteral("media-type"),
            IPPValue::arrayOfKeywords({ QStringLiteral("plain"), QStringLiteral("photo") }) } };
    // The range is a start and a count: { 5, 3 } covers 5, 6 and 7. The last entry mixes two
    // syntaxes in one attribute, so each value needs a tag of its own.
    const QList<QPair<QString, IPPValuePtr>> values = {
        { QStringLiteral("an-integer"), IPPValue::integer(-5) },
        { QStringLiteral("a-boolean"), IPPValue::boolean(true) },
        { QStringLiteral("an-enum"), IPPValue::enumeration(3) },
        { QStringLiteral("an-octet-string"), IPPValue::octetString(QStringLiteral("bytes")) },
        { QStringLiteral("a-date"), IPPValue::dateTime(when) },
        { QStringLiteral("a-resolution"), IPPValue::resolution(QSizeF(600, 300), true) },
        { QStringLiteral("a-range"), IPPValue::rangeOfInteger({ 5, 3 }) },
        { QStringLiteral("a-collection"), IPPValue::dictionaryWithDictionary(members) },
        { QStringLiteral("a-text-lang"), IPPValue::text(QStringLiteral("Grüße"), QStringLiteral("de")) },
        { QStringLiteral("a-name-lang"), IPPValue::name(QStringLiteral("Queue"), QStringLiteral("en")) },
        { QStringLiteral("a-text"), IPPValue::textWithoutLanguage(QStringLiteral("héllo")) },
        { QStringLiteral("a-name"), IPPValue::nameWithoutLanguage(QStringLiteral("name")) },
        { QStringLiteral("a-keyword"), IPPValue::keyword(QStringLiteral("idle")) },
        { QStringLiteral("a-uri"), IPPValue::URI(QUrl(QStringLiteral("ipp://[fe80::1]:631/ipp/print"))) },
        { QStringLiteral("a-scheme"), IPPValue::URIScheme(QStringLiteral("ipps")) },
        { QStringLiteral("a-charset"), IPPValue::charset(QStringLiteral("utf-8")) },
        { QStringLiteral("a-language"), IPPValue::naturalLanguage(QStringLiteral("en-us")) },
        { QStringLiteral("a-mime"), IPPValue::MIMEMediaType(QStringLiteral("image/urf")) },
        { QStringLiteral("mixed"), IPPValue::array({ IPPValue::integer(1), IPPValue::rangeOfInteger({ 2, 4 }) }) },
    };
    auto message = std::make_shared<IPPMessage>(0x000B, 7, QList<IPPAttributeGroupPtr>());
    IPPAttributeGroupPtr group = IPPAttributeGroup::printerGroup();
    for (const auto &[name, value] : values) {
        // Stops at a factory that returned null, with its name, before the value goes into the
        // group.
        ASSERT_TRUE(value) << name.toStdString();
        group->addAttribute(IPPAttribute::attributeWithValue(value, name));
    }
    message->addGroup(group);
    message->addGroup(IPPAttributeGroup::jobGroup());

    const QByteArray bytes = message->dataRepresentation();
    ASSERT_FALSE(bytes.isEmpty());
    // The first two bytes are the major and minor version, 1.1. The length is passed explicitly
    // because such literals may hold zero bytes, which would end a C string early.
    EXPECT_EQ(bytes.left(2), QByteArray("\x01\x01", 2));
    EXPECT_EQ(bytes.right(2), QByteArray("\x02\x03", 2)); // the empty job group is its tag alone
    const auto back = decode(bytes);
    ASSERT_TRUE(back);
    // Compares the complete messages; both descriptions are printed on a mismatch because the
    // values are too many to check one by one.
    EXPECT_TRUE(back->isEqual(*message)) << back->description().toStdString() << "\n"
                                         << message->description().toStdString();
    EXPECT_EQ(valueOf(back, QStringLiteral("a-date"))->dateTimeValue(), when);
}

TEST(IPPArchiverTest, EncoderRefusesValuesThatDoNotFitTheirFields)
{
    // An octetString read from the wire may be long; written back it must fit a signed 16-bit length.
    IPPBytes in;
    const QByteArray big(40000, 'x');
    // 0x7FFF, or 32767, is the largest length a signed 16-bit field can hold. The declared length
    // and the number of bytes appended must agree, or the decoder would take the end tag from the
    // wrong place.
    in.header().byte(4).byte(0x30).str("blob").int16(0x7FFF).raw(big.left(0x7FFF)).end();
    const auto fits = decode(in.bytes);
    ASSERT_TRUE(fits);
    EXPECT_EQ(valueOf(fits, QStringLiteral("blob"))->stringValue().size(), 0x7FFF);
    EXPECT_FALSE(fits->dataRepresentation().isEmpty());

    platform::ErrorPtr error;
    // 1 << 33 is 8589934592, which does not fit the four bytes of an integer value. It must be
    // refused, since cutting it to 32 bits would send 0.
    EXPECT_TRUE(
        messageWith(QStringLiteral("n"), IPPValue::integer(qint64(1) << 33))->dataRepresentation(&error).isEmpty());
    ASSERT_TRUE(error);
    // The wire holds the last number, not the count: 0x7FFFFFFF + 5 - 1 goes past the largest
    // signed 32-bit number although both parts fit.
    EXPECT_TRUE(
        messageWith(QStringLiteral("r"), IPPValue::rangeOfInteger({ 0x7FFFFFFF, 5 }))->dataRepresentation().isEmpty());
    // The year field has two unsigned bytes, so a year before 0 cannot be written.
    EXPECT_TRUE(
        messageWith(QStringLiteral("d"), IPPValue::dateTime(QDateTime(QDate(-5, 1, 1), QTime(0, 0), QTimeZone::utc())))
            ->dataRepresentation()
            .isEmpty());
    // On the wire an empty name means another value of the attribute before it, so an attribute
    // without a name cannot be written.
    EXPECT_TRUE(messageWith(QString(), IPPValue::integer(1))->dataRepresentation().isEmpty());
}

TEST(IPPArchiverTest, OperationGroupOrderAndGroupOrder)
{
    IPPMessage message(0x000B, 1, {});
    IPPAttributeGroupPtr op = IPPAttributeGroup::operationGroup();
    // The attributes are added in the reverse of the order expected below. IPP wants the charset
    // first in the operation group, and the target URI ahead of other operation attributes, so the
    // encoder has to reorder them whatever the caller did.
    op->addAttribute(IPPAttribute::attributeWithValue(
        IPPValue::arrayOfKeywords({ QStringLiteral("all") }), QStringLiteral("requested-attributes")));
    op->addAttribute(IPPAttribute::attributeWithValue(
        IPPValue::URI(QUrl(QStringLiteral("ipp://h/"))), QStringLiteral("printer-uri")));
    op->addAttribute(IPPAttribute::attributeWithValue(
        IPPValue::charset(QStringLiteral("utf-8")), QStringLiteral("attributes-charset")));
    message.addGroup(op);
    const auto back = decode(message.dataRepresentation());
    ASSERT_TRUE(back);
    const auto attributes = back->operationAttributes();
    ASSERT_EQ(attributes.size(), 3);
    EXPECT_EQ(attributes.at(0)->name(), QStringLiteral("attributes-charset"));
    EXPECT_EQ(attributes.at(1)->name(), QStringLiteral("printer-uri"));
    EXPECT_EQ(attributes.at(2)->name(), QStringLiteral("requested-attributes"));
}

TEST(IPPArchiverTest, WireDetails)
{
    // dateTime offsets: "-" adds, "+" subtracts; written back in UTC with "+0000".
    const auto date = [](char direction) {
        // The local time is 03:04:05 with an offset of two hours. With '-' it is 05:04:05 in UTC,
        // with '+' it is 01:04:05.
        return IPPBytes().header().byte(4).dateAttr("t", 2024, 1, 2, 3, 4, 5, direction, 2, 0).end().bytes;
    };
    const auto minus = decode(date('-'));
    ASSERT_TRUE(minus);
    EXPECT_EQ(valueOf(minus, QStringLiteral("t"))->dateTimeValue(),
        QDateTime(QDate(2024, 1, 2), QTime(5, 4, 5), QTimeZone::utc()));
    const auto plus = decode(date('+'));
    ASSERT_TRUE(plus);
    const QDateTime utc(QDate(2024, 1, 2), QTime(1, 4, 5), QTimeZone::utc());
    EXPECT_EQ(valueOf(plus, QStringLiteral("t"))->dateTimeValue(), utc);
    const QByteArray written = plus->dataRepresentation();
    // The eleven bytes are year 0x07E8 (2024), month 1, day 2, 01:04:05, no tenths, then '+' and a
    // zero offset. The hour is already the UTC one, so the original offset is not kept.
    EXPECT_TRUE(written.contains(QByteArray("\x07\xe8\x01\x02\x01\x04\x05\x00+\x00\x00", 11)));

    // Resolution units and ranges.
    IPPBytes res;
    // A resolution takes nine bytes: two 32-bit numbers and a unit byte. Unit 4 is dots per
    // centimetre, and the undefined unit 5 is also read as not being inches. The range carries its
    // first and last number, 5 and 7.
    res.header()
        .byte(4)
        .byte(0x32)
        .str("r4")
        .int16(9)
        .int32(300)
        .int32(200)
        .byte(4)
        .byte(0x32)
        .str("r5")
        .int16(9)
        .int32(300)
        .int32(200)
        .byte(5)
        .byte(0x33)
        .str("range")
        .int16(8)
        .int32(5)
        .int32(7)
        .end();
    const auto resolutions = decode(res.bytes);
    ASSERT_TRUE(resolutions);
    EXPECT_FALSE(static_cast<const IPPResolutionValue &>(*valueOf(resolutions, QStringLiteral("r4"))).unitsAreInches());
    EXPECT_FALSE(static_cast<const IPPResolutionValue &>(*valueOf(resolutions, QStringLiteral("r5"))).unitsAreInches());
    // The last number is included, so the count is 7 - 5 + 1 = 3.
    EXPECT_EQ(valueOf(resolutions, QStringLiteral("range"))->rangeValue(), (IPPRange { 5, 3 }));
    // Encoding turns the count back into the last number: length 8, then 5 and 7, then the end
    // tag.
    EXPECT_TRUE(messageWith(QStringLiteral("range"), IPPValue::rangeOfInteger({ 5, 3 }))
                    ->dataRepresentation()
                    .endsWith(QByteArray("\x00\x08\x00\x00\x00\x05\x00\x00\x00\x07\x03", 11)));

    // Empty values, skipped tags, unknown group tags, the default syntax.
    IPPBytes odd;
    // The lone 0 byte is passed over without starting a group or an attribute. 0x0F is then read
    // as the tag of the attribute named reserved.
    odd.header()
        .byte(4)
        .attr(0x44, "empty-keyword", "")
        .attr(0x41, "empty-text", "")
        .byte(0x35)
        .str("empty-twl")
        .int16(0)
        .byte(0)
        .byte(0x0F)
        .str("reserved")
        .str("abc")
        .byte(0x90)
        .attr(0x44, "in-unknown-group", "k")
        .end();
    const auto oddMessage = decode(odd.bytes);
    ASSERT_TRUE(oddMessage);
    // An empty keyword holds no value at all, while an empty text is still a string. A text with
    // language needs inner length fields, so with zero bytes it holds nothing either.
    EXPECT_FALSE(valueOf(oddMessage, QStringLiteral("empty-keyword"))->objectValue().isValid());
    EXPECT_EQ(valueOf(oddMessage, QStringLiteral("empty-text"))->objectValue(), QVariant(QString()));
    EXPECT_FALSE(valueOf(oddMessage, QStringLiteral("empty-twl"))->objectValue().isValid());
    EXPECT_EQ(valueOf(oddMessage, QStringLiteral("reserved"))->syntaxName(), QStringLiteral("default"));
    // Neither 0 nor 0x0F opened a group; 0x90 did, and it goes by the name of the unsupported
    // group.
    ASSERT_EQ(oddMessage->groups().size(), 2);
    EXPECT_EQ(oddMessage->groups().at(1)->name(), QStringLiteral("unsupported-attributes-tag"));
}

TEST(IPPArchiverTest, MultiValuedAttributesAndCollections)
{
    IPPBytes icons;
    // The second and third values have an empty name, which adds them to printer-icons instead of
    // starting new attributes.
    icons.header()
        .byte(4)
        .attr(0x45, "printer-icons", "http://h/a.png")
        .attr(0x45, "", "http://h/b.png")
        .attr(0x45, "", "http://h/c.png")
        .end();
    const auto message = decode(icons.bytes);
    ASSERT_TRUE(message);
    const QVariantList urls = message->attributeValueForKey(QStringLiteral("printer-icons")).toList();
    ASSERT_EQ(urls.size(), 3);
    EXPECT_EQ(urls.at(1).toUrl(), QUrl(QStringLiteral("http://h/b.png")));

    IPPBytes col;
    // Inside a collection each member name travels as the value of a 0x4A entry, and the values
    // that follow have empty names. Two values after b without another 0x4A make a set, and 0x37
    // closes the collection.
    col.header()
        .byte(4)
        .byte(0x34)
        .str("media-col")
        .int16(0)
        .byte(0x4A)
        .int16(0)
        .str("a")
        .byte(0x21)
        .int16(0)
        .int16(4)
        .int32(1)
        .byte(0x4A)
        .int16(0)
        .str("b")
        .byte(0x44)
        .int16(0)
        .str("k1")
        .byte(0x44)
        .int16(0)
        .str("k2")
        .byte(0x37)
        .int16(0)
        .int16(0)
        .end();
    const auto collection = decode(col.bytes);
    ASSERT_TRUE(collection);
    const IPPValueMap members = valueOf(collection, QStringLiteral("media-col"))->dictionaryRepresentationValue();
    ASSERT_EQ(members.size(), 2);
    // A member with one value is that value itself, here with the integer tag, and not an array of
    // one.
    EXPECT_EQ(members.value(QStringLiteral("a"))->tag(), 0x21);
    EXPECT_EQ(members.value(QStringLiteral("b"))->arrayValue().size(), 2);
    const QByteArray written = collection->dataRepresentation();
    // The opening entry has the name length 9, the name and an empty value; the closing one has
    // neither name nor value and is followed by the end tag.
    EXPECT_TRUE(written.contains(QByteArray("\x34\x00\x09media-col\x00\x00", 14)));
    EXPECT_TRUE(written.endsWith(QByteArray("\x37\x00\x00\x00\x00\x03", 6)));
    EXPECT_TRUE(decode(written)->isEqual(*collection));
}

TEST(IPPArchiverTest, CharsetOfTheOperationGroupGovernsLaterTexts)
{
    // The charset has to come before the text, because it applies to what is read after it. In
    // Latin-1 the bytes 0xFC and 0xDF are ü and ß.
    const auto withCharset = [](const QByteArray &charset) {
        IPPBytes b;
        b.header()
            .byte(1)
            .attr(0x47, "attributes-charset", charset)
            .attr(0x48, "attributes-natural-language", "de")
            .byte(4)
            .attr(0x41, "printer-info", "Gr\xfc\xdf")
            .end();
        return decode(b.bytes);
    };
    const auto latin = withCharset("iso-8859-1");
    ASSERT_TRUE(latin);
    EXPECT_EQ(latin->attributeValueForKey(QStringLiteral("printer-info")).toString(), QStringLiteral("Grüß"));
    // UTF-8 stays for an unknown charset: these bytes are not UTF-8, so the text reads empty.
    const auto unknown = withCharset("x-no-such");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->attributeValueForKey(QStringLiteral("printer-info")).toString(), QString());
}

TEST(IPPArchiverTest, MalformedInputsGiveNoMessage)
{
    // The builder calls change and return the same object, so returning by value copies it out of
    // the temporary and gives each case its own header to extend.
    const auto base = [] { return IPPBytes().header(); };
    // Opens collection c and then forty more, each one the value of member m in the one around it,
    // to go past the depth the decoder accepts.
    const QByteArray deep = [] {
        IPPBytes b;
        b.header().byte(4).byte(0x34).str("c").int16(0);
        for (int i = 0; i < 40; ++i)
            b.byte(0x4A).int16(0).str("m").byte(0x34).int16(0).int16(0);
        return b.bytes;
    }();
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    // Each entry gives one reason for refusal. The header is eight bytes, so seven are too few.
    // Versions below 1.1 are refused. Lengths are signed, so 0x8000 and 0xFFFF are negative. An
    // integer needs 4 bytes, a boolean 1, a range 8, a resolution 9 and a dateTime 11. A value
    // with an empty name needs an attribute before it, and a member name entry must have a name
    // length of 0.
    const Case cases[] = {
        { "empty", QByteArray() },
        { "seven bytes", QByteArray("\x01\x01\x00\x0b\x00\x00\x00", 7) },
        { "version 1.0", IPPBytes().header(1, 0).end().bytes },
        { "version 0.9", IPPBytes().header(0, 9).end().bytes },
        { "version byte 0x80", IPPBytes().header(0x80, 1).end().bytes },
        { "no end tag", base().byte(4).attr(0x44, "k", "v").bytes },
        { "name past the end", base().byte(4).byte(0x44).int16(50).raw("short").bytes },
        { "value past the end", base().byte(4).byte(0x44).str("k").int16(300).raw("v").bytes },
        { "negative value length", base().byte(4).byte(0x44).str("k").int16(0x8000).end().bytes },
        { "negative name length", base().byte(4).byte(0x44).int16(0xFFFF).end().bytes },
        { "integer of length 2", base().byte(4).byte(0x21).str("n").int16(2).int16(1).end().bytes },
        { "boolean of length 4", base().byte(4).byte(0x22).str("b").int16(4).int32(1).end().bytes },
        { "range of length 4", base().byte(4).byte(0x33).str("r").int16(4).int32(1).end().bytes },
        { "resolution of length 8", base().byte(4).byte(0x32).str("r").int16(8).int32(1).int32(1).end().bytes },
        { "dateTime of length 10", base().byte(4).byte(0x31).str("d").int16(10).raw(QByteArray(10, 1)).end().bytes },
        { "value before any attribute, then a named one",
            base().byte(4).attr(0x44, "", "v").attr(0x44, "k", "v").end().bytes },
        { "collection without end",
            base()
                .byte(4)
                .byte(0x34)
                .str("c")
                .int16(0)
                .byte(0x4A)
                .int16(0)
                .str("m")
                .byte(0x21)
                .int16(0)
                .int16(4)
                .int32(1)
                .bytes },
        { "member name with name-length",
            base().byte(4).byte(0x34).str("c").int16(0).byte(0x4A).int16(3).str("m").end().bytes },
        { "collections nested too deeply", deep },
        { "charset switch to a charset with truncated text",
            base()
                .byte(1)
                .attr(0x47, "attributes-charset", "iso-8859-1")
                .byte(4)
                .byte(0x41)
                .str("t")
                .int16(9)
                .raw("ab")
                .bytes },
    };
    for (const Case &c : cases)
        EXPECT_FALSE(decode(c.bytes)) << c.what;
}

TEST(IPPArchiverTest, AnUnreadableDateTimeHoldsNothingAndTheMessageIsKept)
{
    struct Case
    {
        const char *what;
        int month, day, hour;
        char direction;
        int offsetHours, offsetMinutes;
    };
    // Each row breaks one field and leaves the others valid. The last one has a permitted hour
    // offset of 1, so only the 75 minutes can be the cause.
    const Case cases[] = {
        { "month 13", 13, 1, 0, '+', 0, 0 },
        { "day 30 of February", 2, 30, 0, '+', 0, 0 },
        { "hour 24", 1, 1, 24, '+', 0, 0 },
        { "direction x", 1, 1, 0, 'x', 0, 0 },
        { "direction byte 0", 1, 1, 0, 0, 0, 0 },
        { "offset 15 hours", 1, 1, 0, '+', 15, 0 },
        { "offset 75 minutes", 1, 1, 0, '-', 1, 75 },
    };
    for (const Case &c : cases) {
        // The attributes on either side show that the bad date still uses up exactly its own
        // bytes, so reading goes on at the right place.
        const auto message
            = decode(IPPBytes()
                         .header()
                         .byte(4)
                         .attr(0x44, "before", "kept")
                         .dateAttr("d", 2024, c.month, c.day, c.hour, 0, 0, c.direction, c.offsetHours, c.offsetMinutes)
                         .intAttr("after", 7)
                         .end()
                         .bytes);
        ASSERT_TRUE(message) << c.what;
        EXPECT_EQ(valueOf(message, QStringLiteral("before"))->stringValue(), QStringLiteral("kept")) << c.what;
        EXPECT_EQ(valueOf(message, QStringLiteral("after"))->intValue(), 7) << c.what;
        const IPPValuePtr date = valueOf(message, QStringLiteral("d"));
        // The attribute keeps a value object, so callers get an invalid date and not a null
        // pointer.
        ASSERT_TRUE(date) << c.what;
        EXPECT_FALSE(date->dateTimeValue().isValid()) << c.what;
        EXPECT_FALSE(date->rawValue().isValid()) << c.what;
        // It is not written back as some other date: the message cannot be written as it is.
        platform::ErrorPtr error;
        EXPECT_TRUE(message->dataRepresentation(&error).isEmpty()) << c.what;
        ASSERT_TRUE(error) << c.what;
        // The domain tells a value that cannot be represented from other failures to encode.
        EXPECT_EQ(error->domain(), IPPValueErrors::RangeDomain) << c.what;
    }
    // The limits themselves are dates: a leap second and an offset of 14 hours.
    const auto limits
        = decode(IPPBytes().header().byte(4).dateAttr("d", 2024, 12, 31, 23, 59, 60, '-', 14, 0).end().bytes);
    ASSERT_TRUE(limits);
    // Second 60 of 23:59 rolls over to midnight on 1 January 2025, and the '-' offset then adds 14
    // hours.
    EXPECT_EQ(valueOf(limits, QStringLiteral("d"))->dateTimeValue(),
        QDateTime(QDate(2025, 1, 1), QTime(14, 0, 0), QTimeZone::utc()));
}

TEST(IPPArchiverTest, BytesAfterTheEndStayInTheSource)
{
    IPPBytes b;
    b.header().operationStart().end().raw("%PDF-document");
    // The buffer works on b.bytes without copying it, so b has to outlive the buffer.
    QBuffer buffer(&b.bytes);
    buffer.open(QIODevice::ReadOnly);
    // Decoding from a stream must stop right after the end tag. Reading ahead would swallow the
    // start of a document that follows the response, and readAll below would come up short.
    ASSERT_TRUE(IPPResponse::initWithStream(&buffer));
    EXPECT_EQ(buffer.readAll(), QByteArray("%PDF-document"));

    IPPBytes v2;
    // Version 2.0 is accepted as well, so the version check is a lower bound and not a match with
    // 1.1.
    v2.header(2, 0).operationStart().end();
    EXPECT_TRUE(decode(v2.bytes));
}
