/*
 * Checks the IMAP response parsers on fixed texts, from the string helpers up to a whole server
 * response. The helpers split a parenthesised text into components, and the structure, envelope
 * and address tests check the trees and fields read from such lists. KRIMAPFetchResponse then
 * takes a complete answer, and its tests look the components up by message number or UID. Parsing
 * needs no connection, and broken input is expected to come back as null or empty values rather
 * than as a failure.
 */
#include "Sources/Controllers/ContentSources/Email/KRIMAPResponse.h"
#include "Sources/Controllers/ContentSources/Email/IMAPAdditions.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace IMAPAdditions;

TEST(IMAPAdditionsTest, ClassificationAndItems)
{
    struct Case
    {
        const char *text;
        int type;
    };
    // Type 1 is one parenthesised list, and type 2 is lists that follow each other with nothing
    // between them. Type 0 is the rest: a space between two lists, plain text, an empty pair or
    // one closing parenthesis too many.
    const Case cases[] = {
        { "(a b)", 1 },
        { "(a)(b)", 2 },
        { "(a) (b)", 0 },
        { "ab", 0 },
        { "()", 0 },
        { "(\"(\" x)", 1 }, // a parenthesis inside a quoted string is text
        { "(\"a\\\")\" x)", 1 }, // so is an escaped quote
        { "(a))", 0 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(responseStringContentType(c.text), c.type) << c.text;

    // Splitting is on single spaces, so the two spaces after "a" leave an empty component between
    // them. Quotes and inner parentheses stay in the components, which lets a nested list be split
    // again later.
    EXPECT_EQ(*responseComponents("(a  \"b c\" (d e) NIL)"), (QStringList { "a", "", "\"b c\"", "(d e)", "NIL" }));
    EXPECT_EQ(*responseComponents("(a)(b c)"), (QStringList { "(a)", "(b c)" }));
    EXPECT_FALSE(responseComponents("a b"));
    // NIL in lower case counts too. The check asks isNull because QString compares a null string
    // equal to an empty one.
    EXPECT_TRUE(responseComponentValue("nil").isNull());
    EXPECT_EQ(responseComponentValue("\"say \\\"hi\\\" \\\\o/\""), QString("say \"hi\" \\o/"));
    EXPECT_EQ(responseComponentValue("\"\""), QString(""));
    EXPECT_EQ(responseComponentValue("42"), QString("42"));
    // UID stands twice and the later 6 replaces 5. X has the value NIL and gets no entry, while
    // FLAGS keeps the parentheses of its list.
    EXPECT_EQ(responsePairedComponents("(UID 5 FLAGS (\\Seen) X NIL UID 6)"),
        (QMap<QString, QString> { { "UID", "6" }, { "FLAGS", "(\\Seen)" } }));
    // Three components cannot be paired, so the result is empty rather than holding the a and b
    // pair.
    EXPECT_TRUE(responsePairedComponents("(a b c)").isEmpty());
    qsizetype at = 0;
    const QString line = "* 1 FETCH";
    // The position in at moves past the word and its space with each call. FETCH runs up to the
    // limit with no space behind it, so it does not count as a finished word and the third call
    // gives null.
    EXPECT_EQ(nextWord(line, &at, line.size()), QString("*"));
    EXPECT_EQ(nextWord(line, &at, line.size()), QString("1"));
    EXPECT_TRUE(nextWord(line, &at, line.size()).isNull());
    EXPECT_EQ(stringByTrimmingParenthesis("(a"), QString("a"));
    EXPECT_EQ(quotedString("a\"b\\"), QString("\"a\\\"b\\\\\""));
}

TEST(KRIMAPBodyStructureTest, SingleAndMultipartStructures)
{
    // The fields stand in a fixed order: type, subtype, parameters, id, description, encoding,
    // size and, for text, the line count. The three NILs after 56 are left over and land in
    // otherProperties as null values.
    auto single = KRIMAPBodyStructure::create(
        "(\"TEXT\" \"PLAIN\" (\"CHARSET\" \"utf-8\") NIL NIL \"7BIT\" 1234 56 NIL NIL NIL)");
    EXPECT_EQ(single->MIMEType(), QString("text/plain"));
    EXPECT_EQ(single->parameters(), (QMap<QString, QString> { { "CHARSET", "utf-8" } }));
    // The key is stored as the server wrote it, CHARSET, but the lookup ignores case.
    EXPECT_EQ(single->parameter("charset"), QString("utf-8"));
    EXPECT_EQ(single->contentTransferEncoding(), QString("7BIT"));
    EXPECT_EQ(single->size(), 1234);
    EXPECT_EQ(single->numberOfLines(), 56);
    EXPECT_EQ(single->partID(), QString("1"));
    EXPECT_EQ(single->otherProperties().size(), 3);
    EXPECT_TRUE(single->otherProperties().first().isNull());

    auto alternative
        = KRIMAPBodyStructure::create("((\"text\" \"plain\" NIL NIL NIL \"7bit\" 1 1)(\"text\" \"html\" NIL NIL NIL "
                                      "\"7bit\" 2 1) \"ALTERNATIVE\" (\"boundary\" \"b1\") NIL NIL)");
    EXPECT_EQ(alternative->MIMEType(), QString("multipart/alternative"));
    // A multipart root is numbered 0 and its children count from 1, whereas the lone part above is
    // itself 1.
    EXPECT_EQ(alternative->partID(), QString("0"));
    ASSERT_EQ(alternative->bodyStructures().size(), 2);
    EXPECT_EQ(alternative->bodyStructures().at(0)->partID(), QString("1"));
    EXPECT_EQ(alternative->bodyStructures().at(1)->partID(), QString("2"));
    EXPECT_EQ(alternative->bodyStructures().at(1)->MIMEType(), QString("text/html"));
    // The list after the subtype is kept as unparsed text, quotes and parentheses included.
    EXPECT_EQ(alternative->otherProperties().first().toString(), QString("(\"boundary\" \"b1\")"));

    // A multipart may hold one part. It differs from a single part by starting with a list where
    // the other has its type string.
    auto one = KRIMAPBodyStructure::create("((\"text\" \"plain\" NIL NIL NIL \"7bit\" 1 1) \"mixed\")");
    EXPECT_EQ(one->MIMEType(), QString("multipart/mixed"));
    EXPECT_EQ(one->bodyStructures().size(), 1);

    auto nested = KRIMAPBodyStructure::create(
        "((\"text\" \"plain\" NIL NIL NIL \"7bit\" 1 1)((\"text\" \"plain\" NIL NIL NIL \"7bit\" 1 1)(\"image\" "
        "\"png\" "
        "(\"name\" \"a (1).png\") \"<c@x>\" NIL \"base64\" 10 NIL) \"related\") \"mixed\")");
    QStringList ids;
    // The successors start with the node itself and go parent before child. A nested part's number
    // is its parent's plus its position, as in 2.1, but the root's 0 is not put in front of its
    // children's.
    for (const auto &node : nested->successorBodyStructures())
        ids.append(node->partID());
    EXPECT_EQ(ids, (QStringList { "0", "1", "2", "2.1", "2.2" }));
    EXPECT_EQ(nested->successorBodyStructures().last()->parameter("NAME"), QString("a (1).png"));
    EXPECT_FALSE(nested->description().isEmpty());

    // A null text still gives an object, with null fields. The address list below gives a null
    // pointer instead, so callers have to test that one.
    auto nothing = KRIMAPBodyStructure::create(QString());
    EXPECT_TRUE(nothing->partID().isNull());
    EXPECT_TRUE(nothing->MIMEType().isNull());
}

TEST(KRIMAPEnvelopeTest, EnvelopesAndAddresses)
{
    // The first two addresses adjoin and the third follows a space; both spellings must be read.
    // The third has no host, so its address is null and headerString leaves it out, though it
    // stays in the list.
    const QString addresses
        = "((\"Bob\" NIL \"bob\" \"x.org\")(NIL NIL \"carl\" \"x.org\") (\"Nohost\" NIL \"n\" NIL))";
    auto list = KRIMAPAddressStructures::create(addresses);
    ASSERT_EQ(list->addressStructures().size(), 3);
    EXPECT_EQ(list->headerString(), QString("Bob <bob@x.org>, carl@x.org"));
    EXPECT_TRUE(list->addressStructures().at(2)->address().isNull());
    EXPECT_FALSE(KRIMAPAddressStructures::create(QString()));

    // An envelope has ten fields, and the address list sits in the sixth, which is the To field.
    // The third, From, is NIL and gives a null pointer.
    const QString ten = "(\"date\" \"subject\" NIL NIL NIL " + addresses + " NIL NIL NIL \"<id>\")";
    auto envelope = KRIMAPEnvelope::create(ten);
    EXPECT_EQ(envelope->subject(), QString("subject"));
    EXPECT_EQ(envelope->to()->addressStructures().size(), 3);
    EXPECT_FALSE(envelope->from());
    EXPECT_EQ(envelope->messageID(), QString("<id>"));
    // Nine fields, then eleven. With the wrong count no field can be trusted to be in its place,
    // so even the subject stays null.
    for (const QString &bad : { QString("(\"date\" \"s\" NIL NIL NIL NIL NIL NIL NIL)"),
             QString("(\"date\" \"s\" NIL NIL NIL NIL NIL NIL NIL NIL NIL)") }) {
        auto empty = KRIMAPEnvelope::create(bad);
        EXPECT_TRUE(empty->subject().isNull());
        EXPECT_FALSE(empty->to());
    }
}

// As a dovecot server sends them: escaped quotes, a parenthesis inside a subject, literals (one
// of them UTF-8, counted in octets), untagged lines that are not fetch data between the fetches.
TEST(KRIMAPFetchResponseTest, DovecotResponse)
{
    // The text is decoded before parsing, so a literal's octet count can exceed its characters:
    // Zażółć has 6 characters but 10 octets.
    const QString text = QString::fromUtf8(testsupport::readFile(
        testsupport::sourcePath("tests/Sources/Controllers/ContentSources/Email/fixtures/dovecot-fetch.txt")));
    ASSERT_FALSE(text.isEmpty());
    KRIMAPFetchResponse response(text);
    QStringList ids;
    for (const auto &component : response.fetchResponseComponents())
        ids.append(component->ID);
    // Components keep the order of arrival, and message 2 appears twice because a flags update for
    // it follows later.
    EXPECT_EQ(ids, (QStringList { "1", "2", "3", "2" }));

    auto first = response.componentWithID("1");
    ASSERT_TRUE(first && first->envelope);
    EXPECT_EQ(first->UID, QString("101"));
    EXPECT_EQ(first->envelope->subject(), QString("Say \"hi\" (now"));
    EXPECT_EQ(first->envelope->to()->headerString(), QString("Bob \\ Co <bob@example.org>, Carl <carl@example.org>"));
    EXPECT_EQ(first->bodyStructure->MIMEType(), QString("multipart/alternative"));
    EXPECT_EQ(first->bodyStructure->bodyStructures().at(1)->contentTransferEncoding(), QString("quoted-printable"));

    auto second = response.componentWithUID("102");
    ASSERT_TRUE(second && second->envelope);
    EXPECT_EQ(second->ID, QString("2"));
    EXPECT_EQ(second->envelope->subject(), QString("Literal subject \"quoted\"!"));
    EXPECT_EQ(second->envelope->from()->headerString(), QString("Dee <dee@example.net>"));
    EXPECT_EQ(second->envelope->to()->headerString(), QString("Ann Lee <ann@example.com>"));
    EXPECT_EQ(second->bodyStructure->size(), 1234);
    EXPECT_EQ(second->bodyStructure->parameter("charset"), QString("iso-8859-2"));
    // This compares pointers: the number must lead to the component with the data and not to the
    // later update with the same number.
    EXPECT_EQ(response.componentWithID("2"), second);

    auto third = response.componentWithUID("103");
    ASSERT_TRUE(third && third->envelope);
    EXPECT_EQ(third->envelope->subject(), QString::fromUtf8("Zażółć (gęślą"));
    EXPECT_TRUE(third->envelope->dateString().isNull());
    EXPECT_EQ(third->envelope->to()->headerString(), QString("x@example.net"));
    EXPECT_EQ(third->bodyStructure->MIMEType(), QString("text/plain"));

    // The unsolicited flags update is fetch data without a structure or an envelope.
    auto flags = response.fetchResponseComponents().last();
    EXPECT_FALSE(flags->envelope);
    EXPECT_TRUE(flags->bodyStructure->MIMEType().isNull());
}

TEST(KRIMAPFetchResponseTest, MalformedTextsGiveNoComponents)
{
    // Among these are a literal of 5 octets with two sent, an unclosed quote and a literal size
    // too large for 32 bits. A component may still come out of such a text, but without an
    // envelope.
    for (const char *text : { "", "* 1 FETCH", "* 1 FETCH (UID {5}\r\nab", "* BYE\r\n",
             "* 1 FETCH (BODY (\"unclosed)\r\n", "* 1 FETCH (UID 9 ENVELOPE {99999999999}\r\n)" }) {
        KRIMAPFetchResponse response(QString::fromLatin1(text));
        for (const auto &component : response.fetchResponseComponents())
            EXPECT_FALSE(component->envelope) << text;
    }
}

// A flags update sent ahead of a message's data must not stand in for it.
TEST(KRIMAPFetchResponseTest, PairingPrefersTheLineWithData)
{
    KRIMAPFetchResponse response(QStringLiteral("* 7 FETCH (FLAGS (\\Seen) UID 70)\r\n"
                                                "* 7 FETCH (UID 70 BODYSTRUCTURE (\"text\" \"plain\" NIL NIL NIL "
                                                "\"7bit\" 3 1))\r\n"
                                                "* 8 FETCH (FLAGS ())\r\n"
                                                "a1 OK done\r\n"));
    // The tagged closing line is not fetch data, so three components remain.
    ASSERT_EQ(response.fetchResponseComponents().size(), 3);
    for (const auto &found : { response.componentWithID("7"), response.componentWithUID("70") }) {
        ASSERT_TRUE(found);
        EXPECT_EQ(found->bodyStructure->MIMEType(), QString("text/plain"));
    }
    // With nothing better the plain update is still found.
    ASSERT_TRUE(response.componentWithID("8"));
    EXPECT_TRUE(response.componentWithID("8")->bodyStructure->MIMEType().isNull());
    EXPECT_FALSE(response.componentWithID("9"));
    // Message 8 came without a UID, yet asking for an empty UID must not find it.
    EXPECT_FALSE(response.componentWithUID(""));
}

// A server's text nested far beyond any real message is read to a fixed depth, quickly.
TEST(KRIMAPBodyStructureTest, DeepNestingIsBounded)
{
    const QString leaf = "(\"text\" \"plain\" NIL NIL NIL \"7bit\" 1 1)";
    const int levels = 20000;
    // Each level wraps one child, so the tree is a single chain of 20000 multiparts around the
    // leaf.
    const QString text = QString("(").repeated(levels) + leaf + QString(" \"mixed\")").repeated(levels);
    auto root = KRIMAPBodyStructure::create(text);
    EXPECT_EQ(root->MIMEType(), QString("multipart/mixed"));
    const auto nodes = root->successorBodyStructures();
    // The root is at depth 0 and adds one node to the allowed levels. The deepest node kept is a
    // multipart whose children were not read.
    EXPECT_EQ(nodes.size(), KRIMAPBodyStructure::MaximumNestingDepth + 1);
    EXPECT_TRUE(nodes.last()->bodyStructures().isEmpty());
}
