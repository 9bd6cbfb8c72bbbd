#include "../../../platform/mail/IMAPClientPrivate.h"

#include <gtest/gtest.h>

using platform::IMAPClient;

namespace {

bool parseIMAPItems(const QByteArray &wire, QList<IMAPClient::Value> *items, qsizetype *end = nullptr)
{
    qsizetype at = 0;
    const bool ok = IMAPClient::Value::parseItems(wire, &at, 0, items);
    if (end)
        *end = at;
    return ok;
}

} // namespace

// Lists, quoted strings, literals, NIL and bracketed atoms as a server sends them.
TEST(IMAPResponseValueTest, ReadsTheItemsOfAResponse)
{
    QList<IMAPClient::Value> items;
    ASSERT_TRUE(parseIMAPItems("12 FETCH (UID 7 BODY[1.MIME] {5}\r\nab\"c) ENVELOPE (NIL \"a \\\"q\\\"\"))", &items));
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items.at(1).isAtom("FETCH"));
    const IMAPClient::Value &data = items.at(2);
    ASSERT_EQ(data.kind, IMAPClient::Value::List);
    ASSERT_TRUE(data.field("BODY[1.MIME]"));
    EXPECT_EQ(data.field("BODY[1.MIME]")->text, QByteArray("ab\"c)"));
    const IMAPClient::Value *envelope = data.field("ENVELOPE");
    ASSERT_TRUE(envelope);
    ASSERT_EQ(envelope->items.size(), 2);
    EXPECT_EQ(envelope->items.at(0).kind, IMAPClient::Value::Nil);
    EXPECT_EQ(envelope->items.at(1).text, QByteArray("a \"q\""));
}

// Lengths and positions a server names are checked against the text before use: a forged literal
// length (the largest 64-bit number, reached through an unclosed "[" that runs on into a literal's
// octets) is refused and no read goes outside the text.
TEST(IMAPResponseValueTest, RefusesLiteralLengthsTheTextDoesNotHold)
{
    const QByteArray cases[] = {
        "X [A {3}\r\n] {9223372036854775807}\r\nabc",
        "X [A {3}\r\n] {9223372036854775806}\r\n",
        "{9223372036854775807}\r\n",
        "{9223372036854775808}\r\nabc",
        "{-1}\r\nabc",
        "{4}\r\nabc",
        "{3}\r",
        "{3",
        "(\"unclosed",
        "(a (b)",
    };
    for (const QByteArray &wire : cases) {
        SCOPED_TRACE(wire.toStdString());
        QList<IMAPClient::Value> items;
        EXPECT_FALSE(parseIMAPItems(wire, &items));
    }

    // A literal that ends the text exactly is read to its end.
    QList<IMAPClient::Value> items;
    qsizetype end = 0;
    ASSERT_TRUE(parseIMAPItems("{3}\r\nabc", &items, &end));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.at(0).text, QByteArray("abc"));
    EXPECT_EQ(end, 8);
}
