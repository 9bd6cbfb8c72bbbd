/*
 * Checks requests by their encoded form and responses by what their accessors read. wireCopy
 * encodes a request and parses the bytes again, so most request assertions look at what a printer
 * would receive, including attributes added along the way. Responses are made from a bare status
 * code, from a request, or from bytes written out by hand in the last test. No test here opens a
 * connection.
 */
#include "IPPCodecBytes.h"

#include "Spoolcraft/PrintService/protocols/IPPRequest.h"
#include "Spoolcraft/PrintService/protocols/IPPResponse.h"

#include <gtest/gtest.h>

namespace {

const QUrl Printer(QStringLiteral("ipp://printer.local/ipp/print"));

// Keeps the order of the attributes, so comparing the result checks their sequence as well as
// their presence.
QStringList operationNames(const IPPMessage &message)
{
    QStringList names;
    for (const auto &attribute : message.operationAttributes())
        names << attribute->name();
    return names;
}

std::shared_ptr<IPPRequest> wireCopy(const IPPRequest &request)
{
    return IPPRequest::initWithDataRepresentation(request.dataRepresentation());
}

} // namespace

TEST(IPPRequestTest, MandatoryAttributes)
{
    auto request = IPPRequest::printerAttributesRequest(Printer);
    auto back = wireCopy(*request);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->operationId(), 0x000B);
    EXPECT_EQ(back->requestId(), 1);
    // IPP requires the charset first and the natural language second, with the target URI
    // following. The list therefore has to match in order.
    EXPECT_EQ(operationNames(*back),
        (QStringList { QStringLiteral("attributes-charset"), QStringLiteral("attributes-natural-language"),
            QStringLiteral("printer-uri"), QStringLiteral("requesting-user-name") }));
    EXPECT_EQ(back->groups().size(), 1);
    EXPECT_EQ(back->attributeValueForKey(QStringLiteral("attributes-charset")).toString(), QStringLiteral("utf-8"));

    // A request made from an operation id alone gets the charset and language, but neither a
    // target nor a user name.
    auto plain = IPPRequest::requestWithId(0x4002);
    EXPECT_EQ(operationNames(*wireCopy(*plain)),
        (QStringList { QStringLiteral("attributes-charset"), QStringLiteral("attributes-natural-language") }));

    // Calling groups() settles the operation group. Asking for the user name afterwards has no
    // effect on the encoded request, so such switches must be set before the groups are first
    // read.
    auto late = IPPRequest::requestWithId(0x000B);
    late->groups();
    late->setShouldSetupUserName(true);
    EXPECT_FALSE(wireCopy(*late)->attributeForKey(QStringLiteral("requesting-user-name")));

    EXPECT_FALSE(wireCopy(*IPPRequest::printerRemoveQueueRequest(Printer))
                     ->attributeForKey(QStringLiteral("requesting-user-name")));
}

TEST(IPPRequestTest, GroupsAreWrittenByTag)
{
    // The job template value is added before the printer URI, yet the operation group with tag 1
    // must come out ahead of the job group with tag 2.
    auto request = IPPRequest::requestWithId(0x0002);
    request->addJobTemplateValue(IPPValue::integer(2), QStringLiteral("copies"));
    request->setPrinterURI(Printer);
    const auto back = wireCopy(*request);
    ASSERT_EQ(back->groups().size(), 2);
    EXPECT_EQ(back->groups().at(0)->tag(), 1);
    EXPECT_EQ(back->groups().at(1)->tag(), 2);
}

TEST(IPPRequestTest, OperationFactories)
{
    const auto color = wireCopy(*IPPRequest::serverAvailableColorPrintersRequest());
    EXPECT_EQ(color->operationId(), 0x4002);
    EXPECT_EQ(color->attributeValueForKey(QStringLiteral("printer-type")).toLongLong(), 0);
    EXPECT_EQ(color->attributeValueForKey(QStringLiteral("printer-type-mask")).toLongLong(), 8);
    // This request addresses no single printer, so it must not carry a target URI.
    EXPECT_FALSE(color->attributeForKey(QStringLiteral("printer-uri")));

    const auto notifications = wireCopy(*IPPRequest::subscriptionGetNotificationsRequest(12, Printer));
    const IPPAttributePtr ids = notifications->attributeForKey(QStringLiteral("notify-subscription-ids"));
    ASSERT_TRUE(ids);
    // The attribute name is plural, but the one id passed in is still encoded as an integer value.
    EXPECT_EQ(ids->value()->tag(), 0x21);

    // With no events to subscribe to, the request is created without a subscription group.
    EXPECT_FALSE(IPPRequest::printerCreateSubscriptionRequest(Printer, {})->subscriptionGroup());
    // The job id is taken from the end of the job URI. The printer's own URI ends in "print", so
    // there is no number and no request; "/jobs/42" gives notify-job-id 42.
    EXPECT_FALSE(IPPRequest::jobCreateSubscriptionRequest(Printer, Printer, { QStringLiteral("job-completed") }));
    const auto jobSubscription = IPPRequest::jobCreateSubscriptionRequest(
        QUrl(QStringLiteral("ipp://h/jobs/42")), Printer, { QStringLiteral("job-completed") });
    ASSERT_TRUE(jobSubscription);
    EXPECT_EQ(jobSubscription->attributeValueForKey(QStringLiteral("notify-job-id")).toLongLong(), 42);
    EXPECT_EQ(IPPRequest::operationName(0x0015), QStringLiteral("Unknown-Operation"));
    EXPECT_EQ(IPPRequest::operationName(0x000B), QStringLiteral("Get-Printer-Attributes"));
}

TEST(IPPRequestTest, ResponseStatus)
{
    EXPECT_TRUE(IPPResponse(0x0001).successfulOk());
    IPPResponse busy(0x0502);
    EXPECT_TRUE(busy.serverError());
    EXPECT_TRUE(busy.allowsRequestResubmission());
    // A status outside the known ranges belongs to none of the three classes. The code is kept in
    // the error, but no description is made up for it.
    IPPResponse odd(0x0600);
    EXPECT_FALSE(odd.successfulOk() || odd.clientError() || odd.serverError());
    EXPECT_EQ(odd.status()->code(), 0x0600);
    EXPECT_FALSE(odd.status()->userInfo().contains(platform::Error::LocalizedDescriptionKey));
    EXPECT_EQ(busy.status()->localizedDescription(), QStringLiteral("server-error-service-unavailable"));

    // A request without charset and language is answered with status 0x0400, while its request id
    // is still copied into the answer. The status message is then an empty string, not an invalid
    // variant.
    auto bare = IPPRequest::requestWithId(0x000B);
    bare->setShouldSetupCharsetAndLanguage(false);
    const auto answer = IPPResponse::responseForRequest(*bare);
    EXPECT_EQ(answer->statusCode(), 0x0400);
    EXPECT_EQ(answer->requestId(), 1);
    EXPECT_EQ(answer->statusMessage(), QVariant(QString()));
}

TEST(IPPRequestTest, ResponseAccessors)
{
    // A group tag opens a new group even when the same tag came before, so these bytes hold two
    // printers and two jobs. The attributes with length 0 have a name but no value.
    IPPBytes b;
    b.header(1, 1, 0x0000)
        .operationStart()
        .byte(4)
        .attr(0x42, "printer-name", "one")
        .intAttr("printer-type", 0x2000C)
        .attr(0x44, "printer-state-reasons", "none")
        .attr(0x45, "printer-icons", "http://h/1.png")
        .byte(4)
        .attr(0x42, "printer-name", "two")
        .intAttr("printer-type", 0x2)
        .byte(2)
        .attr(0x45, "job-uri", "ipp://h/jobs/1")
        .byte(2)
        .attr(0x45, "job-uri", "ipp://h/jobs/2")
        .byte(0x13)
        .str("time-at-completed")
        .int16(0)
        .byte(5)
        .byte(0x10)
        .str("bogus-attribute")
        .int16(0)
        .end();
    const auto response = IPPResponse::initWithDataRepresentation(b.bytes);
    ASSERT_TRUE(response);
    // The first printer's type 0x2000C is 0x20000 + 0x8 + 0x4 and lacks the bit 0x2. The second
    // printer has just that bit and is listed as remote below.
    EXPECT_TRUE(response->isPrintQueueColor());
    EXPECT_TRUE(response->isPrintQueueGrayscale());
    EXPECT_TRUE(response->isPrintQueueDefault());
    EXPECT_TRUE(response->isPrintQueueLocal());
    EXPECT_EQ(response->printerStateReasons().toList(), QVariantList { QStringLiteral("none") });
    EXPECT_FALSE(response->jobStateReasons().isValid());
    // A single icon is returned as a plain URL, not as a list of one, unlike the reasons above.
    EXPECT_EQ(response->printerAttributes()->value(QStringLiteral("printer-icons")).toUrl(),
        QUrl(QStringLiteral("http://h/1.png")));
    EXPECT_EQ(response->localPrintQueues(), QStringList { QStringLiteral("one") });
    EXPECT_EQ(response->remotePrintQueues(), QStringList { QStringLiteral("two") });
    EXPECT_EQ(response->defaultPrintQueue(), QStringLiteral("one"));
    // The second job is found by its own job-uri. Its size of 2 counts the URI and the completion
    // time that has no value.
    const auto second = response->jobAttributesForJobURI(QUrl(QStringLiteral("ipp://h/jobs/2")));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->size(), 2);
    // The completion time is present without a value and gives nothing. No creation time was sent
    // at all, and that reads as second 0 of the epoch.
    EXPECT_FALSE(response->jobTimeCompleted());
    EXPECT_EQ(response->jobTimeCreation()->toSecsSinceEpoch(), 0);
    // Names from the unsupported group are reported in the status details even though the status
    // code is 0.
    EXPECT_EQ(response->status()->userInfo().value(IPPErrors::UnsupportedAttributeNamesKey).toStringList(),
        QStringList { QStringLiteral("bogus-attribute") });
}
