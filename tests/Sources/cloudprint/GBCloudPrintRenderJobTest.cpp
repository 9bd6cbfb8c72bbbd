/*
 * Checks how the cloud print objects are written as XML, how they are read back from answers and
 * which service path each one gives. Objects are built in memory and written with XMLData(), and
 * the bytes are compared with a document spelled out by hand; xmllint then reads the same bytes as
 * a second opinion. For the other direction readInto() fills an object from a short answer and the
 * test asks for its values. Paths come from entryPoint(), which depends on the links, URIs and
 * parents an object has been given. No request is sent here.
 */
#include "GBCloudPrintRenderJob.h"
#include "GBCloudPrintLink.h"
#include "GBCloudPrintPrintJob.h"
#include "GBCloudPrintPrintJobs.h"
#include "GBCloudPrintPrintPreview.h"
#include "GBCloudPrintRenderJobs.h"

#include "CloudPrintTestSupport.h"

#include <gtest/gtest.h>

using namespace cloudprinttest;

// The parts are set in a different order from the one expected in the document: the render action
// goes in first, yet its RenderURI is expected second to last. The order therefore has to come
// from the classes and not from the order of the setter calls.
TEST(GBCloudPrintRenderJobTest, RenderJobIsWrittenInItsOrder)
{
    GBCloudPrintRenderJob job;
    auto render = std::make_shared<GBCloudPrintPOSTAction>();
    render->setURI(QStringLiteral("/jobs/renderjobs/R/render/"));
    job.setRender(render);
    auto description = std::make_shared<GBCloudPrintRenderJobDescription>();
    // The quotes have to leave as &quot; and the ampersand in the cancel address below as &amp;.
    // Both values are read back unescaped by xmllint further down.
    description->setName(QStringLiteral("Report \"Q4\""));
    job.setJobDescription(description);
    auto status = std::make_shared<GBCloudPrintRenderJobStatus>();
    status->setState(QStringLiteral("Pending"));
    job.setStatus(status);
    auto elements = std::make_shared<GBCloudPrintRenderJobProcessingElements>();
    elements->setStartImmediately(true);
    elements->setOutputDevice(QStringLiteral("printer-42"));
    job.setProcessingElements(elements);
    auto document = std::make_shared<GBCloudPrintRenderJobDocument>();
    auto documentDescription = std::make_shared<GBCloudPrintRenderJobDocumentDescription>();
    documentDescription->setFormat(QStringLiteral("application/msword"));
    document->setDocumentDescription(documentDescription);
    auto documentStatus = std::make_shared<GBCloudPrintRenderJobDocumentStatus>();
    documentStatus->setState(QStringLiteral("Pending"));
    document->setStatus(documentStatus);
    auto documentElements = std::make_shared<GBCloudPrintRenderJobDocumentProcessingElements>();
    // The property is called media size, but the element it is written to is MediaSizeName.
    documentElements->setMediaSize(QStringLiteral("NaLetter_8.5x11in"));
    document->setProcessingElements(documentElements);
    auto documents = std::make_shared<GBCloudPrintRenderJobDocuments>();
    documents->setElements({ document });
    job.setDocuments(documents);
    auto cancel = std::make_shared<GBCloudPrintPUTAction>();
    cancel->setURI(QStringLiteral("/c?a=1&b=2"));
    job.setCancel(cancel);

    // Processing elements, statuses, the document list and each document carry ns1:version, while
    // the two description elements and the action URIs do not. The comparison is by bytes, so a
    // changed attribute, a swapped element or added white space makes it fail.
    const QByteArray expected = XMLDeclaration + rootStartTag("RenderJob")
        + "<ns1:RenderJobDescription><ns1:Name>Report &quot;Q4&quot;</ns1:Name></ns1:RenderJobDescription>"
          "<ns1:RenderJobProcessingElements ns1:version=\"1.04\"><ns1:StartImmediately>true</ns1:StartImmediately>"
          "<ns1:OutputDevice>printer-42</ns1:OutputDevice></ns1:RenderJobProcessingElements>"
          "<ns1:RenderJobDocuments ns1:version=\"1.04\"><ns1:RenderJobDocument ns1:version=\"1.04\">"
          "<ns1:RenderJobDocumentProcessingElements ns1:version=\"1.04\">"
          "<ns1:MediaSizeName>NaLetter_8.5x11in</ns1:MediaSizeName></ns1:RenderJobDocumentProcessingElements>"
          "<ns1:RenderJobDocumentStatus ns1:version=\"1.04\"><ns1:DocumentState>Pending</ns1:DocumentState>"
          "</ns1:RenderJobDocumentStatus>"
          "<ns1:RenderJobDocumentDescription><ns1:DocumentFormat>application/msword</ns1:DocumentFormat>"
          "</ns1:RenderJobDocumentDescription></ns1:RenderJobDocument></ns1:RenderJobDocuments>"
          "<ns1:RenderJobStatus ns1:version=\"1.04\"><ns1:JobState>Pending</ns1:JobState></ns1:RenderJobStatus>"
          "<ns1:RenderURI>/jobs/renderjobs/R/render/</ns1:RenderURI>"
          "<ns1:CancelURI>/c?a=1&amp;b=2</ns1:CancelURI></ns1:RenderJob>";
    const QByteArray written = job.XMLData();
    EXPECT_TRUE(sameBytes(expected, written));
    // A real parser confirms what the byte comparison cannot: that the escaped text turns back
    // into the original values. The last two queries pin the order, since CancelURI must be the
    // last child of the root, and MediaSizeName is found only if the processing elements come
    // first in the document.
    const QStringList answers = xmllintXPath(written,
        { "string(/ns1:RenderJob/ns1:RenderJobDescription/ns1:Name)", "string(/ns1:RenderJob/ns1:CancelURI)",
            "name(/ns1:RenderJob/*[last()])", "string(//ns1:RenderJobDocument/*[1]/ns1:MediaSizeName)" });
    EXPECT_EQ(answers, QStringList({ "Report \"Q4\"", "/c?a=1&b=2", "ns1:CancelURI", "NaLetter_8.5x11in" }));
    // Without a link the job answers the path of the whole collection, and its status adds
    // "status/" to whatever its parent answers.
    EXPECT_EQ(job.entryPoint(), "/jobs/renderjobs/");
    EXPECT_EQ(job.status()->entryPoint(), "/jobs/renderjobs/status/");
}

TEST(GBCloudPrintRenderJobTest, ErrorCompletesARenderJobButNotAPrintJob)
{
    // These answers have neither a prefix nor a namespace, unlike the one in JobListPageIsRead,
    // and both forms must be read.
    const QByteArray renderAnswer
        = "<RenderJob><RenderJobStatus><JobState>Error</JobState></RenderJobStatus></RenderJob>";
    const QByteArray printAnswer = "<PrintJob><PrintJobStatus><JobState>Error</JobState></PrintJobStatus></PrintJob>";
    GBCloudPrintRenderJob render;
    GBCloudPrintPrintJob print;
    // A job that has no status yet counts as not completed.
    EXPECT_FALSE(render.isCompleted());
    ASSERT_TRUE(readInto(render, renderAnswer));
    ASSERT_TRUE(readInto(print, printAnswer));
    // The same state word means different things to the two classes. "Error" ends a render job,
    // but a print job in that state is still open, so the sets of final states cannot be shared.
    EXPECT_TRUE(render.isCompleted());
    EXPECT_FALSE(print.isCompleted());
    EXPECT_TRUE(GBCloudPrintRenderJob::completedStates().contains(QStringLiteral("CompletedWithError")));
}

TEST(GBCloudPrintRenderJobTest, PrintPreviewHasNoVersionAndNoURI)
{
    GBCloudPrintPrintPreview preview;
    preview.setURI(QStringLiteral("https://cloud.example/previews/P1"));
    auto elements = std::make_shared<GBCloudPrintPrintPreviewProcessingElements>();
    // The type is set before the edge width but is expected after it in the document.
    elements->setPreviewType(QStringLiteral("PDF"));
    elements->setPreviewImageShortEdgeWidth(QStringLiteral("Large"));
    elements->setURI(QStringLiteral("https://cloud.example/previews/P1/pe"));
    preview.setProcessingElements(elements);
    auto statusURI = std::make_shared<GBCloudPrintGETAction>();
    statusURI->setURI(QStringLiteral("https://cloud.example/previews/P1/status"));
    preview.setStatusURI(statusURI);

    // The URIs of the preview and of its processing elements are left out of the document, because
    // they only say where to send it. The status action is part of the content and does appear, as
    // PreviewStatusURI.
    const QByteArray expected = XMLDeclaration + rootStartTag("PrintPreview", false)
        + "<ns1:PreviewProcessingElements><ns1:PreviewImageShortEdgeWidth>Large</ns1:PreviewImageShortEdgeWidth>"
          "<ns1:Type>PDF</ns1:Type></ns1:PreviewProcessingElements>"
          "<ns1:PreviewStatusURI>https://cloud.example/previews/P1/status</ns1:PreviewStatusURI></ns1:PrintPreview>";
    const QByteArray written = preview.XMLData();
    EXPECT_TRUE(sameBytes(expected, written));
    // XPath does not count namespace declarations as attributes, so a count of 0 means that no
    // element carries a version.
    EXPECT_EQ(xmllintXPath(written, { "count(//@*)", "string(//ns1:Type)" }), QStringList({ "0", "PDF" }));
    EXPECT_EQ(preview.entryPoint(), "https://cloud.example/previews/P1");
    EXPECT_EQ(elements->entryPoint(), "https://cloud.example/previews/P1/pe");

    // Reading a status answer makes the status and keeps it on later answers.
    ASSERT_TRUE(readInto(preview,
        "<PrintPreview><PreviewStatus><PreviewState>Processing</PreviewState></PreviewStatus></PrintPreview>"));
    // The pointer is kept so that the second answer can be shown to fill the same status object.
    // Code holding a status would otherwise go on looking at an outdated one.
    const auto status = preview.status();
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(readInto(preview,
        "<PrintPreview><PreviewStatus><PreviewState>Completed</PreviewState><NoOfPages>3</NoOfPages>"
        "</PreviewStatus></PrintPreview>"));
    EXPECT_EQ(preview.status(), status);
    EXPECT_EQ(status->state(), "Completed");
    // The page count of a preview is text, whereas numberOfPages() of a job list is an optional
    // number.
    EXPECT_EQ(status->numberOfPages(), "3");
}

TEST(GBCloudPrintRenderJobTest, JobListPaths)
{
    const struct
    {
        // A value that is not set drops its parameter from the query altogether, and with neither
        // set there is no "?" either. When both are there, Page comes first.
        std::optional<qint64> page;
        std::optional<qint64> results;
        const char *path;
    } cases[] = {
        { 2, 10, "/jobs/printjobs/?Page=2&ResultsPerPage=10" },
        { std::nullopt, 10, "/jobs/printjobs/?ResultsPerPage=10" },
        { 3, std::nullopt, "/jobs/printjobs/?Page=3" },
        { std::nullopt, std::nullopt, "/jobs/printjobs/" },
    };
    for (const auto &c : cases) {
        GBCloudPrintPrintJobs list;
        list.setPageNumber(c.page);
        list.setResultsPerPage(c.results);
        auto link = std::make_shared<GBCloudPrintLink>();
        // The link is set on purpose to a different address, to show that a list builds its path
        // from the page values alone.
        link->setHref(QStringLiteral("/elsewhere/"));
        list.setLink(link);
        EXPECT_EQ(list.entryPoint(), QString::fromUtf8(c.path)) << "the link plays no part";
    }
    EXPECT_EQ(GBCloudPrintRenderJobs().entryPoint(), "/jobs/renderjobs/");
}

TEST(GBCloudPrintRenderJobTest, JobListPageIsRead)
{
    GBCloudPrintPrintJobs list;
    // The job references stand directly under the root, next to the page numbers, with no element
    // around them. The second one has no link and no state, which must not keep it from being
    // read.
    ASSERT_TRUE(readInto(list,
        "<ns1:PrintJobs xmlns:ns1=\"urn:x\"><ns1:PageNumber>1</ns1:PageNumber>"
        "<ns1:NumberOfPages>4</ns1:NumberOfPages><ns1:ResultsPerPage>x</ns1:ResultsPerPage>"
        "<ns1:JobReference><ns1:Link><ns1:href>/jobs/printjobs/A/</ns1:href></ns1:Link><ns1:Name>A</ns1:Name>"
        "<ns1:JobState>Completed</ns1:JobState></ns1:JobReference>"
        "<ns1:JobReference><ns1:Name>B</ns1:Name><ns1:DateTimeAtCreation>2026-12-01T10:00:00Z"
        "</ns1:DateTimeAtCreation></ns1:JobReference></ns1:PrintJobs>"));
    EXPECT_EQ(list.pageNumber(), std::optional<qint64>(1));
    EXPECT_EQ(list.numberOfPages(), std::optional<qint64>(4));
    // "x" leaves the value unset and does not turn it into 0, and the answer as a whole still
    // counts as read.
    EXPECT_FALSE(list.resultsPerPage().has_value()) << "text that is no number is not read";
    const auto references = list.jobReferences();
    ASSERT_EQ(references.size(), 2);
    EXPECT_EQ(references.at(0)->name(), "A");
    EXPECT_EQ(references.at(0)->link()->href(), "/jobs/printjobs/A/");
    EXPECT_EQ(references.at(1)->dateTimeAtCreation(), "2026-12-01T10:00:00Z");
    // The parent is a plain pointer to the list, so a reference must not be asked for it once the
    // list is gone.
    EXPECT_EQ(references.at(1)->parent(), &list);
    EXPECT_EQ(GBCloudPrintPrintJob::createWithReference(references.at(0))->jobID(), "A");
}

TEST(GBCloudPrintRenderJobTest, StatusesWithoutAStateMessageAreEqual)
{
    GBCloudPrintPrintJobStatus left;
    GBCloudPrintPrintJobStatus right;
    for (auto *status : { &left, &right }) {
        status->setState(QStringLiteral("Processing"));
        status->setNumberOfDocuments(1);
    }
    // A message missing on both sides counts as equal. Once one side has a message, the statuses
    // differ, although state and number of documents still match.
    EXPECT_TRUE(left.isEqual(right));
    right.setStateMessage(QStringLiteral("Printing"));
    EXPECT_FALSE(left.isEqual(right));
    EXPECT_FALSE(left.isEqual(GBCloudPrintRenderJobStatus()));
}

TEST(GBCloudPrintRenderJobTest, PathsOfTheTree)
{
    GBCloudPrintRenderJob job;
    auto link = std::make_shared<GBCloudPrintLink>();
    link->setHref(QStringLiteral("/jobs/renderjobs/R1/"));
    job.setLink(link);
    auto description = std::make_shared<GBCloudPrintRenderJobDescription>();
    description->setLink(std::make_shared<GBCloudPrintLink>());
    description->link()->setHref(QStringLiteral("/jobs/renderjobs/R1/description/"));
    job.setJobDescription(description);
    auto documents = std::make_shared<GBCloudPrintRenderJobDocuments>();
    auto document = std::make_shared<GBCloudPrintRenderJobDocument>();
    document->setStatus(std::make_shared<GBCloudPrintRenderJobDocumentStatus>());
    documents->setElements({ document });
    job.setDocuments(documents);

    // The job description has no path of its own, even with a link set. The check is for a null
    // string, which in Qt is distinct from an empty one.
    EXPECT_TRUE(description->entryPoint().isNull()) << "not even from its link";
    // The list has no link, so its path is the job's link with "documents/" added.
    EXPECT_EQ(documents->entryPoint(), "/jobs/renderjobs/R1/documents/");
    EXPECT_TRUE(document->entryPoint().isNull()) << "no link yet";
    // The status builds on its document's path. While that is null it must stay null too, and not
    // become a bare "status/".
    EXPECT_TRUE(document->status()->entryPoint().isNull());

    auto documentLink = std::make_shared<GBCloudPrintLink>();
    documentLink->setHref(QStringLiteral("/jobs/renderjobs/R1/documents/D1/"));
    document->setLink(documentLink);
    // No description was ever set on this document, yet one must be there now, and the link given
    // just before must still be in place afterwards.
    ASSERT_NE(document->documentDescription(), nullptr);
    EXPECT_EQ(document->link(), documentLink);
    EXPECT_EQ(document->entryPoint(), "/jobs/renderjobs/R1/documents/D1/");
    // The description shares the document's path unchanged, while the status appends its own
    // segment to it.
    EXPECT_EQ(document->documentDescription()->entryPoint(), "/jobs/renderjobs/R1/documents/D1/");
    EXPECT_EQ(document->status()->entryPoint(), "/jobs/renderjobs/R1/documents/D1/status/");
}
