/*
 * Checks the SDK's small helpers without a server or fixture: the tables that turn codes into
 * names, the string, number and date conversions of StringHelper, and MutableStack. Most tests run
 * a table of inputs and expected results, with rows placed at the edges of a range. Null and empty
 * strings are kept apart throughout, since several functions give them different meanings.
 */
#include "OVConstants.h"
#include "MutableStack.h"
#include "OVEnum.h"
#include "StringHelper.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

TEST(OVConstants, NamesCodesAndFallsBackToUnknownOrEmpty)
{
    struct Case
    {
        // The lookup functions share one signature, so a plain function pointer lets one table and
        // one loop serve them all.
        QString (*name)(qint32);
        qint32 code;
        const char *expected;
    };
    // Rows sit on both sides of a boundary: status 14 has a name, 15 and -1 fall back to
    // "Unknown". Authorization status 7 is a gap between named codes. Content type 6 is 2 and 4
    // together and gives an empty name, so combined values are not looked up by their parts. Image
    // names count on within a letter: 24 is f1, hence 34 is f11.
    const Case cases[] = {
        { &OVConstants::MSVResponseStatusString, 0, "Ok" },
        { &OVConstants::MSVResponseStatusString, 7, "ReuquestInvalid" },
        { &OVConstants::MSVResponseStatusString, 13, "PasswordMissmatch" },
        { &OVConstants::MSVResponseStatusString, 14, "AuthenticationReset" },
        { &OVConstants::MSVResponseStatusString, 15, "Unknown" },
        { &OVConstants::MSVResponseStatusString, -1, "Unknown" },
        { &OVConstants::MSVResponseStatusSeverityString, 3, "Fatal" },
        { &OVConstants::MSVResponseStatusSeverityString, 4, "Unknown" },
        { &OVConstants::MSVAuthorizationStatusString, 6, "UserTagAlreadyActivated" },
        { &OVConstants::MSVAuthorizationStatusString, 7, "Unknown" },
        { &OVConstants::MSVAuthorizationStatusString, 8, "NoUserTag" },
        { &OVConstants::MSVAuthorizationStatusString, 9, "ServiceNotAvailable" },
        { &OVConstants::getOVErrorDescription, 103, "Failed saving the user on the SDK" },
        { &OVConstants::getOVErrorDescription, 105, "" },
        { &OVConstants::searchContentTypeString, 2, "img" },
        { &OVConstants::searchContentTypeString, 64, "war" },
        { &OVConstants::searchContentTypeString, 6, "" },
        { &OVConstants::searchContentTypeString, 1, "" },
        { &OVConstants::GetMSVImageName, 0, "a1" },
        { &OVConstants::GetMSVImageName, 4, "a5" },
        { &OVConstants::GetMSVImageName, 5, "b1" },
        { &OVConstants::GetMSVImageName, 17, "d5" },
        { &OVConstants::GetMSVImageName, 24, "f1" },
        { &OVConstants::GetMSVImageName, 34, "f11" },
        { &OVConstants::GetMSVImageName, 42, "g8" },
        { &OVConstants::GetMSVImageName, 43, "h1" },
        { &OVConstants::GetMSVImageName, 44, "i1" },
        { &OVConstants::GetMSVImageName, 45, "" },
        { &OVConstants::GetMSVImageName, -1, "" },
    };
    for (const Case &c : cases) {
        const QString name = c.name(c.code);
        EXPECT_EQ(name, QString::fromUtf8(c.expected)) << c.code;
        // Needed beside the comparison above, because Qt treats a null and an empty string as
        // equal; a null fallback would otherwise pass.
        EXPECT_FALSE(name.isNull()) << c.code;
    }
}

TEST(StringHelper, PercentEncodingEscapesSeparatorsAndRoundTripsUtf8)
{
    const QString text = QStringLiteral("a|b$c d!*'\"();:@&=+,/?%#[]~-._Zé€");
    const QString encoded = StringHelper::stringUrlEncoded(text);
    // The percent sign is left out of this list because the encoded text itself is full of them.
    for (const QChar c : QStringLiteral("|$ !*'\"();:@&=+,/?#[]"))
        EXPECT_FALSE(encoded.contains(c)) << QString(c).toStdString();
    // Spells out the start of the result: "|" is %7C, "$" is %24 and "!" is %21. The space becomes
    // %20, not a plus sign.
    EXPECT_TRUE(encoded.startsWith(QStringLiteral("a%7Cb%24c%20d%21")));
    EXPECT_EQ(StringHelper::stringFromUrlDecode(encoded), text);
}

TEST(StringHelper, DecodingReadsUtf8AndRefusesOnlyInvalidBytes)
{
    struct Case
    {
        QString input;
        QString expected; // null: no text
    };
    // %C3%A9 is the UTF-8 form of é, while %E9 alone and a lone %C3 are not valid UTF-8 and give
    // null instead of a damaged text. A backslash escape is decoded with four hex digits and left
    // as it stands with two.
    const Case cases[] = {
        { QStringLiteral("Caf%C3%A9"), QStringLiteral("Café") },
        { QStringLiteral("plain"), QStringLiteral("plain") },
        { QStringLiteral("%41%20b"), QStringLiteral("A b") },
        { QStringLiteral("snow\\u2603man"), QStringLiteral("snow☃man") },
        { QStringLiteral("not\\u12"), QStringLiteral("not\\u12") },
        { QStringLiteral("%E9t%E9"), QString() },
        { QStringLiteral("%C3"), QString() },
        { QStringLiteral(""), QStringLiteral("") },
        { QString(), QString() },
    };
    for (const Case &c : cases) {
        const QString decoded = StringHelper::stringFromUrlDecode(c.input);
        // Compares nullness on its own, since the equality check below cannot tell a refused input
        // from an empty result.
        EXPECT_EQ(decoded.isNull(), c.expected.isNull()) << c.input.toStdString();
        EXPECT_EQ(decoded, c.expected) << c.input.toStdString();
    }
}

TEST(StringHelper, NumbersReadTheLeadingValueAsSinglePrecision)
{
    struct Case
    {
        QString input;
        std::optional<float> expected;
    };
    // Reading stops at the first character that does not fit, so "7 apples" gives 7 and "abc"
    // gives 0. 1e99 is beyond the range of a float and gives 0, not infinity. Only a null input
    // has no value at all.
    const Case cases[] = {
        { QStringLiteral(" 12\n"), 12.0f },
        { QStringLiteral("12.9"), 12.9f },
        { QStringLiteral("-3.5e2"), -350.0f },
        { QStringLiteral("+.5"), 0.5f },
        { QStringLiteral("7 apples"), 7.0f },
        { QStringLiteral("abc"), 0.0f },
        { QStringLiteral("inf"), 0.0f },
        { QStringLiteral("1e99"), 0.0f },
        { QStringLiteral(""), 0.0f },
        { QString(), std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(StringHelper::numberFromTrimmedString(c.input), c.expected) << c.input.toStdString();
}

TEST(StringHelper, JavaTimestampsRoundTripAndEmptyGivesNoDate)
{
    EXPECT_FALSE(StringHelper::dateFromJavaTimestampString(QString()).isValid());
    EXPECT_FALSE(StringHelper::dateFromJavaTimestampString(QStringLiteral("")).isValid());
    const QDateTime date = StringHelper::dateFromJavaTimestampString(QStringLiteral("1765700000123"));
    ASSERT_TRUE(date.isValid());
    // The last digits must survive. This value needs 41 bits and a float holds 24, so the
    // conversion cannot go through single precision.
    EXPECT_EQ(date.toMSecsSinceEpoch(), 1765700000123);
    EXPECT_EQ(StringHelper::stringForJavaTimestampFromDate(date), QStringLiteral("1765700000123"));
    // A fraction is rounded to the nearest millisecond, 1500.6 to 1501. The next check uses a
    // number too large for 64 bits, which must give an invalid date.
    EXPECT_EQ(StringHelper::dateFromJavaTimestampString(QStringLiteral("1500.6")).toMSecsSinceEpoch(), 1501);
    EXPECT_FALSE(StringHelper::dateFromJavaTimestampString(QStringLiteral("9e300")).isValid());
}

TEST(StringHelper, SmallConversions)
{
    // The length is passed because the data starts with a zero byte, which would otherwise end it.
    // The bytes 00 FF 3F split into the six-bit values 0, 15, 60 and 63, which are A, P, 8 and
    // "/".
    EXPECT_EQ(StringHelper::base64StringFromData(QByteArray("\x00\xff?", 3)), QStringLiteral("AP8/"));
    EXPECT_EQ(StringHelper::base64StringFromData(QByteArray()), QStringLiteral(""));
    EXPECT_EQ(StringHelper::stringByTrimmingWhiteSpaces(QStringLiteral(" \t a b\r\n")), QStringLiteral("a b"));
    EXPECT_FALSE(StringHelper::valueOrEmptyString(QString()).isNull());
    const QString uuid = StringHelper::GetUUID();
    // 32 hex digits and four hyphens, so there are no braces around it.
    EXPECT_EQ(uuid.size(), 36);
    EXPECT_EQ(uuid, uuid.toUpper());
    EXPECT_NE(uuid, StringHelper::createUUID());
    EXPECT_EQ(OVEnum::enumWithValue(-3)->value(), -3);
}

TEST(MutableStack, EmptyStackGivesNullAndPushPopIsLastInFirstOut)
{
    MutableStack<int> stack;
    EXPECT_EQ(stack.pop(), nullptr);
    EXPECT_EQ(stack.peek(), nullptr);
    stack.push(std::make_shared<int>(1));
    stack.push(std::make_shared<int>(2));
    // Peeking leaves the element in place: the pop that follows returns 2 again before 1 comes up.
    EXPECT_EQ(*stack.peek(), 2);
    EXPECT_EQ(*stack.pop(), 2);
    EXPECT_EQ(*stack.pop(), 1);
    EXPECT_EQ(stack.pop(), nullptr);
}

// Four threads push 500 elements each, so a push lost to a race shows as a count below 2000. The
// order is not checked, as it depends on how the threads interleave.
TEST(MutableStack, PushesFromSeveralThreadsAllLand)
{
    MutableStack<int> stack;
    QList<QThread *> threads;
    for (int t = 0; t < 4; ++t) {
        threads.append(QThread::create([&stack] {
            for (int i = 0; i < 500; ++i)
                stack.push(std::make_shared<int>(i));
        }));
        threads.last()->start();
    }
    for (QThread *thread : threads) {
        // The threads use the stack by reference and a QThread must not be destroyed while it
        // runs, so each is waited for before it is deleted and before the count is read.
        thread->wait();
        delete thread;
    }
    EXPECT_EQ(stack.count(), 2000);
}
