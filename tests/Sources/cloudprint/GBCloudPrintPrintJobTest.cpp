/*
 * Checks how a print job is written to XML, filled from a service answer, addressed by path and
 * compared with another job. Many tests start from printJobCreateBody(), a job with one document
 * and no link or status, and some then read printJobCreateAnswer() into that same object. The
 * answer differs from the body on purpose, so a value seen afterwards shows whether it was kept or
 * overwritten. Pointers taken before a read show whether an object was filled in place or
 * replaced. Paths, the job ID and the paths of sub-resources follow from links, so setting or
 * reading a link changes what later calls return.
 */
#include "GBCloudPrintPrintJob.h"
#include "GBCloudPrintJobReference.h"
#include "GBCloudPrintLink.h"

#include "CloudPrintTestSupport.h"

#include <gtest/gtest.h>

using namespace cloudprinttest;

namespace {

// Each call makes a new link with just its href set. A link takes its holder as parent, so giving
// every holder its own keeps the parent checks unambiguous.
std::shared_ptr<GBCloudPrintLink> printJobTestLink(const QString &href)
{
    auto link = std::make_shared<GBCloudPrintLink>();
    link->setHref(href);
    return link;
}

// The job the device sends to create a print job of one document.
std::shared_ptr<GBCloudPrintPrintJob> printJobCreateBody()
{
    // The job is left without a link and without a status. PathsOfTheTree needs the missing link
    // to see the fallback path, and the resolving test adds its own empty status before reading.
    auto job = std::make_shared<GBCloudPrintPrintJob>();
    auto description = std::make_shared<GBCloudPrintPrintJobDescription>();
    // The ampersand, the apostrophe and both angle brackets are here so that the byte comparison
    // also covers escaping.
    description->setName(QStringLiteral("Tom & Jerry's <list>"));
    job->setJobDescription(description);
    auto elements = std::make_shared<GBCloudPrintPrintJobProcessingElements>();
    // A flag set to false must still be written, unlike a flag that is not set. The answer says
    // true, so a read that overwrites it can be seen.
    elements->setStartImmediately(false);
    elements->setDeviceID(QStringLiteral("printer-42"));
    // Copies are held twice: this one is written as JobCopies, the one in the document settings as
    // Copies. The create answer contains neither, so both must survive a read.
    elements->setNumberOfCopies(2);
    job->setProcessingElements(elements);

    auto document = std::make_shared<GBCloudPrintPrintJobDocument>();
    auto documentDescription = std::make_shared<GBCloudPrintPrintJobDocumentDescription>();
    documentDescription->setName(QStringLiteral("photo.jpg"));
    documentDescription->setFormat(QStringLiteral("image/jpeg"));
    document->setDocumentDescription(documentDescription);
    // Nine settings follow, set in the order in which they are expected in the XML. Adding one
    // means changing both the expected bytes and the count of 9 in CreateBodyIsWrittenByteForByte.
    auto settings = std::make_shared<GBCloudPrintPrintJobDocumentProcessingElements>();
    settings->setOrientation(QStringLiteral("Portrait"));
    settings->setMediaSize(QStringLiteral("IsoA4_210x297mm"));
    settings->setNumberOfCopies(2);
    settings->setPrintQuality(QStringLiteral("Normal"));
    settings->setMediaType(QStringLiteral("Plain"));
    settings->setPlex(QStringLiteral("OneSided"));
    settings->setInputBin(QStringLiteral("Tray1"));
    settings->setMarginsType(QStringLiteral("Normal"));
    settings->setColor(QStringLiteral("Color"));
    document->setProcessingElements(settings);
    auto documents = std::make_shared<GBCloudPrintPrintJobDocuments>();
    // The list length matters later: an answer that also has one document fills this object, while
    // one with two or none replaces it.
    documents->setElements({ document });
    job->setDocuments(documents);
    return job;
}

// What the service answers to the create: links, actions and statuses.
QByteArray printJobCreateAnswer(const QByteArray &documentCount = "one")
{
    // The first document has a link, an upload address and a status but no processing elements, so
    // a test can see that the settings already held are left alone. The argument is a word: "two"
    // adds a document, "none" removes them, and any other text leaves this one.
    QByteArray documents = "<ns1:PrintJobDocument><ns1:Link><ns1:href>/jobs/printjobs/J7/documents/D1/</ns1:href>"
                           "</ns1:Link><ns1:PrintJobDocumentDescription><ns1:Name>photo.jpg</ns1:Name>"
                           "<ns1:DataSinkURI>https://upload.example/D1</ns1:DataSinkURI>"
                           "</ns1:PrintJobDocumentDescription>"
                           "<ns1:PrintJobDocumentStatus><ns1:DocumentState>Pending</ns1:DocumentState>"
                           "</ns1:PrintJobDocumentStatus></ns1:PrintJobDocument>";
    // The second document has just a name. It serves to make the list longer than the one the job
    // holds.
    if (documentCount == "two")
        documents += "<ns1:PrintJobDocument><ns1:PrintJobDocumentDescription><ns1:Name>second</ns1:Name>"
                     "</ns1:PrintJobDocumentDescription></ns1:PrintJobDocument>";
    // Clearing the text leaves an empty PrintJobDocuments element in the answer. The read
    // therefore meets a list that is present with no entries, which is not the same as an absent
    // list.
    if (documentCount == "none")
        documents.clear();
    // Version 1.05 differs from the 1.04 that the job writes, which lets readVersion() and
    // version() be told apart. The device ID, job name and start flag differ from the create body
    // for the same reason.
    return "<?xml version=\"1.0\"?><ns1:PrintJob xmlns:ns1=\"" + GBCloudPrint::NamespaceURI.toUtf8()
        + "\" ns1:version=\"1.05\"><ns1:Link><ns1:href>/jobs/printjobs/J7/</ns1:href></ns1:Link>"
          "<ns1:PrintJobDescription><ns1:Name>Renamed</ns1:Name>"
          "<ns1:JobOriginatingUserName>ann@example.com</ns1:JobOriginatingUserName></ns1:PrintJobDescription>"
          "<ns1:PrintJobProcessingElements><ns1:StartImmediately>true</ns1:StartImmediately>"
          "<ns1:DeviceId>other-printer</ns1:DeviceId><ns1:DeviceEmailId>p@print.example</ns1:DeviceEmailId>"
          "</ns1:PrintJobProcessingElements>"
          "<ns1:PrintJobDocuments>"
        + documents
        + "</ns1:PrintJobDocuments>"
          "<ns1:PrintJobStatus><ns1:JobState>Processing</ns1:JobState><ns1:ErrorCounts>0</ns1:ErrorCounts>"
          "</ns1:PrintJobStatus>"
          "<ns1:PrintURI>/jobs/printjobs/J7/print/</ns1:PrintURI>"
          "<ns1:CancelURI>/jobs/printjobs/J7/cancel/</ns1:CancelURI></ns1:PrintJob>";
}

} // namespace

// The order of elements and the places of the version attribute are part of the check: lists,
// documents and processing elements carry it, the two descriptions do not. Fields that are not
// set, such as the device email, the link and the status, leave no element behind.
TEST(GBCloudPrintPrintJobTest, CreateBodyIsWrittenByteForByte)
{
    const QByteArray expected = XMLDeclaration + rootStartTag("PrintJob")
        + "<ns1:PrintJobDescription><ns1:Name>Tom &amp; Jerry&apos;s &lt;list&gt;</ns1:Name>"
          "</ns1:PrintJobDescription>"
          "<ns1:PrintJobProcessingElements ns1:version=\"1.04\"><ns1:StartImmediately>false</ns1:StartImmediately>"
          "<ns1:DeviceId>printer-42</ns1:DeviceId><ns1:JobCopies>2</ns1:JobCopies>"
          "</ns1:PrintJobProcessingElements>"
          "<ns1:PrintJobDocuments ns1:version=\"1.04\"><ns1:PrintJobDocument ns1:version=\"1.04\">"
          "<ns1:PrintJobDocumentDescription><ns1:Name>photo.jpg</ns1:Name>"
          "<ns1:DocumentFormat>image/jpeg</ns1:DocumentFormat></ns1:PrintJobDocumentDescription>"
          "<ns1:PrintJobDocumentProcessingElements ns1:version=\"1.04\">"
          "<ns1:OrientationRequested>Portrait</ns1:OrientationRequested>"
          "<ns1:MediaSizeName>IsoA4_210x297mm</ns1:MediaSizeName><ns1:Copies>2</ns1:Copies>"
          "<ns1:PrintQuality>Normal</ns1:PrintQuality><ns1:MediaType>Plain</ns1:MediaType>"
          "<ns1:Plex>OneSided</ns1:Plex><ns1:InputBin>Tray1</ns1:InputBin>"
          "<ns1:MarginsType>Normal</ns1:MarginsType><ns1:Color>Color</ns1:Color>"
          "</ns1:PrintJobDocumentProcessingElements></ns1:PrintJobDocument></ns1:PrintJobDocuments>"
          "</ns1:PrintJob>";
    const QByteArray written = printJobCreateBody()->XMLData();
    // EXPECT rather than ASSERT lets the parser check below still run when the bytes differ, which
    // helps tell a changed layout from broken XML.
    EXPECT_TRUE(sameBytes(expected, written));

    // A real parser reads it back under the namespace.
    const QStringList answers = xmllintXPath(written,
        { "string(/ns1:PrintJob/@ns1:version)", "string(/ns1:PrintJob/ns1:PrintJobDescription/ns1:Name)",
            "string(//ns1:PrintJobProcessingElements/ns1:StartImmediately)",
            "string(//ns1:PrintJobProcessingElements/ns1:DeviceId)", "string(//ns1:JobCopies)",
            "count(//ns1:PrintJobDocumentProcessingElements/*)", "count(//ns1:PrintJobDocument)",
            "string(//ns1:PrintJobDocumentProcessingElements/ns1:Color)" });
    // The name comes back with its plain characters because the parser undoes the escaping. The
    // XPath string() of a missing node is empty, so a lost element or a wrong namespace shows up
    // as a differing entry in this list.
    EXPECT_EQ(answers, QStringList({ "1.04", "Tom & Jerry's <list>", "false", "printer-42", "2", "9", "1", "Color" }));
}

// Code that holds a sub-object across a read must see the new values through it. Comparing shared
// pointers compares addresses, so these checks fail if a read swaps in an equal copy.
TEST(GBCloudPrintPrintJobTest, ResolvingKeepsTheHeldObjectsAndFillsThem)
{
    auto job = printJobCreateBody();
    const auto description = job->jobDescription();
    const auto elements = job->processingElements();
    const auto documents = job->documents();
    const auto document = documents->elements().first();
    // The create body has no status, so an empty one is put in place first. The read must fill it,
    // whereas the print and cancel links do not exist beforehand and are made by the read.
    auto status = std::make_shared<GBCloudPrintPrintJobStatus>();
    job->setStatus(status);

    // ASSERT stops the test here, because the lines below dereference objects that exist only
    // after a successful read.
    ASSERT_TRUE(readInto(*job, printJobCreateAnswer()));

    EXPECT_EQ(job->jobDescription(), description);
    EXPECT_EQ(description->name(), "Renamed");
    EXPECT_EQ(description->jobOriginatingUserName(), "ann@example.com");
    EXPECT_EQ(job->processingElements(), elements);
    EXPECT_EQ(elements->startImmediately(), std::optional<bool>(true));
    // The answer says other-printer, so the value found here can only be the one set before the
    // read.
    EXPECT_EQ(elements->deviceID(), "printer-42") << "DeviceId is never read back";
    EXPECT_EQ(elements->deviceEmailID(), "p@print.example");
    EXPECT_EQ(elements->numberOfCopies(), std::optional<qint64>(2)) << "an absent element keeps the value";
    EXPECT_EQ(job->documents(), documents);
    // One document is held and one is answered, so the two are matched and the held one is filled.
    // That is why its colour setting, absent from the answer, is still there below.
    ASSERT_EQ(documents->elements().size(), 1);
    EXPECT_EQ(documents->elements().first(), document);
    EXPECT_EQ(document->link()->href(), "/jobs/printjobs/J7/documents/D1/");
    // DataSinkURI is plain text in the XML and becomes a link object. The answer gives no methods,
    // so PUT for upload and cancel and POST for print are set by the reading side.
    EXPECT_EQ(document->documentDescription()->upload()->URI(), "https://upload.example/D1");
    EXPECT_EQ(document->documentDescription()->upload()->method(), "PUT");
    EXPECT_EQ(document->processingElements()->color(), "Color");
    EXPECT_EQ(document->status()->state(), "Pending");
    EXPECT_EQ(job->status(), status);
    EXPECT_EQ(status->state(), "Processing");
    // A count of zero is a value that was read, not the unset state of the optional.
    EXPECT_EQ(status->numberOfErrors(), std::optional<qint64>(0));
    EXPECT_EQ(job->print()->URI(), "/jobs/printjobs/J7/print/");
    EXPECT_EQ(job->print()->method(), "POST");
    EXPECT_EQ(job->cancel()->method(), "PUT");
    // The version read is kept apart from the version used for writing, so an answer with a newer
    // version does not change what the job sends next.
    EXPECT_EQ(job->readVersion(), "1.05");
    EXPECT_EQ(job->version(), "1.04");
    EXPECT_EQ(job->jobID(), "J7");

    // Every sub-resource read hangs under its owner.
    EXPECT_EQ(job->print()->parent(), job.get());
    EXPECT_EQ(document->parent(), documents.get());
    // The search climbs more than one level, from the document through the list to the job, so it
    // depends on both parent links being set.
    EXPECT_EQ(document->ancestorOfClass<GBCloudPrintPrintJob>(), job.get());
    // The path is built from the document's own link plus "status/", not from the job's link.
    EXPECT_EQ(document->status()->entryPoint(), "/jobs/printjobs/J7/documents/D1/status/");
}

// The job starts with one document. With two or none in the answer the held document is not
// reused, even though the first of the two has the same XML as in the one-document answer.
TEST(GBCloudPrintPrintJobTest, ADocumentListOfAnotherLengthIsReplaced)
{
    struct Case
    {
        QByteArray answer;
        qsizetype count;
    };
    // Each case builds a fresh job, so the list starts at length one again and the result does not
    // depend on the case before.
    for (const Case &c : { Case { "two", 2 }, Case { "none", 0 } }) {
        auto job = printJobCreateBody();
        // This copy of the shared pointer keeps the old document alive after the list has dropped
        // it, so its parent can still be looked at.
        const auto before = job->documents()->elements().first();
        ASSERT_TRUE(readInto(*job, printJobCreateAnswer(c.answer)));
        const auto after = job->documents()->elements();
        ASSERT_EQ(after.size(), c.count) << c.answer.constData();
        // With "none" the list is empty, and first() must not be called on an empty list.
        if (c.count) {
            EXPECT_NE(after.first(), before);
        }
        // A document can outlive its place in the list when someone still holds it, so it must not
        // go on naming that list as its parent.
        EXPECT_EQ(before->parent(), nullptr) << "the replaced document is detached";
        for (const auto &document : after)
            EXPECT_EQ(document->parent(), job->documents().get());
    }
}

// Elements are matched by local name. One case binds the prefix to a foreign namespace, the other
// has neither prefix nor namespace, and both must read like the service's own form.
TEST(GBCloudPrintPrintJobTest, AnswersAreReadWhateverThePrefix)
{
    for (const QByteArray &open : { QByteArray("<a:PrintJob xmlns:a=\"urn:other\">"), QByteArray("<PrintJob>") }) {
        // The prefix follows from the root tag: "a:" for the first case and empty for the second.
        // The same concatenation then yields a:Link or Link, and closing tags always match.
        const QByteArray prefix = open.startsWith("<a:") ? "a:" : "";
        const QByteArray xml = open + "<" + prefix + "Link><" + prefix + "href>/jobs/printjobs/X/</" + prefix
            + "href></" + prefix + "Link><" + prefix + "PrintJobStatus><" + prefix + "JobState>Completed</" + prefix
            + "JobState></" + prefix + "PrintJobStatus></" + prefix + "PrintJob>";
        GBCloudPrintPrintJob job;
        ASSERT_TRUE(readInto(job, xml)) << xml.constData();
        EXPECT_EQ(job.jobID(), "X");
        EXPECT_TRUE(job.isCompleted()) << xml.constData();
    }
}

// The paths are checked twice, first without links and then with them. A job without a link falls
// back to the collection path and its children append to that, but a document has no such
// fallback.
TEST(GBCloudPrintPrintJobTest, PathsOfTheTree)
{
    auto job = printJobCreateBody();
    job->setStatus(std::make_shared<GBCloudPrintPrintJobStatus>());
    const auto document = job->documents()->elements().first();
    document->setStatus(std::make_shared<GBCloudPrintPrintJobDocumentStatus>());

    EXPECT_EQ(job->entryPoint(), "/jobs/printjobs/");
    EXPECT_EQ(job->status()->entryPoint(), "/jobs/printjobs/status/");
    EXPECT_EQ(job->processingElements()->entryPoint(), "/jobs/printjobs/processingelements/");
    EXPECT_EQ(job->documents()->entryPoint(), "/jobs/printjobs/documents/");
    // A null string means there is no path. The children pass the null on instead of returning a
    // bare "status/" that would point somewhere else.
    EXPECT_TRUE(document->entryPoint().isNull()) << "a document without description link has no path";
    EXPECT_TRUE(document->status()->entryPoint().isNull());
    EXPECT_TRUE(document->processingElements()->entryPoint().isNull());

    // Both hrefs lack the final slash, so the slash has to be added before the child segment:
    // ".../documents/D1" gives ".../documents/D1/processingelements/". An absolute href keeps its
    // host in the paths of the children.
    job->setLink(printJobTestLink(QStringLiteral("https://cloud.example/jobs/printjobs/J7")));
    document->setLink(printJobTestLink(QStringLiteral("/jobs/printjobs/J7/documents/D1")));
    EXPECT_EQ(job->status()->entryPoint(), "https://cloud.example/jobs/printjobs/J7/status/");
    EXPECT_EQ(job->documents()->entryPoint(), "https://cloud.example/jobs/printjobs/J7/documents/");
    // The document's link is relative and the job's is absolute. The result has no host, which
    // shows that the nearest link is used and not the job's.
    EXPECT_EQ(document->processingElements()->entryPoint(), "/jobs/printjobs/J7/documents/D1/processingelements/");
    // The description stores the document's link but is not addressed by it.
    EXPECT_TRUE(document->documentDescription()->entryPoint().isNull()) << "even with the link";
    EXPECT_TRUE(job->isEqualResource(*job));
}

TEST(GBCloudPrintPrintJobTest, JobIDIsTheLastPathSegment)
{
    // A final slash must not produce an empty last segment, so "J7/" and "J7" give the same ID.
    // The absolute form shows that the host plays no part.
    const struct
    {
        const char *href;
        const char *jobID;
    } cases[] = {
        { "/jobs/printjobs/J7/", "J7" },
        { "/jobs/printjobs/J7", "J7" },
        { "https://cloud.example/jobs/printjobs/abc-1/", "abc-1" },
    };
    for (const auto &c : cases) {
        GBCloudPrintPrintJob job;
        job.setLink(printJobTestLink(QString::fromUtf8(c.href)));
        EXPECT_EQ(job.jobID(), QString::fromUtf8(c.jobID)) << c.href;
    }
    // Without a link entryPoint() still returns the collection path. Taking the ID from there
    // would give "printjobs", so a job without a link must report null.
    EXPECT_TRUE(GBCloudPrintPrintJob().jobID().isNull());
}

// Completed here means that the job has ended, whether well or not. A missing status and a status
// without state both count as not completed, so callers need no check of their own first.
TEST(GBCloudPrintPrintJobTest, CompletedStates)
{
    GBCloudPrintPrintJob job;
    EXPECT_FALSE(job.isCompleted()) << "no status";
    job.setStatus(std::make_shared<GBCloudPrintPrintJobStatus>());
    EXPECT_FALSE(job.isCompleted()) << "no state";
    for (const char *state : { "Completed", "Cancelled", "Aborted", "CompletedWithError" }) {
        job.status()->setState(QString::fromUtf8(state));
        EXPECT_TRUE(job.isCompleted()) << state;
    }
    // "Error" does not end a job although "CompletedWithError" does. The lower-case "completed"
    // shows that states are compared with exact case.
    for (const char *state : { "Error", "Processing", "Pending", "completed" }) {
        job.status()->setState(QString::fromUtf8(state));
        EXPECT_FALSE(job.isCompleted()) << state;
    }
}

// The flag has three states: true, false and not set. Its text form is null when it is not set, so
// that state cannot be mistaken for "false".
TEST(GBCloudPrintPrintJobTest, StartImmediatelyTextForm)
{
    GBCloudPrintJobProcessingElements elements;
    EXPECT_TRUE(elements.startImmediatelyString().isNull());
    elements.setStartImmediatelyString(QStringLiteral("true"));
    EXPECT_EQ(elements.startImmediately(), std::optional<bool>(true));
    EXPECT_EQ(elements.startImmediatelyString(), "true");
    elements.setStartImmediatelyString(QStringLiteral("false"));
    EXPECT_EQ(elements.startImmediatelyString(), "false");
    // The flag holds false at this point, so finding it empty proves that unknown text clears it
    // and is not simply ignored. Upper case counts as unknown.
    elements.setStartImmediatelyString(QStringLiteral("TRUE"));
    EXPECT_FALSE(elements.startImmediately().has_value());

    // Read from an answer: other text clears the flag, a missing element keeps it.
    const QByteArray other = "<PrintJobProcessingElements><StartImmediately>yes</StartImmediately>"
                             "</PrintJobProcessingElements>";
    const QByteArray missing = "<PrintJobProcessingElements/>";
    // The flag is set again because the step before cleared it. The missing element is read first,
    // as the other text would leave nothing to keep.
    elements.setStartImmediately(true);
    ASSERT_TRUE(readInto(elements, missing));
    EXPECT_EQ(elements.startImmediately(), std::optional<bool>(true));
    ASSERT_TRUE(readInto(elements, other));
    EXPECT_FALSE(elements.startImmediately().has_value());
}

// A document has no link field of its own to keep in step: link() and setLink() work on its
// description.
TEST(GBCloudPrintPrintJobTest, DocumentLinkLivesInItsDescription)
{
    GBCloudPrintPrintJobDocument document;
    EXPECT_EQ(document.link(), nullptr);
    document.setLink(printJobTestLink(QStringLiteral("/jobs/printjobs/J7/documents/D1/")));
    // The document started without a description, so setting the link must have created one.
    ASSERT_NE(document.documentDescription(), nullptr);
    EXPECT_EQ(document.documentDescription()->link(), document.link());
    // The link's parent is the description, since that is where it is stored, and not the document
    // it was set on.
    EXPECT_EQ(document.link()->parent(), document.documentDescription().get());

    // Written once in the document and once in the description.
    auto job = printJobCreateBody();
    // The job itself has no link, so the count of 2 comes from this document alone: one link under
    // the document and one under its description.
    job->documents()->elements().first()->setLink(printJobTestLink(QStringLiteral("/d/1/")));
    const QStringList answers = xmllintXPath(job->XMLData(),
        { "string(//ns1:PrintJobDocument/ns1:Link/ns1:href)",
            "string(//ns1:PrintJobDocumentDescription/ns1:Link/ns1:href)", "count(//ns1:Link)" });
    EXPECT_EQ(answers, QStringList({ "/d/1/", "/d/1/", "2" }));

    // Reading puts the document-level link into the description, in place.
    const auto held = document.link();
    // The XML has the link at document level and no description element. The held link object
    // stays and its href changes, so anyone who kept the pointer sees "/moved/".
    ASSERT_TRUE(readInto(document, "<PrintJobDocument><Link><href>/moved/</href></Link></PrintJobDocument>"));
    EXPECT_EQ(document.link(), held);
    EXPECT_EQ(held->href(), "/moved/");
}

// Turns an entry of a job list into a full job without a request, copying name, user, state,
// creation time and link. A null reference gives a null job.
TEST(GBCloudPrintPrintJobTest, JobFromAReference)
{
    EXPECT_EQ(GBCloudPrintPrintJob::createWithReference(nullptr), nullptr);
    auto reference = std::make_shared<GBCloudPrintJobReference>();
    reference->setName(QStringLiteral("Holiday"));
    reference->setJobOriginatingUserName(QStringLiteral("ann"));
    reference->setState(QStringLiteral("Completed"));
    reference->setDateTimeAtCreation(QStringLiteral("2026-12-01T10:00:00Z"));
    reference->setLink(printJobTestLink(QStringLiteral("/jobs/printjobs/R1/")));
    EXPECT_TRUE(reference->entryPoint().isNull()) << "a reference is not addressed, not even by its link";

    // The reference had no path, but the job made from it gets one from the same link. From there
    // the usual rules hold: R1 is the ID and "status/" is appended for the status.
    const auto job = GBCloudPrintPrintJob::createWithReference(reference);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->jobDescription()->name(), "Holiday");
    EXPECT_EQ(job->jobDescription()->jobOriginatingUserName(), "ann");
    EXPECT_EQ(job->status()->state(), "Completed");
    EXPECT_EQ(job->status()->dateTimeAtCreation(), "2026-12-01T10:00:00Z");
    EXPECT_EQ(job->status()->parent(), job.get());
    EXPECT_EQ(job->entryPoint(), "/jobs/printjobs/R1/");
    EXPECT_EQ(job->jobID(), "R1");
    EXPECT_TRUE(job->isCompleted());
    EXPECT_EQ(job->status()->entryPoint(), "/jobs/printjobs/R1/status/");
}

// The two jobs are built separately and share no objects, so equality must go down through the
// sub-objects and compare their values.
TEST(GBCloudPrintPrintJobTest, EqualityComparesFields)
{
    auto left = printJobCreateBody();
    auto right = printJobCreateBody();
    EXPECT_TRUE(left->isEqual(*right));
    right->processingElements()->setDeviceEmailID(QStringLiteral("x@example.com"));
    EXPECT_FALSE(left->isEqual(*right));
    // Taking the email back makes the jobs alike again. Without this step the last comparison
    // would fail because of the email and say nothing about the link.
    right->processingElements()->setDeviceEmailID(QString());
    right->setLink(printJobTestLink(QStringLiteral("/jobs/printjobs/1/")));
    EXPECT_FALSE(left->isEqual(*right));

    // Both objects are empty, so their class is the one thing that can make them unequal.
    GBCloudPrintPrintJobDocumentDescription description;
    GBCloudPrintPrintJobDescription other;
    EXPECT_FALSE(description.isEqual(other)) << "different classes";
}
