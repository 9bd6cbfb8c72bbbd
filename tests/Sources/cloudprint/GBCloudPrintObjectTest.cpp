#include "GBCloudPrintAction.h"
#include "GBCloudPrintError.h"
#include "GBCloudPrintJobReference.h"
#include "GBCloudPrintLink.h"
#include "GBCloudPrintPrintJob.h"
#include "GBCloudPrintPrinterSupportedProcessingElements.h"
#include "GBCloudPrintRenderJob.h"

#include "CloudPrintTestSupport.h"
#include "CloudServiceStandIn.h"

#include <gtest/gtest.h>

#include <limits>

using namespace cloudprinttest;

namespace {

std::shared_ptr<GBCloudPrintLink> objectTestLink(const QString &href)
{
    // A link has a single parent, so each owner in the tests gets a link of its own.
    auto link = std::make_shared<GBCloudPrintLink>();
    link->setHref(href);
    return link;
}

} // namespace

TEST(GBCloudPrintObjectTest, MediaTypesAndNames)
{
    EXPECT_EQ(GBCloudPrintPrintJob().resourceMediaType(), "application/com.nq.orvio.common.PrintJob+xml");
    EXPECT_EQ(GBCloudPrintError().resourceMediaType(), "application/com.nq.orvio.common.Error+xml");
    // A part without a media type of its own answers a null string.
    EXPECT_TRUE(GBCloudPrintPrintJobDescription().resourceMediaType().isNull());
    EXPECT_EQ(GBCloudPrintErrors().resourceName(), "Errors");
    EXPECT_EQ(GBCloudPrintErrors().elementType(), 1);
    EXPECT_EQ(GBCloudPrintCompositeObject().elementName(), "element");
    EXPECT_EQ(GBCloudPrintCompositeObject().elementType(), 0);
    EXPECT_EQ(GBCloudPrintObject().involvedNamespaces().value("ns1"), GBCloudPrint::NamespaceURI);
    EXPECT_TRUE(GBCloudPrint::NamespaceURI.startsWith("http://"));
    EXPECT_TRUE(GBCloudPrint::NamespaceURI.endsWith("/schemas/imaging/con/cloud/onramp/2009/12/20"));
}

TEST(GBCloudPrintObjectTest, ALinkWinsOverTheClassPath)
{
    GBCloudPrintPrintJob job;
    job.setLink(objectTestLink(QStringLiteral("/jobs/printjobs/9/")));
    // The href takes the place of the class's own path, "/jobs/printjobs/", which shows again in
    // the last check of this test.
    EXPECT_EQ(job.entryPoint(), "/jobs/printjobs/9/");
    EXPECT_EQ(job.link()->parent(), &job);
    // The two jobs are separate objects, one made from a reference; the same path makes them the
    // same resource.
    EXPECT_TRUE(job.isEqualResource(*GBCloudPrintPrintJob::createWithReference([] {
        auto reference = std::make_shared<GBCloudPrintJobReference>();
        reference->setLink(objectTestLink(QStringLiteral("/jobs/printjobs/9/")));
        return reference;
    }())));

    // A link without href leaves the class path.
    job.setLink(std::make_shared<GBCloudPrintLink>());
    EXPECT_EQ(job.entryPoint(), "/jobs/printjobs/");
}

TEST(GBCloudPrintObjectTest, APathComponentNeedsAParentWithAPath)
{
    // A status has no path of its own to fall back on, so without a parent the answer is null.
    GBCloudPrintPrintJobStatus orphan;
    EXPECT_TRUE(orphan.entryPoint().isNull());

    // This time there is a parent, but the document has none itself, so the chain breaks one step
    // higher up.
    GBCloudPrintPrintJobDocument document;
    auto status = std::make_shared<GBCloudPrintPrintJobDocumentStatus>();
    document.setStatus(status);
    EXPECT_TRUE(status->entryPoint().isNull()) << "the parent has no path";
}

TEST(GBCloudPrintObjectTest, ReplacedAndReleasedChildrenAreDetached)
{
    // The children are made outside the inner scope and outlive the job, so that their parent
    // pointers can still be read after it is gone.
    auto first = std::make_shared<GBCloudPrintPrintJobStatus>();
    auto second = std::make_shared<GBCloudPrintPrintJobStatus>();
    auto link = objectTestLink(QStringLiteral("/a/"));
    {
        GBCloudPrintPrintJob job;
        job.setStatus(first);
        job.setLink(link);
        EXPECT_EQ(first->parent(), &job);
        job.setStatus(second);
        // The replaced child has to be detached at once. It is still held here, and a pointer left
        // in it would outlive the job it points to.
        EXPECT_EQ(first->parent(), nullptr);
        EXPECT_EQ(second->parent(), &job);
        EXPECT_EQ(second->ancestorOfClass<GBCloudPrintPrintJob>(), &job);
        // The search up the parents gives null when it meets no object of the class asked for.
        EXPECT_EQ(second->ancestorOfClass<GBCloudPrintRenderJob>(), nullptr);
    }
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_EQ(link->parent(), nullptr);

    // A child another owner took over keeps its new parent when the first owner lets go.
    auto shared = std::make_shared<GBCloudPrintPrintJobStatus>();
    GBCloudPrintPrintJob keeper;
    {
        GBCloudPrintPrintJob leaver;
        leaver.setStatus(shared);
        // Both jobs now hold the same status, and the second setter has made itself the parent.
        // When the first job is destroyed it may clear the pointer just if it still points to that
        // job; clearing it regardless would orphan a child of the other.
        keeper.setStatus(shared);
    }
    EXPECT_EQ(shared->parent(), &keeper);
}

TEST(GBCloudPrintObjectTest, WritingRules)
{
    // A link carries its own version; the version written ignores the one read; a boolean number
    // is "true"/"false"; an ampersand is escaped.
    GBCloudPrintPrintJob job;
    job.setReadVersion(QStringLiteral("0.9"));
    job.setLink(objectTestLink(QStringLiteral("/jobs/printjobs/1/?a=1&b=2")));
    auto elements = std::make_shared<GBCloudPrintPrintJobProcessingElements>();
    elements->setStartImmediately(true);
    job.setProcessingElements(elements);
    // The whole output is compared byte by byte, so the order counts as well: first the link, then
    // the processing elements. The version read, 0.9, does not turn up anywhere; 1.04 is written
    // instead.
    const QByteArray expected = XMLDeclaration + rootStartTag("PrintJob")
        + "<ns1:Link ns1:version=\"1.04\"><ns1:href>/jobs/printjobs/1/?a=1&amp;b=2</ns1:href></ns1:Link>"
          "<ns1:PrintJobProcessingElements ns1:version=\"1.04\"><ns1:StartImmediately>true</ns1:StartImmediately>"
          "</ns1:PrintJobProcessingElements></ns1:PrintJob>";
    EXPECT_TRUE(sameBytes(expected, job.XMLData()));
}

TEST(GBCloudPrintObjectTest, ASubResourceNotAdoptedDeclaresTheNamespaceAgain)
{
    // The list keeps its items through the setter; an item pushed in otherwise has no parent.
    GBCloudPrintPrintJobDocuments documents;
    auto document = std::make_shared<GBCloudPrintPrintJobDocument>();
    documents.setElements({ document });
    // The setter has made the list the parent. Taking that away again gives the state of an item
    // that came into the list by another way.
    document->setParent(nullptr);
    const QByteArray written = documents.XMLData();
    const QByteArray expected = XMLDeclaration + rootStartTag("PrintJobDocuments") + rootStartTag("PrintJobDocument")
        + "</ns1:PrintJobDocument></ns1:PrintJobDocuments>";
    EXPECT_TRUE(sameBytes(expected, written));
    // The second declaration names the same namespace, so the item is still found as a child under
    // the "ns1" prefix.
    EXPECT_EQ(xmllintXPath(written, { "count(/ns1:PrintJobDocuments/ns1:PrintJobDocument)" }), QStringList({ "1" }));
}

TEST(GBCloudPrintObjectTest, ListsAndStringListsAreRead)
{
    GBCloudPrintPrinterMediaSizesSupported sizes;
    // This entry has to disappear with the first read, which replaces the names and does not add
    // to them; an element without names then empties the list.
    sizes.setStringElements({ QStringLiteral("old") });
    ASSERT_TRUE(readInto(sizes,
        "<MediaSizeNamesSupported Default=\"A4\"><Name>A4</Name><Name>A5</Name>"
        "</MediaSizeNamesSupported>"));
    EXPECT_EQ(sizes.stringElements(), QStringList({ "A4", "A5" }));
    EXPECT_EQ(sizes.defaultMediaSize(), "A4");
    ASSERT_TRUE(readInto(sizes, "<MediaSizeNamesSupported/>"));
    EXPECT_TRUE(sizes.stringElements().isEmpty());

    GBCloudPrintErrors errors;
    ASSERT_TRUE(readInto(errors,
        "<Errors><Error><Code>401</Code><Severity>Fatal</Severity><Text>a &lt; b</Text>"
        "</Error><Error><Code>2.5</Code></Error></Errors>"));
    // The copy shares the error objects with the list. Further down it shows whether another read
    // has changed these same objects or made new ones.
    const auto list = errors.elements();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0)->code(), std::optional<qint64>(401));
    EXPECT_EQ(list.at(0)->severity(), "Fatal");
    EXPECT_EQ(list.at(0)->text(), "a < b");
    // "2.5" is not a whole number, and no code was set before, so the field stays without a value.
    EXPECT_FALSE(list.at(1)->code().has_value());
    ASSERT_TRUE(readInto(errors, "<Errors><Error><Code>3</Code></Error><Error/></Errors>"));
    EXPECT_EQ(errors.elements(), list) << "as many items: updated in place";
    EXPECT_EQ(list.at(0)->code(), std::optional<qint64>(3));
    ASSERT_TRUE(readInto(errors, "<Errors/>"));
    EXPECT_TRUE(errors.elements().isEmpty());
    // The error lives on through the copy, so it must no longer point to the list that dropped it.
    EXPECT_EQ(list.at(0)->parent(), nullptr);
}

TEST(GBCloudPrintObjectTest, ActionsAreTheirText)
{
    GBCloudPrintPOSTAction action;
    ASSERT_TRUE(readInto(action, "<PrintURI a=\"b\">/x/<i>y</i></PrintURI>"));
    // The URI is the text of the whole element, nested elements included and attributes left out:
    // "/x/" and "y" give "/x/y".
    EXPECT_EQ(action.URI(), "/x/y");
    ASSERT_TRUE(readInto(action, "<PrintURI/>"));
    EXPECT_TRUE(action.URI().isEmpty());
    // An empty element still counts as read: it replaces the old URI with a string that is empty
    // but not null.
    EXPECT_FALSE(action.URI().isNull());
    EXPECT_TRUE(GBCloudPrintAction().method().isNull());
    EXPECT_EQ(GBCloudPrintGETAction().method(), "GET");

    GBCloudPrintPUTAction left;
    GBCloudPrintPUTAction right;
    left.setURI(QStringLiteral("/c/"));
    EXPECT_FALSE(left.isEqual(right));
    right.setURI(QStringLiteral("/c/"));
    EXPECT_TRUE(left.isEqual(right));
    EXPECT_FALSE(left.isEqual(GBCloudPrintPOSTAction()));
}

TEST(GBCloudPrintObjectTest, CreatedFromACoder)
{
    // Without a coder there is no object; the answer is null and not an empty link.
    EXPECT_EQ(GBCloudPrintObject::createFromXMLCoder<GBCloudPrintLink>(nullptr), nullptr);
    auto coder = coderOf("<Link><href>/l/</href></Link>");
    ASSERT_NE(coder, nullptr);
    const auto link = coder->deserializeRootObjectOfClass<GBCloudPrintLink>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->href(), "/l/");
}

TEST(GBCloudPrintObjectTest, NumbersOutsideTheIntegerRangeKeepTheField)
{
    // Each text is read into a field that holds 7, so an expected 7 means that the text was
    // refused and the old value kept. "3.0" is taken because its value is whole.
    // 9223372036854775807 is the largest number that fits, and one more is refused instead of
    // wrapping round. "1e3" is refused for its form, although 1000 would fit.
    const struct
    {
        const char *text;
        std::optional<qint64> code;
    } cases[] = {
        { "-5", -5 },
        { "3.0", 3 },
        { "9223372036854775807", std::numeric_limits<qint64>::max() },
        { "9223372036854775808", 7 },
        { "99999999999999999999999999", 7 },
        { "-99999999999999999999999999.5", 7 },
        { "1e3", 7 },
    };
    for (const auto &c : cases) {
        GBCloudPrintError error;
        error.setCode(7);
        ASSERT_TRUE(readInto(error, "<Error><Code>" + QByteArray(c.text) + "</Code></Error>")) << c.text;
        EXPECT_EQ(error.code(), c.code) << c.text;
    }
}

TEST(GBCloudPrintObjectTest, EqualityTakesTheLinkOnlyWhereTheClassSaysSo)
{
    // Statuses and job descriptions compare their fields only.
    GBCloudPrintPrintJobStatus leftStatus;
    GBCloudPrintPrintJobStatus rightStatus;
    leftStatus.setLink(objectTestLink(QStringLiteral("/jobs/printjobs/1/status/")));
    rightStatus.setLink(objectTestLink(QStringLiteral("/jobs/printjobs/2/status/")));
    // The links name two different jobs, and the statuses are equal all the same, as nothing else
    // is set in them.
    EXPECT_TRUE(leftStatus.isEqual(rightStatus));
    GBCloudPrintPrintJobDescription leftDescription;
    GBCloudPrintPrintJobDescription rightDescription;
    leftDescription.setLink(objectTestLink(QStringLiteral("/a/")));
    EXPECT_TRUE(leftDescription.isEqual(rightDescription));

    // Jobs and document descriptions (and so documents) also compare their links.
    GBCloudPrintPrintJobDocument leftDocument;
    GBCloudPrintPrintJobDocument rightDocument;
    leftDocument.setLink(objectTestLink(QStringLiteral("/jobs/printjobs/1/documents/1/")));
    rightDocument.setLink(objectTestLink(QStringLiteral("/jobs/printjobs/1/documents/2/")));
    // The links were set on the documents, yet the descriptions they answer differ too, and
    // through them the documents.
    EXPECT_FALSE(leftDocument.documentDescription()->isEqual(*rightDocument.documentDescription()));
    EXPECT_FALSE(leftDocument.isEqual(rightDocument));
    // Changing the href inside the link is enough, because the comparison reads the link anew each
    // time.
    rightDocument.link()->setHref(QStringLiteral("/jobs/printjobs/1/documents/1/"));
    EXPECT_TRUE(leftDocument.isEqual(rightDocument));
}

TEST(GBCloudPrintObjectTest, ResourcesWithoutAPathAreNotTheSameResource)
{
    GBCloudPrintPrintJobStatus left;
    GBCloudPrintPrintJobStatus right;
    EXPECT_FALSE(left.isEqualResource(right));
    // A missing path matches nothing, not even the object's own. Otherwise any two objects without
    // a path would pass for the same resource.
    EXPECT_FALSE(left.isEqualResource(left));
    GBCloudPrintRenderJob render;
    // A render job gets a path from its class, so two new ones already agree.
    EXPECT_TRUE(render.isEqualResource(GBCloudPrintRenderJob()));
}

// The service's stand-in takes a body only in the form the client must write: a document whose
// root is the resource's element with the "ns1" prefix declared for the service's namespace.
TEST(GBCloudPrintObjectTest, TheServiceRefusesBodiesOfAnotherForm)
{
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const QByteArray ns = GBCloudPrint::NamespaceURI.toUtf8();
    // The first body is the one to be taken; the others each break the form somewhere. Being valid
    // XML is not enough: to a parser the body with the default namespace holds the same kind of
    // elements in the same namespace, and it is refused for lacking the prefix.
    const struct
    {
        const char *what;
        QByteArray body;
        bool taken;
    } cases[] = {
        { "as written",
            declaration + "<ns1:PrintPreview xmlns:ns1=\"" + ns
                + "\"><ns1:PreviewProcessingElements>"
                  "<ns1:Type>PDF</ns1:Type></ns1:PreviewProcessingElements></ns1:PrintPreview>",
            true },
        { "no prefix, no declaration",
            declaration
                + "<PrintPreview><PreviewProcessingElements><Type>PDF</Type>"
                  "</PreviewProcessingElements></PrintPreview>",
            false },
        { "default namespace", declaration + "<PrintPreview xmlns=\"" + ns + "\"><Type>PDF</Type></PrintPreview>",
            false },
        { "another namespace", declaration + "<ns1:PrintPreview xmlns:ns1=\"http://other.example/\"/>", false },
        { "another root", declaration + "<ns1:PrintJob xmlns:ns1=\"" + ns + "\"/>", false },
        { "an unprefixed child",
            declaration + "<ns1:PrintPreview xmlns:ns1=\"" + ns + "\"><Type>PDF</Type></ns1:PrintPreview>", false },
        { "no declaration line", "<ns1:PrintPreview xmlns:ns1=\"" + ns + "\"/>", false },
        { "not XML", declaration + "<ns1:PrintPreview xmlns:ns1=\"" + ns + "\">", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The refusal is a text giving the reason, and an empty one means that the body is taken.
        // It is printed with a failure, so that a wrong refusal explains itself.
        EXPECT_EQ(testsupport::CloudServiceStandIn::xmlBodyRefusal(c.body, "PrintPreview").isEmpty(), c.taken)
            << testsupport::CloudServiceStandIn::xmlBodyRefusal(c.body, "PrintPreview").toStdString();
    }
}
