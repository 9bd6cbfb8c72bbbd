/*
 * Tests IPPMessage and its attribute groups without any wire encoding: lookups, keyed access,
 * plain-value views, insertion, equality and archiving. Several tests start from sampleMessage,
 * which builds one operation group, one printer group and one empty job group, so the counts and
 * positions they expect depend on what that helper adds. The last test fills the empty job group
 * and passes the whole message through the keyed archiver, then does the same with a request.
 */
#include "Spoolcraft/PrintService/protocols/IPPMessage.h"
#include "Spoolcraft/PrintService/protocols/IPPRequest.h"

#include <gtest/gtest.h>

#include <QtCore/QTimeZone>

namespace {

// The default value "v" is for tests in which only the attribute's name matters.
IPPAttributePtr keywordAttribute(const QString &name, const QString &value = QStringLiteral("v"))
{
    return IPPAttribute::attributeWithValue(IPPValue::keyword(value), name);
}

// Changing this content shifts expectations elsewhere: two names must match "media*", one must
// match "printer-stat?", and the groups must stay in the order operation, printer, job.
IPPMessage sampleMessage()
{
    IPPMessage message(0, 1, {});
    IPPAttributeGroupPtr op = IPPAttributeGroup::operationGroup();
    op->addAttribute(IPPAttribute::attributeWithValue(
        IPPValue::URI(QUrl(QStringLiteral("ipp://h/"))), QStringLiteral("printer-uri")));
    message.addGroup(op);
    IPPAttributeGroupPtr printer = IPPAttributeGroup::printerGroup();
    printer->addAttribute(IPPAttribute::attributeWithValue(IPPValue::enumeration(3), QStringLiteral("printer-state")));
    printer->addAttribute(keywordAttribute(QStringLiteral("media-default"), QStringLiteral("a4")));
    printer->addAttribute(
        IPPAttribute::attributeWithValue(IPPValue::arrayOfKeywords({ QStringLiteral("a4"), QStringLiteral("letter") }),
            QStringLiteral("media-supported")));
    printer->addAttribute(keywordAttribute(QStringLiteral("sides-supported")));
    message.addGroup(printer);
    // The job group is left empty on purpose of the tests below: PlainValues expects a null marker
    // in its place, and KeyedFormRoundTrip adds its own attributes to it.
    message.addGroup(IPPAttributeGroup::jobGroup());
    return message;
}

} // namespace

// The attributes go in as requested-attributes, printer-uri, attributes-charset, and attributes()
// must return them in exactly the opposite order, because IPP wants the charset first and the
// target after it.
TEST(IPPMessageTest, OperationGroupListsItsAttributesInWireOrder)
{
    IPPAttributeGroupPtr group = IPPAttributeGroup::operationGroup();
    group->addAttribute(keywordAttribute(QStringLiteral("requested-attributes")));
    group->addAttribute(keywordAttribute(QStringLiteral("printer-uri")));
    group->addAttribute(keywordAttribute(QStringLiteral("attributes-charset")));
    QStringList names;
    for (const auto &attribute : group->attributes())
        names << attribute->name();
    EXPECT_EQ(names,
        (QStringList { QStringLiteral("attributes-charset"), QStringLiteral("printer-uri"),
            QStringLiteral("requested-attributes") }));
    // The reordering is limited to what attributes() returns. The mutable list still begins with
    // the attribute that was added first, even after attributes() has been read.
    EXPECT_EQ(group->mutableAttributes().first()->name(), QStringLiteral("requested-attributes"));
}

TEST(IPPMessageTest, LookupsByPattern)
{
    const IPPMessage message = sampleMessage();
    // The stored name is lower case, so this lookup succeeds only if case is ignored.
    ASSERT_TRUE(message.attributeForKey(QStringLiteral("PRINTER-URI")));
    // The star covers media-default and media-supported. A pattern without a wildcard has to match
    // the whole name, as the "media" check below shows.
    EXPECT_EQ(message.attributesForKey(QStringLiteral("media*")).size(), 2);
    EXPECT_EQ(message.attributesForKey(QStringLiteral("printer-stat?")).size(), 1);
    // Both the accent and the case differ here, and neither may prevent the match.
    EXPECT_TRUE(IPPNameMatchesPattern(QStringLiteral("média-*"), QStringLiteral("Media-Default")));
    EXPECT_FALSE(IPPNameMatchesPattern(QStringLiteral("media"), QStringLiteral("media-default")));
    EXPECT_EQ(message.printerGroups().size(), 1);
    EXPECT_EQ(message.jobGroups().size(), 1);
    EXPECT_FALSE(message.subscriptionGroup());
}

// A keyed lookup yields either an attribute or a forwarder. A plain name fills the attribute, a
// key starting with "@" fills the forwarder, and an unknown name leaves both empty and sets the
// error.
TEST(IPPMessageTest, KeyedAccess)
{
    const IPPMessage message = sampleMessage();
    const IPPKeyedValue state = message.valueForUndefinedKey(QStringLiteral("printer-state"));
    ASSERT_TRUE(state.attribute);
    EXPECT_EQ(state.attribute->name(), QStringLiteral("printer-state"));

    platform::ErrorPtr error;
    const IPPKeyedValue missing = message.valueForUndefinedKey(QStringLiteral("no-such-attribute"), &error);
    EXPECT_FALSE(missing.attribute);
    EXPECT_FALSE(missing.forwarder);
    ASSERT_TRUE(error);

    // The forwarder is asked for the base name: "media" leads to media-supported alone, although
    // media-default is in the same group. A base name without a match gives an empty list.
    const IPPKeyedValue supported = message.valueForUndefinedKey(QStringLiteral("@supported"));
    ASSERT_TRUE(supported.forwarder);
    EXPECT_EQ(supported.forwarder->valueForKey(QStringLiteral("media")).size(), 1);
    EXPECT_TRUE(supported.forwarder->valueForKey(QStringLiteral("finishings")).isEmpty());
    const IPPKeyedValue defaults = message.valueForUndefinedKey(QStringLiteral("@default"));
    EXPECT_EQ(
        defaults.forwarder->valueForKey(QStringLiteral("media")).value(0)->name(), QStringLiteral("media-default"));
    // The "@all" forwarder takes the full attribute name and also reaches the operation group,
    // which is where printer-uri is stored.
    EXPECT_EQ(message.valueForUndefinedKey(QStringLiteral("@all"))
                  .forwarder->valueForKey(QStringLiteral("printer-uri"))
                  .size(),
        1);
}

TEST(IPPMessageTest, PlainValues)
{
    const IPPMessage message = sampleMessage();
    const IPPAttributeGroupPtr printer = message.printerGroups().first();
    // A single value still arrives as a list of one, so callers can treat media-default and
    // media-supported alike. A missing attribute gives an invalid variant instead of an empty
    // list.
    EXPECT_EQ(printer->attributeValuesArrayForKey(QStringLiteral("media-default")).toList(),
        QVariantList { QStringLiteral("a4") });
    EXPECT_EQ(printer->attributeValuesArrayForKey(QStringLiteral("media-supported")).toList().size(), 2);
    EXPECT_FALSE(printer->attributeValuesArrayForKey(QStringLiteral("nothing")).isValid());
    EXPECT_FALSE(IPPAttributeGroup::jobGroup()->namedValues());
    const QVariantList all = message.allNamedValues();
    // There is one entry per group, in group order. The empty job group keeps its place at index 2
    // as a null marker, so positions still line up with the groups.
    ASSERT_EQ(all.size(), 3);
    EXPECT_TRUE(isIPPNullMarker(all.at(2)));
    EXPECT_EQ(all.at(1).toMap().value(QStringLiteral("printer-state")).toLongLong(), 3);
}

TEST(IPPMessageTest, InsertionAndCatalog)
{
    IPPAttributeGroupPtr group = IPPAttributeGroup::printerGroup();
    group->addAttribute(keywordAttribute(QStringLiteral("a")));
    group->addAttribute(keywordAttribute(QStringLiteral("b")));
    // The group holds two attributes, so index 3 lies past the end and the insertion is ignored.
    // Index 2 equals the size and appends.
    group->insertAttribute(keywordAttribute(QStringLiteral("c")), 3);
    EXPECT_EQ(group->attributes().size(), 2);
    group->insertAttribute(keywordAttribute(QStringLiteral("c")), 2);
    EXPECT_EQ(group->attributes().last()->name(), QStringLiteral("c"));
    group->addAttribute(nullptr);
    EXPECT_EQ(group->attributes().size(), 3);

    // These tags all resolve to the unsupported-attributes group, so make() yields a group here
    // even for a tag such as 0.
    for (int tag : { 3, 0, 9 })
        EXPECT_EQ(IPPAttributeGroup::classForIPPTag(tag).make()->name(), QStringLiteral("unsupported-attributes-tag"));
    EXPECT_EQ(IPPAttributeGroup::classForIPPTag(7).codeName, QStringLiteral("event-notification-attributes-tag"));
}

TEST(IPPMessageTest, Equality)
{
    IPPMessage a = sampleMessage();
    IPPMessage b(a.tag(), a.requestId(), a.groups());
    EXPECT_TRUE(a.isEqual(b));
    // Tag and groups stay the same; changing the request id from 1 to 2 is enough to make the
    // messages unequal.
    b.setRequestId(2);
    EXPECT_FALSE(a.isEqual(b));
}

TEST(IPPMessageTest, KeyedFormRoundTrip)
{
    IPPMessage message = sampleMessage();
    IPPAttributeGroupPtr job = message.jobGroups().first();
    // This is the start of the year 2100 in UTC, beyond the range of a signed 32-bit second count,
    // and it has no fraction of a second that could get lost.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(4102444800LL, QTimeZone::utc());
    // The mix covers different storage forms: a date, a size with a unit flag, a pair of bounds,
    // non-ASCII text with a language, a collection that itself holds an array, and a value that
    // carries no content.
    const QList<QPair<QString, IPPValuePtr>> values = {
        { QStringLiteral("when"), IPPValue::dateTime(when) },
        { QStringLiteral("res"), IPPValue::resolution(QSizeF(600, 300), true) },
        { QStringLiteral("range"), IPPValue::rangeOfInteger({ 1, 99 }) },
        { QStringLiteral("info"), IPPValue::text(QStringLiteral("Grüße"), QStringLiteral("de")) },
        { QStringLiteral("col"),
            IPPValue::dictionaryWithDictionary({ { QStringLiteral("x"), IPPValue::integer(1) },
                { QStringLiteral("k"), IPPValue::arrayOfKeywords({ QStringLiteral("a"), QStringLiteral("b") }) } }) },
        { QStringLiteral("flag"), IPPValue::boolean(true) },
        { QStringLiteral("none"), std::make_shared<IPPNoValue>() },
    };
    for (const auto &[name, value] : values)
        job->addAttribute(IPPAttribute::attributeWithValue(value, name));
    const QByteArray archive = platform::KeyedArchiver::archivedData(message);
    const auto back = platform::KeyedUnarchiver::unarchiveObjectOfClass<IPPMessage>(archive);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(message)) << back->description().toStdString();

    auto request = IPPRequest::printerAttributesRequest(QUrl(QStringLiteral("ipp://h/ipp/print")));
    request->setTimeoutInterval(5);
    const auto readRequest = platform::KeyedUnarchiver::unarchiveObjectOfClass<IPPRequest>(
        platform::KeyedArchiver::archivedData(*request));
    ASSERT_TRUE(readRequest);
    // The timeout does not travel with the archive: 5 was set above, yet the restored request
    // reports 60.
    EXPECT_EQ(readRequest->timeoutInterval(), 60.0);
    EXPECT_EQ(readRequest->operationAttributes().size(), 4);
    // This compares pointers, so the restored request must use one group object for both, not two
    // equal copies.
    EXPECT_EQ(readRequest->cachedOperationGroup(), readRequest->operationGroup());
}
