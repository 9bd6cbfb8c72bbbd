/*
 * Checks a coder that writes objects as XML and reads them back through a cursor on the current
 * element. Serializing creates the root and lets the object encode itself; nested objects move the
 * cursor to their own element and return it afterwards. Reading looks up keys or slash-separated
 * paths below the cursor and builds or updates objects from the nodes found. The small types at
 * the top take part to differing degrees, and written output is compared byte for byte or given to
 * xmllint.
 */
#include "foundation/MPXMLCoder.h"

#include "TestSupport.h"

#include <QtCore/QLocale>

#include <gtest/gtest.h>

namespace {

// The expected output continues right behind this, with no line break between the declaration and
// the root.
const QByteArray Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Every document the coder writes must be well-formed XML to a real parser.
void expectWellFormed(const QByteArray &xml)
{
    // Without xmllint the check fails and is not skipped. The assertion leaves just this helper,
    // so the calling test goes on.
    ASSERT_TRUE(testsupport::haveProgram("xmllint"));
    // "-" makes xmllint read the XML from standard input, and --noout keeps it from printing the
    // document back.
    const auto result = testsupport::runProcess("xmllint", { "--noout", "-" }, xml);
    EXPECT_TRUE(result.ok) << xml.constData() << "\n" << result.err.constData();
}

// Holds one value as an attribute and one as a child element. Both are read back by the same call,
// since a key matches either kind of node.
struct Address : MPXMLCoding
{
    QString kind;
    QString street;

    static std::shared_ptr<Address> createWithXMLCoder(MPXMLCoder &coder)
    {
        auto address = std::make_shared<Address>();
        address->kind = coder.decodeStringForKey("kind");
        address->street = coder.decodeStringForKey("street");
        // The street is required: without it the factory returns null and the object counts as not
        // readable.
        return address->street.isNull() ? nullptr : address;
    }
    bool encodeWithXMLCoder(MPXMLCoder &coder) const override
    {
        coder.encodeAttribute(kind, "kind");
        coder.encodeString(street, "street", {});
        return true;
    }
    // Updates an existing object in place and reads just the street, so a kind set earlier stays
    // as it was.
    bool setupWithXMLCoder(MPXMLCoder &coder) override
    {
        street = coder.decodeStringForKey("street");
        return true;
    }
};

// Brings together what the coder can write: strings, numbers, a boolean, a list of strings, one
// nested object and a list of them, with everything in one namespace.
struct Person : MPXMLCoding
{
    static inline const QString Namespace = QStringLiteral("urn:example:people");
    QString name;
    // A QVariant, so that a missing number stays invalid and is not mistaken for 0.
    QVariant age;
    QVariant height;
    bool admin = false;
    QStringList tags;
    std::shared_ptr<Address> home;
    QList<std::shared_ptr<Address>> others;
    QString note;

    static std::shared_ptr<Person> createWithXMLCoder(MPXMLCoder &coder)
    {
        auto person = std::make_shared<Person>();
        person->name = coder.decodeStringForKey("name");
        person->age = coder.decodeNumberForKey("age");
        person->height = coder.decodeNumberForKey("height");
        // The flag is written as the word true or false, which decodeNumberForKey refuses, so it
        // is read as text. A missing element gives false.
        person->admin = coder.decodeStringForKey("admin") == "true";
        // The path steps into "tags" and collects the "tag" children in document order, matching
        // the wrapper that TagList writes.
        person->tags = coder.decodeArrayOfStringsforKey("tags/tag");
        person->home = coder.decodeObjectOfClass<Address>("home");
        person->others
            = coder.decodeArrayOfObjectsOfClass<Address>("address").value_or(QList<std::shared_ptr<Address>>());
        person->note = coder.decodeStringForKey("note");
        return person;
    }
    bool encodeWithXMLCoder(MPXMLCoder &coder) const override
    {
        // The first call names the namespace of the object's own element, the second the one for
        // what it writes without naming any. The prefix is bound last, yet the root comes out as
        // "p:person", so names can be set before their prefix. Address sets nothing itself and
        // still gets "p:street": nested objects take over the default.
        coder.setXMLNamespace(Namespace);
        coder.setDefaultXMLNamespace(Namespace);
        coder.encodeNamespace(Namespace, "p");
        coder.encodeString(name, "name", {});
        coder.encodeNumber(age, "age", {});
        coder.encodeNumber(height, "height", {});
        coder.encodeNumber(admin, "admin", {});
        TagList list { tags };
        // The list lives just for this function, so the coder has to write it during the call and
        // cannot keep the pointer.
        coder.encodeObject(&list, "tags", {});
        // Without a home this passes null, which writes no element.
        coder.encodeObject(home.get(), "home", {});
        coder.encodeArrayOfObjects(others, "address", { { "xmlns:o", "urn:other" } });
        coder.encodeString(note, "note", {});
        return true;
    }

    // Exists to get an enclosing element: encoding it under "tags" opens that element, and its
    // strings become the "tag" children.
    struct TagList : MPXMLCoding
    {
        explicit TagList(QStringList t)
            : tags(std::move(t))
        { }
        QStringList tags;
        bool encodeWithXMLCoder(MPXMLCoder &coder) const override
        {
            coder.encodeArrayOfStrings(tags, "tag", {});
            return true;
        }
    };
};

// Takes part but writes nothing, so its element still appears, empty. Bystander below gets no
// element.
struct XMLCoderSilent : MPXMLCoding
{
    bool encodeWithXMLCoder(MPXMLCoder &) const override { return true; }
};

// Takes part in nothing.
struct Bystander : MPXMLCoding
{
};

// Reads the text of whatever node the cursor rests on, either into a new object or into an
// existing one.
struct Text : MPXMLCoding
{
    QString value;
    static std::shared_ptr<Text> createWithXMLCoder(MPXMLCoder &coder)
    {
        auto text = std::make_shared<Text>();
        text->value = coder.text();
        return text;
    }
    bool setupWithXMLCoder(MPXMLCoder &coder) override
    {
        value = coder.text();
        return true;
    }
};

} // namespace

TEST(MPXMLCoder, RoundTripThroughXMLOnOneLine)
{
    Person person;
    // Mixes a non-ASCII letter, given as its UTF-8 bytes, with the characters that have a special
    // meaning in XML.
    person.name = QString::fromUtf8("Zo\xc3\xab & <Co> \"quoted\" 'single'");
    person.age = 42;
    person.height = 1.75;
    person.admin = true;
    // Unescaped, the second tag would close its element early. The empty third one must come back
    // as an entry of its own.
    person.tags = { "a&b", "</tag>", "" };
    person.home = std::make_shared<Address>();
    // Unescaped, the quote would end the attribute value and the rest would read as a second
    // attribute; the output must carry &quot; in its place.
    person.home->kind = "main\" injected=\"1";
    person.home->street = "1 Main St";
    for (const char *street : { "2 Side St", "3 Back Ln" }) {
        auto address = std::make_shared<Address>();
        address->kind = "other";
        address->street = street;
        person.others.append(address);
    }
    // XML does not allow the sequence "]]>" as it stands in character data, so here the ">" needs
    // escaping too.
    person.note = "]]> & ?> --";

    MPXMLCoder writer;
    const QByteArray xml = writer.serializeRootObject(&person, "person", { { "version", "2" } });
    // The attributes passed in for the root come before the namespace declaration that the object
    // adds while encoding itself.
    ASSERT_TRUE(xml.startsWith(Declaration + "<p:person version=\"2\" xmlns:p=\"urn:example:people\">"));
    EXPECT_FALSE(xml.contains('\n'));
    EXPECT_TRUE(xml.contains("<p:home p:kind=\"main&quot; injected=&quot;1\"><p:street>1 Main St</p:street></p:home>"))
        << xml.constData();
    EXPECT_TRUE(xml.contains("<p:admin>true</p:admin><p:tags><p:tag>a&amp;b</p:tag>"));
    expectWellFormed(xml);
    // After writing, the cursor is back on the root, so each nested object has restored it.
    EXPECT_EQ(writer.currentElement(), writer.document()->rootElement());

    auto reader = MPXMLCoder::createWithXMLData(xml);
    ASSERT_TRUE(reader);
    auto back = reader->deserializeRootObjectOfClass<Person>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, person.name);
    // 42 has no decimal point and comes back as an integer, while 1.75 comes back as a double.
    EXPECT_EQ(back->age, QVariant(qlonglong(42)));
    EXPECT_EQ(back->height.toDouble(), 1.75);
    EXPECT_TRUE(back->admin);
    EXPECT_EQ(back->tags, person.tags);
    ASSERT_TRUE(back->home);
    EXPECT_EQ(back->home->kind, person.home->kind);
    EXPECT_EQ(back->home->street, "1 Main St");
    ASSERT_EQ(back->others.size(), 2);
    EXPECT_EQ(back->others[1]->street, "3 Back Ln");
    EXPECT_EQ(back->note, person.note);
}

TEST(MPXMLCoder, AnObjectThatWritesNothingGivesTheDeclarationAndAnEmptyRoot)
{
    MPXMLCoder coder;
    XMLCoderSilent silent;
    const QByteArray xml = coder.serializeRootObject(&silent, "r");
    // An empty element is written with both tags, not in the short form <r/>, and comparisons byte
    // for byte depend on that.
    EXPECT_EQ(xml, Declaration + "<r></r>");
    expectWellFormed(xml);

    // One that does not take part writes nothing and leaves the coder as it was.
    const auto document = coder.document();
    Bystander bystander;
    EXPECT_TRUE(coder.serializeRootObject(&bystander, "r").isNull());
    EXPECT_TRUE(coder.serializeRootObject(nullptr, "r").isNull());
    // Comparing the pointers shows that the two refused calls did not replace the document of the
    // earlier one.
    EXPECT_EQ(coder.document(), document);
    // Neither call leaves even an empty "nested" element behind, as the unchanged text below
    // shows.
    coder.encodeObject(&bystander, "nested", {});
    coder.encodeObject(nullptr, "nested", {});
    EXPECT_EQ(coder.document()->XMLString(), QString::fromUtf8(Declaration + "<r></r>"));
}

TEST(MPXMLCoder, CursorReturnsToTheOuterElementAfterANestedObject)
{
    struct Outer : MPXMLCoding
    {
        bool encodeWithXMLCoder(MPXMLCoder &coder) const override
        {
            XMLCoderSilent inner;
            coder.encodeObject(&inner, "inner", { { "n", "1" } });
            // If the cursor had stayed on the inner element, "next" would end up inside it; the
            // expected text has the two side by side.
            coder.encodeString("after", "next", {});
            // An invalid number, a null string and an empty list leave no element at all, so
            // "none" is missing from the expected text.
            coder.encodeNumber(QVariant(), "none", {});
            coder.encodeString(QString(), "none", {});
            // Without a key the string becomes text of the current element, placed after what has
            // been written so far.
            coder.encodeString("text");
            // Attributes may be added after children: they belong to the element and come out in
            // its start tag.
            coder.encodeAttribute("v", "plain");
            coder.encodeNamespace("urn:x", "x");
            // The key already carries its prefix, which must appear once in the output, as x:own.
            coder.encodeAttribute("w", "x:own", "urn:x");
            coder.encodeAttribute(QString(), "none");
            coder.encodeNumber(5, "five", {});
            coder.encodeNumber(2.5, "half", {});
            coder.encodeNumber(false, "flag", {});
            coder.encodeArrayOfStrings({}, "none", {});
            coder.encodeArrayOfObjects(QList<const MPXMLCoding *> {}, "none", {});
            return true;
        }
    } outer;
    MPXMLCoder coder;
    const QByteArray xml = coder.serializeRootObject(&outer, "o");
    EXPECT_EQ(xml,
        Declaration
            + "<o plain=\"v\" xmlns:x=\"urn:x\" x:own=\"w\"><inner n=\"1\"></inner><next>after</next>text"
              "<five>5</five><half>2.5</half><flag>false</flag></o>");
    expectWellFormed(xml);
}

TEST(MPXMLCoder, NamespacesGivePrefixesToWhatIsWritten)
{
    struct Body : MPXMLCoding
    {
        bool encodeWithXMLCoder(MPXMLCoder &coder) const override
        {
            // The root gets this namespace and so the prefix "s", although its name was passed in
            // as plain "Envelope".
            coder.setXMLNamespace("urn:soap");
            coder.encodeNamespace("urn:soap", "s");
            // An empty prefix declares the default namespace, written as a bare xmlns, so "id"
            // needs no prefix. A null namespace, as in the next call, declares nothing.
            coder.encodeNamespace("urn:app", "");
            coder.encodeNamespace(QString(), "lost");
            coder.setDefaultXMLNamespace("urn:app");
            coder.encodeString("1", "id", {});
            // A namespace given in the call goes before the default one, so this element becomes
            // s:env next to the plain "id".
            coder.encodeString("2", "env", {}, "urn:soap");
            coder.encodeAttribute("t", "type", "urn:soap");
            // Setting the default for what is written below has not changed the namespace of the
            // object's own element.
            EXPECT_EQ(coder.XMLNamespace(), "urn:soap");
            return true;
        }
    } body;
    MPXMLCoder coder;
    const QByteArray xml = coder.serializeRootObject(&body, "Envelope");
    EXPECT_EQ(xml,
        Declaration
            + "<s:Envelope xmlns:s=\"urn:soap\" xmlns=\"urn:app\" s:type=\"t\"><id>1</id>"
              "<s:env>2</s:env></s:Envelope>");
    expectWellFormed(xml);
}

TEST(MPXMLCoder, ReadingByPath)
{
    auto coder = MPXMLCoder::createWithXMLData("<r id=\"attr\"><id>element</id><v>7</v><e/><e>x</e>"
                                               "<n><v>1</v><v>2</v><v>3</v></n><?pi d?> tail</r>");
    ASSERT_TRUE(coder);
    // An attribute and a child element share a name: the element comes last and wins.
    EXPECT_EQ(coder->decodeStringForKey("id"), "element");
    // Asking for a list returns both matches, the attribute ahead of the element.
    EXPECT_EQ(coder->decodeArrayOfStringsforKey("id"), (QStringList { "attr", "element" }));
    // The last match wins between elements as well: the first "e" is empty, the second holds "x".
    EXPECT_EQ(coder->decodeStringForKey("e"), "x");
    EXPECT_TRUE(coder->decodeStringForKey("missing").isNull());
    EXPECT_EQ(coder->decodeArrayOfStringsforKey("n/v"), (QStringList { "1", "2", "3" }));
    // Keys keep their duplicates and order, attributes first. The processing instruction counts
    // under its target "pi", while plain text has no key.
    EXPECT_EQ(coder->allKeys(), (QStringList { "id", "id", "v", "e", "e", "n", "pi" }));
    // The text of nested elements is joined in document order: "element", "7", nothing, "x", "1",
    // "2", "3", " tail". The attribute and the processing instruction add nothing.
    EXPECT_EQ(coder->text(), "element7x123 tail");
    ASSERT_TRUE(coder->decodeElementForKey("n"));
    EXPECT_EQ(coder->decodeElementForKey("n")->localName(), "n");
    EXPECT_FALSE(coder->decodeElementForKey("none"));

    // Nothing found: arrays of objects are absent, arrays of strings empty.
    EXPECT_FALSE(coder->decodeArrayOfObjectsOfClass<Text>("missing").has_value());
    EXPECT_TRUE(coder->decodeArrayOfStringsforKey("missing").isEmpty());
    EXPECT_FALSE(coder->decodeObjectOfClass<Text>("missing"));
    // A class that cannot be read from a coder is never read.
    EXPECT_FALSE(coder->decodeObjectOfClass<Bystander>("n"));
    EXPECT_FALSE(coder->decodeArrayOfObjectsOfClass<Bystander>("n/v").has_value());

    // The cursor may rest on an attribute: its text is the value, and it has no children.
    auto attribute = coder->decodeObjectOfClass<Text>("id");
    ASSERT_TRUE(attribute);
    EXPECT_EQ(attribute->value, "element");
    auto values = coder->decodeArrayOfObjectsOfClass<Text>("id");
    ASSERT_TRUE(values.has_value());
    ASSERT_EQ(values->size(), 2);
    // The first match is the attribute, so this object was read with the cursor resting on an
    // attribute and got its value as text.
    EXPECT_EQ(values->at(0)->value, "attr");
    // Reading moves the cursor onto each node in turn, and it must be back on the root afterwards.
    EXPECT_EQ(coder->currentElement(), coder->document()->rootElement());
}

TEST(MPXMLCoder, NumbersReadTheSameInEveryLocale)
{
    auto coder = MPXMLCoder::createWithXMLData(
        "<r><i>5</i><neg>-3</neg><f>2.5</f><c>2,5</c><big>123456789012345678901234</big><t>true</t>"
        "<e>1e3</e><s> 5</s><d>5.</d><h>0x10</h><empty/></r>");
    ASSERT_TRUE(coder);
    // Holds the default locale found at the start; the default applies to the whole process, so it
    // is put back below.
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(coder->decodeNumberForKey("i"), QVariant(qlonglong(5)));
    EXPECT_EQ(coder->decodeNumberForKey("neg"), QVariant(qlonglong(-3)));
    EXPECT_EQ(coder->decodeNumberForKey("f"), QVariant(2.5));
    // 24 digits do not fit a 64-bit integer, whose largest value has 19, so the number is read as
    // a double.
    EXPECT_DOUBLE_EQ(coder->decodeNumberForKey("big").toDouble(), 1.23456789012345678901234e23);
    // Accepted above are a sign, digits and a fraction after a point. A comma, an exponent, a
    // leading space, a trailing point, hex and an empty element all give an invalid value, not 0.
    for (const char *key : { "c", "t", "e", "s", "d", "h", "empty", "missing" })
        EXPECT_FALSE(coder->decodeNumberForKey(key).isValid()) << key;

    // The user's locale does not change how numbers from a peer read.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // German writes the decimal point as a comma, so a reader that followed the locale would now
    // accept "2,5".
    EXPECT_FALSE(coder->decodeNumberForKey("c").isValid());
    EXPECT_EQ(coder->decodeNumberForKey("f"), QVariant(2.5));
    QLocale::setDefault(saved);

    // A boolean is written as true or false, which does not read back as a number.
    struct Flag : MPXMLCoding
    {
        bool encodeWithXMLCoder(MPXMLCoder &coder) const override
        {
            coder.encodeNumber(true, "a", {});
            return true;
        }
    } flag;
    MPXMLCoder writer;
    const QByteArray xml = writer.serializeRootObject(&flag, "r");
    EXPECT_EQ(xml, Declaration + "<r><a>true</a></r>");
    expectWellFormed(xml);
    EXPECT_FALSE(MPXMLCoder::createWithXMLData(xml)->decodeNumberForKey("a").isValid());
}

TEST(MPXMLCoder, SetupUpdatesObjectsOnlyWhenTheNodesMatch)
{
    auto coder = MPXMLCoder::createWithXMLData("<r><a><street>s1</street></a><a><street>s2</street></a>"
                                               "<a><street>s3</street></a><t>v</t></r>");
    ASSERT_TRUE(coder);
    QList<std::shared_ptr<Address>> two { std::make_shared<Address>(), std::make_shared<Address>() };
    // Two objects face three nodes, so the call is refused before any object changes; the street
    // checked next is still null.
    EXPECT_FALSE(coder->setupArrayOfObjects(two, "a"));
    EXPECT_TRUE(two[0]->street.isNull());
    // With no nodes found the answer is false, even though an empty list would match their number.
    EXPECT_FALSE(coder->setupArrayOfObjects(QList<std::shared_ptr<Address>> {}, "missing"));

    two.append(std::make_shared<Address>());
    // Three objects now match three nodes and are filled in document order, so the last one
    // receives "s3".
    EXPECT_TRUE(coder->setupArrayOfObjects(two, "a"));
    EXPECT_EQ(two[2]->street, "s3");

    // Objects that take no part are skipped, not counted against the nodes.
    Bystander bystander;
    Text text;
    EXPECT_TRUE(coder->setupArrayOfObjects(QList<MPXMLCoding *> { &bystander }, "t"));
    EXPECT_TRUE(coder->setupObject(&text, "t"));
    EXPECT_EQ(text.value, "v");
    EXPECT_FALSE(coder->setupObject(&text, "missing"));
    // A single object that takes no part gives false, unlike in the list above, where it is
    // skipped and the call still succeeds.
    EXPECT_FALSE(coder->setupObject(&bystander, "t"));
    EXPECT_FALSE(coder->setupObject(nullptr, "t"));
    EXPECT_EQ(coder->currentElement(), coder->document()->rootElement());
}

TEST(MPXMLCoder, MalformedOrMissingDataGivesNoCoder)
{
    // Empty input and mismatched tags give no coder at all, so a coder made from data has a parsed
    // document behind it.
    EXPECT_FALSE(MPXMLCoder::createWithXMLData(QByteArray()));
    EXPECT_FALSE(MPXMLCoder::createWithXMLData("<a><b></a>"));
    EXPECT_FALSE(MPXMLCoder::createWithXMLNodeDocument(nullptr));
    // A coder without document reads nothing and writes nowhere.
    MPXMLCoder empty;
    EXPECT_TRUE(empty.decodeStringForKey("a").isNull());
    // The root object is still created without a document; its text is simply empty.
    EXPECT_FALSE(empty.deserializeRootObjectOfClass<Text>()->value.size());
    empty.encodeString("lost", "a", {});
    // Writing must not create a document on the side: only serializing a root object does that in
    // these tests.
    EXPECT_FALSE(empty.document());
}
