/*
 * Pins down how a GBXMLNode tree is parsed from bytes, edited, searched and written back as XML.
 * parse() and the factory functions build the trees, localNames() flattens a child list for
 * comparison, and xmllintAccepts() has an outside parser judge the written text. Attributes and
 * namespace declarations are ordinary children, so child order, path lookup and the node limit
 * apply to them as well. Malformed or oversized input gives a null document or an error, not a
 * partial tree.
 */
#include "foundation/GBXMLNodeDocument.h"

#include "TestSupport.h"
#include "platform/StandardPaths.h"

#include <QtCore/QFile>
#include <QtCore/QStringDecoder>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

namespace {

// The length is taken up to the first NUL byte, and malformed input yields a null pointer, so the
// result is checked before it is used.
std::shared_ptr<GBXMLNodeDocument> parse(const char *xml)
{
    return GBXMLNode::XMLDocumentNodeWithData(QByteArray(xml));
}

GBXMLNodePtr textNode(const QString &text)
{
    auto node = GBXMLNode::nodeWithKind(GBXMLNode::TextKind);
    node->setText(text);
    return node;
}

// A text node has a null local name, so its text stands in, marked with # to tell it from an
// element of the same name.
QStringList localNames(const QList<GBXMLNodePtr> &nodes)
{
    QStringList names;
    for (const auto &node : nodes)
        names.append(node->kind() == GBXMLNode::TextKind ? QStringLiteral("#") + node->text() : node->localName());
    return names;
}

// The "-" argument makes xmllint read standard input, and --noout leaves only its verdict. A
// mistake shared by the writer and the parser under test would survive a round trip but not this.
bool xmllintAccepts(const QString &xml)
{
    return testsupport::runProcess(
        QStringLiteral("xmllint"), { QStringLiteral("--noout"), QStringLiteral("-") }, xml.toUtf8())
        .ok;
}

} // namespace

TEST(GBXMLNode, ParsedTreeKeepsAttributesDeclarationsAndPrefixesAsChildren)
{
    auto document = parse("<a x=\"1\" xmlns:p=\"u\"><p:b>t</p:b></a>");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->kind(), GBXMLNode::DocumentKind);
    auto root = document->rootElement();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->localName(), "a");
    EXPECT_EQ(root->parent(), document.get());
    EXPECT_EQ(document->currentElement(), document);

    const auto &children = root->children();
    ASSERT_EQ(children.size(), 3);
    EXPECT_EQ(children[0]->kind(), GBXMLNode::AttributeKind);
    EXPECT_EQ(children[0]->name(), "x");
    EXPECT_EQ(children[0]->text(), "1");
    EXPECT_EQ(children[1]->kind(), GBXMLNode::NamespaceKind);
    EXPECT_EQ(children[1]->localName(), "p");
    EXPECT_EQ(children[1]->text(), "u");
    EXPECT_EQ(children[2]->kind(), GBXMLNode::ElementKind);
    EXPECT_EQ(children[2]->localName(), "b");
    EXPECT_EQ(children[2]->prefix(), "p");
    EXPECT_EQ(children[2]->name(), "p:b");
    // Level counts the ancestors: the document is 0, a is 1, b is 2.
    EXPECT_EQ(children[2]->level(), 2u);
    auto b = std::dynamic_pointer_cast<GBXMLNodeElement>(children[2]);
    ASSERT_EQ(b->children().size(), 1);
    EXPECT_EQ(b->children()[0]->kind(), GBXMLNode::TextKind);
    EXPECT_TRUE(b->children()[0]->localName().isNull());
    EXPECT_EQ(b->text(), "t");

    // A path step matches attributes as well as elements, and by local name, so "b" finds p:b.
    EXPECT_EQ(root->nodesWithPath("b"), QList<GBXMLNodePtr> { children[2] });
    EXPECT_EQ(root->nodesWithPath("x"), QList<GBXMLNodePtr> { children[0] });
    EXPECT_EQ(root->attributes(), (QVariantMap { { "x", "1" } }));
    // The declaration sits on a, so the lookup from b has to climb to its parent. An undeclared
    // URI gives a null string.
    EXPECT_EQ(b->prefixForNamespace("u"), "p");
    EXPECT_TRUE(b->prefixForNamespace("other").isNull());
    EXPECT_TRUE(children[0]->attributes().isEmpty());
    EXPECT_EQ(document->XMLString(), "<a x=\"1\" xmlns:p=\"u\"><p:b>t</p:b></a>");
}

TEST(GBXMLNode, CharacterDataIsTakenAsTheParserResolvedIt)
{
    // Entity references make the parser deliver text in pieces: they join into one node, and
    // what was "&amp;lt;" on the wire stays the four characters "&lt;".
    auto document = parse("<a>x&amp;y&lt;z &#65;&amp;lt;<![CDATA[<c>]]><!-- gone --></a>");
    ASSERT_TRUE(document);
    auto root = document->rootElement();
    ASSERT_EQ(root->children().size(), 1);
    // The numeric reference arrives as A, the CDATA section joins the same run, and the comment
    // leaves no node. On writing, the ampersand of the literal "&lt;" is escaped again, so it is
    // not decoded one time too many.
    EXPECT_EQ(root->children()[0]->text(), "x&y<z A&lt;<c>");
    EXPECT_EQ(root->XMLString(), "<a>x&amp;y&lt;z A&amp;lt;&lt;c&gt;</a>");

    // Text on both sides of a child gives two nodes; whitespace between elements is text too.
    document = parse("<a>one<b/>two\n <c> </c></a>");
    ASSERT_TRUE(document);
    EXPECT_EQ(localNames(document->rootElement()->children()), (QStringList { "#one", "b", "#two\n ", "c" }));
    // An element's text joins that of its descendants in document order: "one", nothing from b,
    // "two" with its whitespace, and the single blank inside c.
    EXPECT_EQ(document->rootElement()->text(), "onetwo\n  ");
}

TEST(GBXMLNode, CompactTextHasNoEmptyElementFormAndEscapes)
{
    EXPECT_EQ(GBXMLNode::XMLElementNodeWithName("e", "x<y")->XMLString(), "<e>x&lt;y</e>");
    EXPECT_EQ(GBXMLNode::XMLElementNodeWithName("e")->XMLString(), "<e></e>");
    EXPECT_EQ(GBXMLNode::XMLElementNodeWithName("e", "&\"'>")->XMLString(), "<e>&amp;&quot;&apos;&gt;</e>");
    // Characters XML cannot carry at all become U+FFFD; the document stays well-formed.
    const auto control = GBXMLNode::XMLElementNodeWithName(
        "e", QString::fromUtf16(u"a\u0001b\uFFFEc\td"), { { "v", QString::fromUtf16(u"\u001B") } });
    // U+0001, U+FFFE and the escape character are replaced one for one, while the tab, which XML
    // permits, stays as it is in element text.
    EXPECT_EQ(control->XMLString(), QString::fromUtf16(u"<e v=\"\uFFFD\">a\uFFFDb\uFFFDc\td</e>"));
    EXPECT_TRUE(xmllintAccepts(control->XMLString()));

    auto element = GBXMLNode::XMLElementNodeWithName("e", "t");
    element->addAttributeWithName("b", "2");
    element->addNamespaceWithPrefix("", "urn:d");
    element->addAttributeWithName("a", "1");
    EXPECT_EQ(element->XMLString(), "<e b=\"2\" xmlns=\"urn:d\" a=\"1\">t</e>");

    // Nodes that write nothing add nothing, not even the blank before them.
    element->addAttributeWithName("", "lost");
    element->addNamespaceWithPrefix("q", QString());
    auto instruction = GBXMLNode::nodeWithKind(GBXMLNode::ProcessingInstructionKind);
    // The instruction has no name yet, so it sits in the tree but writes nothing. Once named it is
    // written, with the blank after the target even when there is no data.
    element->addChild(instruction);
    EXPECT_EQ(element->XMLString(), "<e b=\"2\" xmlns=\"urn:d\" a=\"1\">t</e>");
    instruction->setName("target");
    EXPECT_EQ(instruction->XMLString(), "<?target ?>");
    EXPECT_TRUE(GBXMLNode::nodeWithKind(64)->XMLString().isNull());
    EXPECT_TRUE(GBXMLNode::nodeWithKind(GBXMLNode::ElementKind)->XMLString().isNull());
}

TEST(GBXMLNode, AttributeValuesAndNamespaceURIsCannotBreakOutOfTheirQuotes)
{
    auto element = GBXMLNode::XMLElementNodeWithName("req");
    // Mixes characters that could end the quotes with ones a parser would alter. A raw tab, line
    // feed or carriage return in an attribute value is read back as a blank, so these have to be
    // written as numeric references to survive.
    const QString hostile = QStringLiteral("x\" admin=\"true\" y=\"<&'>\tline\nnext\r");
    element->addAttributeWithName("user", hostile);
    element->addNamespaceWithPrefix("p", "urn:a\"b&c<d");
    const QString xml = element->XMLString();
    EXPECT_EQ(xml,
        "<req user=\"x&quot; admin=&quot;true&quot; y=&quot;&lt;&amp;&apos;&gt;&#9;line&#10;next&#13;\" "
        "xmlns:p=\"urn:a&quot;b&amp;c&lt;d\"></req>");
    EXPECT_FALSE(xml.contains('\n'));
    EXPECT_TRUE(xmllintAccepts(xml));

    // Reading the output back must give one attribute holding the whole string; a separate admin
    // attribute would mean that the quote had ended early.
    auto back = GBXMLNode::XMLDocumentNodeWithData(xml.toUtf8());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rootElement()->attributes(), (QVariantMap { { "user", hostile } }));
    EXPECT_EQ(back->rootElement()->children()[1]->text(), "urn:a\"b&c<d");
}

TEST(GBXMLNode, PathLookup)
{
    auto document = parse("<r k=\"v\"><a n=\"1\"><b>1</b><c/><b>2</b></a><x:a xmlns:x=\"u\"><b>3</b></x:a>"
                          "<a><b>4</b></a></r>");
    ASSERT_TRUE(document);
    auto root = document->rootElement();
    auto texts = [&](const QString &path) {
        QStringList out;
        for (const auto &node : root->nodesWithPath(path))
            out.append(node->localName() + QLatin1Char('=') + node->text());
        return out;
    };
    const QStringList all { "k=v", "a=12", "a=3", "a=4" };
    // An empty path yields all children of the node. In "/a" the empty first step already gives
    // that result and the a after it filters nothing, so k is listed too.
    EXPECT_EQ(texts(""), all);
    EXPECT_EQ(texts("/a"), all);
    // Each step is applied to every match of the one before, so the b nodes come from all three a
    // elements, x:a among them, in document order.
    EXPECT_EQ(texts("a/b"), (QStringList { "b=1", "b=2", "b=3", "b=4" }));
    // A trailing slash lists the children of each a, attributes and declarations included, which
    // is where n=1 and x=u come from.
    EXPECT_EQ(texts("a/"), (QStringList { "n=1", "b=1", "c=", "b=2", "x=u", "b=3", "b=4" }));
    EXPECT_EQ(texts("a/n"), (QStringList { "n=1" }));
    EXPECT_EQ(texts("k"), (QStringList { "k=v" }));
    EXPECT_TRUE(texts("k/v").isEmpty()); // never walks into an attribute
    EXPECT_TRUE(texts("b").isEmpty());
    EXPECT_TRUE(texts("a/b/c").isEmpty());
    EXPECT_TRUE(texts("x:a").isEmpty()); // steps are local names
}

TEST(GBXMLNode, ChildrenHaveOneParentAndNeverFormACycle)
{
    auto outer = GBXMLNode::XMLElementNodeWithName("outer");
    auto inner = GBXMLNode::XMLElementNodeWithName("inner");
    outer->addChild(inner);
    outer->addChild(nullptr);
    outer->addChild(inner); // already placed
    outer->addChild(GBXMLNode::nodeWithKind(GBXMLNode::DocumentKind)); // kind not allowed
    // Accepting this would close a loop in which both nodes own each other, and a walk up through
    // parent() would not end.
    inner->addChild(outer); // its own ancestor
    inner->addChild(inner);
    EXPECT_EQ(outer->children().size(), 1);
    EXPECT_TRUE(inner->children().isEmpty());

    auto document = std::make_shared<GBXMLNodeDocument>();
    // Each kind is one bit: 18 is 2 + 16, an element or an instruction, and 62 adds 4, 8 and 32.
    // Text is outside the document's mask, so the addition below is refused without an error.
    EXPECT_EQ(document->allowedChildKinds(), 18u);
    EXPECT_EQ(outer->allowedChildKinds(), 62u);
    document->addChild(textNode("refused"));
    EXPECT_TRUE(document->children().isEmpty());
    document->addChild(outer);
    EXPECT_EQ(inner->level(), 2u);

    // Index 0 puts the node before inner. Index 5 is past the end of a list of two, and that node
    // is dropped, not appended.
    outer->insertChild(textNode("first"), 0);
    outer->insertChild(textNode("late"), 5);
    EXPECT_EQ(localNames(outer->children()), (QStringList { "#first", "inner" }));
    // With two children, index 2 is one past the last and -1 lies before the first; both are
    // ignored. Removing index 1 then takes out inner, which must lose its parent and fall back to
    // level 0.
    outer->removeChildAtIndex(outer->children().size());
    outer->removeChildAtIndex(-1);
    EXPECT_EQ(outer->children().size(), 2);
    outer->removeChildAtIndex(1);
    EXPECT_EQ(inner->parent(), nullptr);
    EXPECT_EQ(inner->level(), 0u);

    // A child kept alive beyond its parent no longer points at it.
    auto survivor = textNode("s");
    {
        // The parent dies at the closing brace while survivor keeps the child alive. Since
        // parent() is a raw pointer, the dying node has to clear it in its children, or the check
        // after the block would see a dangling address.
        auto parent = GBXMLNode::XMLElementNodeWithName("p");
        parent->addChild(survivor);
        EXPECT_EQ(survivor->parent(), parent.get());
    }
    EXPECT_EQ(survivor->parent(), nullptr);
}

TEST(GBXMLNode, NamesSplitAtTheFirstColon)
{
    auto node = GBXMLNode::nodeWithKind(GBXMLNode::AttributeKind);
    node->setName("p:q:r");
    EXPECT_EQ(node->prefix(), "p");
    EXPECT_EQ(node->localName(), "q:r");
    // A null name is ignored and the earlier one stays, whereas a name without a colon replaces it
    // and clears the prefix.
    node->setName(QString());
    EXPECT_EQ(node->name(), "p:q:r");
    node->setName("plain");
    EXPECT_EQ(node->name(), "plain");
    EXPECT_TRUE(GBXMLNode::prefixWithName("plain").isNull());
    EXPECT_TRUE(GBXMLNode::localNameWithName(QString()).isNull());
}

TEST(GBXMLNode, ElementNamesTakeThePrefixTheNearestDeclarationGives)
{
    auto root
        = GBXMLNode::XMLElementNodeWithName("root", QString(), { { "xmlns:old", "urn:n" }, { "xmlns", "urn:d" } });
    // urn:n now has two prefixes, and the one added last, new, is what item receives.
    root->addNamespaceWithPrefix("new", "urn:n");
    auto named = GBXMLNode::XMLElementNodeWithName("item");
    named->setXMLNamespace("urn:n");
    auto defaulted = GBXMLNode::XMLElementNodeWithName("plain");
    // urn:d is the default namespace, so plain needs no prefix. An undeclared URI, as for free
    // below, leaves the name bare too, and no declaration is added for it.
    defaulted->setXMLNamespace("urn:d");
    auto unknown = GBXMLNode::XMLElementNodeWithName("free");
    unknown->setXMLNamespace("urn:none");
    auto explicitPrefix = GBXMLNode::XMLElementNodeWithName("own:x");
    // A prefix in the name itself wins over the one the namespace would give.
    explicitPrefix->setXMLNamespace("urn:n");
    for (const auto &child : { named, defaulted, unknown, explicitPrefix })
        root->addChild(child);
    EXPECT_EQ(root->XMLString(),
        "<root xmlns=\"urn:d\" xmlns:old=\"urn:n\" xmlns:new=\"urn:n\"><new:item></new:item>"
        "<plain></plain><free></free><own:x></own:x></root>");

    // Only "xmlns" and "xmlns:..." keys declare namespaces.
    auto element = GBXMLNode::XMLElementNodeWithName("e", QString(), { { "data-xmlns", "v" } });
    ASSERT_EQ(element->children().size(), 1);
    EXPECT_EQ(element->children()[0]->kind(), GBXMLNode::AttributeKind);
}

TEST(GBXMLNode, IndentedTextFollowsTheLevel)
{
    auto document = parse("<?pi d?><a k=\"v\"><b>t</b></a>");
    ASSERT_TRUE(document);
    // Each node starts its own line with one blank per level: a is level 1, b 2 and t 3. The added
    // whitespace would itself be read as text, so this form does not parse back to the same tree.
    EXPECT_EQ(document->XMLStringFormated(), " <?pi d?>\n <a k=\"v\">\n  <b>\n   t\n  </b>\n </a>\n");
}

TEST(GBXMLNode, DocumentKeepsInstructionsButNotTheDeclarationOrDoctype)
{
    auto document = parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE r>\n<?style href=\"a&b\"?>\n<r/>\n");
    ASSERT_TRUE(document);
    // Line breaks between the top-level nodes are dropped as well. Instruction data is written
    // raw, which is why its ampersand is not escaped.
    EXPECT_EQ(document->XMLString(), "<?style href=\"a&b\"?><r></r>");
    EXPECT_TRUE(document->text().isNull());
}

// What the writer writes parses back to the same text. An instruction's target keeps its colons:
// split at them, ":xml" was written back as "xml", a declaration with an encoding no one knows.
TEST(GBXMLNode, WrittenDocumentsParseBackAsWritten)
{
    const struct
    {
        const char *xml;
        const char *written;
    } cases[] = {
        { "<?:xml encoding=\"x-unknown\"?><r/>", "<?:xml encoding=\"x-unknown\"?><r></r>" },
        { "<?p:xml-style d?><r><?a:b c?></r>", "<?p:xml-style d?><r><?a:b c?></r>" },
        { "<?t?><r a='&lt;&#9;'>&amp;x</r>", "<?t ?><r a=\"&lt;&#9;\">&amp;x</r>" },
    };
    for (const auto &row : cases) {
        const auto document = parse(row.xml);
        ASSERT_TRUE(document) << row.xml;
        const QString written = document->XMLString();
        EXPECT_EQ(written, row.written) << row.xml;
        EXPECT_TRUE(xmllintAccepts(written)) << row.xml;
        // The written form must be a fixed point: parsed and written once more it may not change,
        // even where it differs from the input, as when single quotes have become double ones.
        const auto back = GBXMLNode::XMLDocumentNodeWithData(written.toUtf8());
        ASSERT_TRUE(back) << row.xml;
        EXPECT_EQ(back->XMLString(), written) << row.xml;
    }
    const auto document = parse("<?:xml d?><r/>");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->children().first()->localName(), ":xml");
}

TEST(GBXMLNode, MalformedDataGivesNoDocument)
{
    // Among these are two root elements, a repeated attribute, an undeclared entity, a reference
    // to a character XML forbids, and 0xFF, a byte that never occurs in UTF-8.
    for (const char *xml : { "", "<a>", "<a></b>", "<a/><b/>", "text", "<a x='1' x='2'/>", "<a>&unknown;</a>",
             "<a>&#1;</a>", "<a>\xff</a>" })
        EXPECT_FALSE(parse(xml)) << xml;
    EXPECT_FALSE(GBXMLNode::XMLDocumentNodeWithData(QByteArray()));

    // A failed parse into an existing document leaves it as it was.
    auto document = parse("<kept/>");
    ASSERT_TRUE(document);
    // The error shows only at the mismatched end tag, after a and b were opened, so the old
    // content may be given up only once the whole input has been accepted.
    auto error = document->parseWithData("<a><b></a>");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), GBXMLNodeDocument::ErrorDomain);
    EXPECT_NE(error->code(), 0);
    EXPECT_EQ(document->XMLString(), "<kept></kept>");
}

TEST(GBXMLNode, DeepOrHugeTreesAreRefusedWithTheLimitNamed)
{
    const auto nested = [](int depth) {
        return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
    };
    const int depth = GBXMLNodeDocument::MaximumElementDepth;
    EXPECT_TRUE(GBXMLNode::XMLDocumentNodeWithData(nested(depth)));
    auto document = std::make_shared<GBXMLNodeDocument>();
    auto error = document->parseWithData(nested(depth + 1));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->localizedDescription().contains(QString::number(depth))) << error->localizedDescription().toStdString();
    EXPECT_TRUE(document->children().isEmpty());

    // Nodes of every kind count: elements, attributes, text runs.
    const qsizetype most = GBXMLNodeDocument::MaximumNodeCount;
    const auto flat = [](qsizetype elements, const QByteArray &element) {
        return "<r>" + element.repeated(elements) + "</r>";
    };
    // The root counts too: most - 1 elements plus r make exactly the limit. The refused inputs go
    // one over, for instance most / 2 elements with one attribute each, plus r, for an even limit.
    EXPECT_TRUE(GBXMLNode::XMLDocumentNodeWithData(flat(most - 1, "<e/>")));
    for (const QByteArray &tooMany : { flat(most, "<e/>"), flat(most / 2, "<e x='1'/>"), flat(most / 2, "<e/>t") }) {
        error = document->parseWithData(tooMany);
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->localizedDescription().contains(QString::number(most)));
    }
}

TEST(GBXMLNode, NothingOutsideTheDataIsEverRead)
{
    const QString path = platform::StandardPaths::temporaryDirectory() + "/outside.dtd";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file declares the entity named secret; an input that pulled the file in would carry its
    // marker text into the tree, where the loop below looks for it.
    file.write("<!ENTITY secret \"SECRET-CONTENT\">");
    file.close();
    const QByteArray url = QUrl::fromLocalFile(path).toEncoded();

    // An external entity, an external DTD, and entities declared inline (no expansion at all,
    // so no "laughs" either): nothing from the file ends up in a tree.
    const QList<QByteArray> documents {
        "<!DOCTYPE a [<!ENTITY e SYSTEM \"" + url + "\">]><a>&e;</a>",
        "<!DOCTYPE a SYSTEM \"" + url + "\"><a>&secret;</a>",
        "<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + url + "\"> %p;]><a>&secret;</a>",
        "<!DOCTYPE a [<!ENTITY l \"lol\"><!ENTITY l2 \"&l;&l;&l;\">]><a>&l2;</a>",
        "<!DOCTYPE a [<!ENTITY e SYSTEM \"http://127.0.0.1:9/x\">]><a>&e;</a>",
    };
    for (const QByteArray &xml : documents) {
        auto document = GBXMLNode::XMLDocumentNodeWithData(xml);
        // Refusing the input and returning a tree without the entity's content are both acceptable
        // here; the checks after the loop pick out two inputs that must be refused.
        if (document) {
            EXPECT_FALSE(document->XMLString().contains("SECRET")) << xml.constData();
            EXPECT_FALSE(document->XMLString().contains("lol")) << xml.constData();
        }
    }
    EXPECT_FALSE(GBXMLNode::XMLDocumentNodeWithData(documents[0]));
    // Inline entities are not expanded either, so a reference to one fails the parse even though
    // it is declared.
    EXPECT_FALSE(GBXMLNode::XMLDocumentNodeWithData(documents[3]));
    QFile::remove(path);
}

TEST(GBXMLNode, EncodingsGivenOrDeclared)
{
    // Declared in the data.
    auto latin = GBXMLNode::XMLDocumentNodeWithData("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xe9</a>");
    ASSERT_TRUE(latin);
    EXPECT_EQ(latin->rootElement()->text(), QString::fromUtf8("\xc3\xa9"));

    // Given by the caller: the data is re-encoded, and the declaration no longer matters.
    const QString text = QString::fromUtf8("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\xc3\xa9\xe2\x82\xac</a>");
    QStringEncoder utf16le(QStringEncoder::Utf16LE);
    const QByteArray le = utf16le.encode(text);
    auto fromLE = GBXMLNodeDocument::createWithXMLData(le, GBXMLNodeDocument::UTF16LittleEndianStringEncoding);
    ASSERT_TRUE(fromLE);
    EXPECT_EQ(fromLE->rootElement()->text(), QString::fromUtf8("\xc3\xa9\xe2\x82\xac"));

    auto fromLatin1 = GBXMLNodeDocument::createWithXMLData("<a>\xe9</a>", GBXMLNodeDocument::ISOLatin1StringEncoding);
    ASSERT_TRUE(fromLatin1);
    EXPECT_EQ(fromLatin1->rootElement()->text(), QString::fromUtf8("\xc3\xa9"));

    EXPECT_TRUE(GBXMLNodeDocument::createWithXMLData("<a>x</a>", GBXMLNodeDocument::ASCIIStringEncoding));
    // 0xE9 is beyond 7 bits, and in UTF-8 it opens a three-byte sequence that the following "<"
    // cannot continue. Under either encoding the data is refused, not patched with a replacement
    // character.
    EXPECT_FALSE(GBXMLNodeDocument::createWithXMLData("<a>\xe9</a>", GBXMLNodeDocument::ASCIIStringEncoding));
    EXPECT_FALSE(GBXMLNodeDocument::createWithXMLData("<a>\xe9</a>", GBXMLNodeDocument::UTF8StringEncoding));
    // An unknown encoding number is refused even though the data is plain ASCII.
    EXPECT_FALSE(GBXMLNodeDocument::createWithXMLData("<a>x</a>", 77));
}
