/*
 * Checks how job answers in XML become OVJob objects and how these merge with what is already
 * held. A test may seed the parser through setJob before parseAnswer runs; an answer's job with
 * the same ID then updates that very object, and any other becomes a new entry in jobs(). Files in
 * an answer are matched to the held records, which supply what the answer leaves out. The progress
 * rule of OVFileInfo and the file lookups of OVJob, which the merging results depend on, have
 * tests of their own.
 */
#include "JobXmlParser.h"
#include "SdkParsingTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Wraps job elements in a complete answer with status code 0, so that each test spells out only
// the part it is about.
QByteArray jobAnswer(const QByteArray &jobs)
{
    return "<response><header><status><code>0</code></status></header><body><jobs>" + jobs
        + "</jobs></body></response>";
}

// Builds a file record as a job would hold it before the next answer arrives. The ID is a plain
// number here, so a file without one needs its ID cleared afterwards.
OVFileInfoPtr knownJobFile(double id, const QString &name, const QString &status, double progress, const QString &size)
{
    auto file = std::make_shared<OVFileInfo>();
    file->setFileId(id);
    file->setName(name);
    file->setStatus(status);
    file->setProgress(progress);
    file->setFileSize(size);
    return file;
}

} // namespace

TEST(JobXmlParser, ReadsTheJobsFixture)
{
    JobXmlParser parser;
    ASSERT_TRUE(sdktest::parseAnswer(sdktest::fixture("jobs.xml"), { &parser }));
    ASSERT_EQ(parser.jobs().size(), 2);
    // The reference points at a job owned through the parser's list, so the parser has to outlive
    // it.
    const OVJob &job = *parser.jobs().first();
    EXPECT_EQ(job.jobId(), QStringLiteral("job-1"));
    EXPECT_EQ(job.directoryId(), QStringLiteral("dir-1"));
    // Times are compared as milliseconds since the epoch. The client time further down is exactly
    // one second earlier, and the release code expires 86400000 ms, or one day, later.
    EXPECT_EQ(job.timestamp().toMSecsSinceEpoch(), 1765700000000);
    EXPECT_EQ(job.serviceId(), QStringLiteral("svc-1"));
    EXPECT_EQ(job.sourceApplication(), QStringLiteral("Orvio"));
    EXPECT_EQ(job.sourceDevice(), QStringLiteral("Phone"));
    EXPECT_EQ(job.sourceLabel(), QStringLiteral("Holiday photos"));
    EXPECT_EQ(job.sourceDescription(), QStringLiteral("Two files"));
    EXPECT_EQ(job.sourceClientTime().toMSecsSinceEpoch(), 1765699999000);
    EXPECT_EQ(job.statusCode(), OVJob::Processing);
    EXPECT_EQ(job.statusExtendedCode(), 17.0);
    EXPECT_EQ(job.statusMessage(), QStringLiteral("Processing"));
    EXPECT_EQ(job.statusDetailedMessage(), QStringLiteral("Your job is being processed."));
    // The link's address stands as it came, its text is decoded.
    EXPECT_EQ(job.statusLinkUrl(), QStringLiteral("https%3A%2F%2Fexample.org%2Fstatus"));
    EXPECT_EQ(job.statusLinkText(), QStringLiteral("See \"status\""));
    EXPECT_EQ(job.sessionId(), QStringLiteral("session-9"));
    EXPECT_EQ(job.sessionPlacement(), 2);
    EXPECT_EQ(job.sessionMarker(), QStringLiteral("m-1"));
    EXPECT_EQ(job.releaseTypeId(), OVJob::ReleaseTypeReleaseCode);
    EXPECT_EQ(job.releaseTypeIcon(), QStringLiteral("code/png"));
    EXPECT_EQ(job.releaseTypeLabel(), QStringLiteral("Code"));
    EXPECT_EQ(job.releaseTypeText(), QStringLiteral("Release code"));
    EXPECT_EQ(job.releaseTerminalId(), 4);
    EXPECT_EQ(job.releaseTerminalIcon(), QStringLiteral("term/png"));
    EXPECT_EQ(job.releaseTerminalText(), QStringLiteral("Terminal"));
    EXPECT_EQ(job.releasePaymentId(), 2);
    EXPECT_EQ(job.releasePaymentIcon(), QStringLiteral("pay/png"));
    EXPECT_EQ(job.releasePaymentText(), QStringLiteral("Card"));
    EXPECT_EQ(job.releaseCode(), QStringLiteral("4711"));
    EXPECT_EQ(job.releaseCodeExpiration().toMSecsSinceEpoch(), 1765786400000);
    EXPECT_EQ(job.releaseCodeLabel(), QStringLiteral("Release code"));
    EXPECT_EQ(job.releaseUser(), QStringLiteral("jdoe"));
    // The 500 at the end shows that fractions of a second survive the reading.
    EXPECT_EQ(job.releaseUserExpiration().toMSecsSinceEpoch(), 1765786400500);
    EXPECT_EQ(job.releaseUserLabel(), QStringLiteral("User"));
    EXPECT_EQ(job.historySessionReleaseDate().toMSecsSinceEpoch(), 1765700500000);
    // The service is held by pointer and may be absent, so the test stops here before following a
    // null one.
    ASSERT_TRUE(job.historySessionServiceInfo());
    EXPECT_EQ(job.historySessionServiceInfo()->serviceId(), QStringLiteral("svc-1"));
    EXPECT_EQ(job.historySessionServiceInfo()->name(), QStringLiteral("Café Print"));
    EXPECT_EQ(job.historySessionServiceInfo()->display(), QStringLiteral("Main Street 1"));
    EXPECT_EQ(job.historySessionServiceInfo()->geoLatitude(), 48.5);
    EXPECT_EQ(job.historySessionServiceInfo()->geoLongitude(), -2.25);
    // The history names the files as plain texts, separate from the file records checked below.
    EXPECT_EQ(job.historySessionFileNames(), QStringList({ "photo1.jpg", "photo2.jpg" }));

    const auto files = job.files();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files.at(0)->fileId(), 1.0);
    EXPECT_EQ(files.at(0)->name(), QStringLiteral("photo1.jpg"));
    EXPECT_EQ(files.at(0)->fileReleaseType(), QStringLiteral("auto"));
    EXPECT_EQ(files.at(0)->status(), QStringLiteral("ACCEPTED"));
    EXPECT_EQ(files.at(0)->receivedAt().toMSecsSinceEpoch(), 1765700000100);
    EXPECT_EQ(files.at(0)->fileSize(), QStringLiteral("2048"));
    EXPECT_EQ(files.at(0)->ranges(), QStringLiteral("1-2"));
    EXPECT_EQ(files.at(0)->settings(), QStringLiteral("color"));
    // A file's data keeps its percent sign as sent: decoded, it would read "d 1".
    EXPECT_EQ(files.at(0)->data(), QStringLiteral("d%201"));
    EXPECT_EQ(files.at(0)->progress(), 100.0);
    // A progress of 0 means the second file does have a status, and not an accepted one; without a
    // status it would read 100.
    EXPECT_EQ(files.at(1)->progress(), 0.0);
    EXPECT_EQ(job.fileMessage(), QStringLiteral("All files received"));
    EXPECT_EQ(job.messages(), QStringList({ "Thank you", "Pick up at the counter" }));

    ASSERT_TRUE(job.serviceSelected());
    const OVServiceInfo &selected = *job.serviceSelected();
    EXPECT_EQ(selected.name(), QStringLiteral("Café Print"));
    EXPECT_EQ(selected.display(), QStringLiteral("Main Street 1"));
    EXPECT_EQ(selected.icon(), QStringLiteral("https://cdn.example.org/cafe.png"));
    EXPECT_EQ(selected.geoLatitude(), 48.5);
    EXPECT_EQ(selected.geoDistance(), QStringLiteral("1.2 km"));
    EXPECT_EQ(selected.geoDistanceRank(), 1.0);
    ASSERT_EQ(selected.links().size(), 1);
    // The data of a service link stays encoded too, like the address of the status link.
    EXPECT_EQ(selected.links().first()->data(), QStringLiteral("tel%3A%2B15550100"));
    EXPECT_EQ(selected.links().first()->text(), QStringLiteral("Call"));
    EXPECT_EQ(job.suggestionsSource(), QStringLiteral("nearby"));
    ASSERT_EQ(job.suggestedServices().size(), 2);
    EXPECT_EQ(job.suggestedServices().at(0)->name(), QStringLiteral("Library"));
    // Links belong to the service that encloses them: the first suggestion has its own, the second
    // has none, and the selected service still has just one.
    ASSERT_EQ(job.suggestedServices().at(0)->links().size(), 1);
    EXPECT_EQ(job.suggestedServices().at(0)->links().first()->type(), QStringLiteral("WEB"));
    EXPECT_TRUE(job.suggestedServices().at(1)->links().isEmpty());
    EXPECT_TRUE(selected.links().size() == 1);

    // Nothing read for the first job may spill into the second, which has no files, messages or
    // selected service and must show none.
    const OVJob &second = *parser.jobs().at(1);
    EXPECT_EQ(second.statusCode(), OVJob::Ready);
    EXPECT_TRUE(second.files().isEmpty());
    EXPECT_TRUE(second.messages().isEmpty());
    EXPECT_FALSE(second.serviceSelected());
    EXPECT_EQ(OVJob::MSVPrintJobStatusString(second.statusCode()), QStringLiteral("Ready"));
}

TEST(JobXmlParser, AnAnswerAboutTheSeededJobUpdatesThatObject)
{
    auto held = std::make_shared<OVJob>();
    held->setJobId("job-7");
    // The answer below says nothing about a release code, so this value has to survive the update.
    held->setReleaseCode("kept");
    // Each record prepares one case of the merge: progress kept, replaced by acceptance, capped at
    // 100, and overruled by a missing status.
    held->setFiles({ knownJobFile(1, "a.pdf", "PARTIAL", 40, "100"), knownJobFile(2, "b.pdf", "PARTIAL", 70, "200"),
        knownJobFile(3, "c.pdf", "PARTIAL", 150, "300"), knownJobFile(4, "d.pdf", "PARTIAL", 10, "400") });

    JobXmlParser parser;
    parser.setJob(held);
    ASSERT_TRUE(sdktest::parseAnswer(jobAnswer("<job id='job-7'><status><code>3</code></status><content><files>"
                                               "<file id='1' status='PARTIAL'>a.pdf</file>"
                                               "<file id='2' status='accepted' size='222'>b.pdf</file>"
                                               "<file id='3' status='PARTIAL'>c.pdf</file>"
                                               "<file id='4'>d.pdf</file>"
                                               "<file id='9' status='PARTIAL'>new.pdf</file>"
                                               "</files></content></job>"),
        { &parser }));
    // The seeded object itself is updated, so whoever already holds it sees the new values, and
    // the list does not gain a second job.
    EXPECT_EQ(parser.job(), held);
    EXPECT_EQ(parser.jobs().size(), 1);
    EXPECT_EQ(held->statusCode(), OVJob::Processing);
    EXPECT_EQ(held->releaseCode(), QStringLiteral("kept"));

    struct Expected
    {
        double progress;
        QString size; // null: no size
    };
    // File 1 keeps its 40 and its size. File 2 is accepted, so it reads 100 and takes the new size
    // 222. File 3 holds 150, which reads as 100. File 4 came without a status and therefore reads
    // 100, not its stored 10. File 9 was not known before, so it starts at 0 with no size.
    const QList<Expected> expected { { 40, "100" }, { 100, "222" }, { 100, "300" }, { 100, "400" }, { 0, QString() } };
    const auto files = held->files();
    ASSERT_EQ(files.size(), expected.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files.at(i)->progress(), expected.at(i).progress) << i;
        EXPECT_EQ(files.at(i)->fileSize(), expected.at(i).size) << i;
        // A null and an empty QString compare as equal, so being null needs a check of its own.
        EXPECT_EQ(files.at(i)->fileSize().isNull(), expected.at(i).size.isNull()) << i;
    }
}

TEST(JobXmlParser, CollectionsChangeOnlyWhenTheirContainerIsInTheAnswer)
{
    auto held = std::make_shared<OVJob>();
    held->setJobId("j");
    held->setFiles({ knownJobFile(1, "a.pdf", "PARTIAL", 5, "1") });
    held->setMessages({ "old" });

    // This answer has neither a content nor a messages element, which means "no news" and leaves
    // both collections alone.
    JobXmlParser keep;
    keep.setJob(held);
    ASSERT_TRUE(sdktest::parseAnswer(jobAnswer("<job id='j'><status><code>2</code></status></job>"), { &keep }));
    EXPECT_EQ(held->files().size(), 1);
    EXPECT_EQ(held->messages(), QStringList({ "old" }));

    // Here the containers are present but empty, which means "there are none" and clears both
    // collections.
    JobXmlParser empty;
    empty.setJob(held);
    ASSERT_TRUE(
        sdktest::parseAnswer(jobAnswer("<job id='j'><content><files/></content><messages/></job>"), { &empty }));
    EXPECT_TRUE(held->files().isEmpty());
    EXPECT_TRUE(held->messages().isEmpty());
}

TEST(JobXmlParser, AJobWithoutAnIdIsANewJob)
{
    auto held = std::make_shared<OVJob>();
    held->setJobId("job-7");
    JobXmlParser parser;
    parser.setJob(held);
    // The job in the answer has no ID, so it cannot be tied to job-7 even though that is the only
    // job held.
    ASSERT_TRUE(sdktest::parseAnswer(jobAnswer("<job><status><code>11</code></status></job>"), { &parser }));
    EXPECT_EQ(held->jobId(), QStringLiteral("job-7"));
    EXPECT_EQ(held->statusCode(), 0);
    // The list holds the seeded job and the new one, and job() now gives the new one.
    ASSERT_EQ(parser.jobs().size(), 2);
    EXPECT_NE(parser.job(), held);
    // An ID that was not sent stays null, which keeps such a job apart from those that can be
    // matched.
    EXPECT_TRUE(parser.job()->jobId().isNull());
    EXPECT_EQ(parser.job()->statusCode(), OVJob::Denied);
}

TEST(JobXmlParser, JobsWithoutOrWithAnEmptyIdNeverMatchEachOther)
{
    // A held job that has no ID yet is not taken for an answer's job without one.
    auto unnamed = std::make_shared<OVJob>();
    JobXmlParser parser;
    parser.setJob(unnamed);
    // The three jobs have no ID, an empty ID and a real one. Treating "no ID" as equal to "no ID"
    // would merge the first two with the seeded job and with each other.
    ASSERT_TRUE(sdktest::parseAnswer(jobAnswer("<job><status><code>1</code></status></job>"
                                               "<job id=''><status><code>2</code></status></job>"
                                               "<job id='x'><status><code>3</code></status></job>"),
        { &parser }));
    // One seeded job and three from the answer make four.
    ASSERT_EQ(parser.jobs().size(), 4);
    EXPECT_EQ(parser.jobs().at(0), unnamed);
    EXPECT_EQ(unnamed->statusCode(), 0);
    QList<qint32> codes;
    for (const auto &job : parser.jobs())
        codes.append(job->statusCode());
    // The seeded job stays in front with its untouched 0, and the others follow in the order of
    // the answer.
    EXPECT_EQ(codes, QList<qint32>({ 0, 1, 2, 3 }));
}

TEST(OVFileInfo, ProgressReading)
{
    struct Case
    {
        QString status; // null: no status
        std::optional<double> stored;
        double expected;
    };
    // A missing status or an accepted one, in either spelling shown, reads 100 whatever is stored.
    // With PARTIAL the stored number counts: 40 stays 40, 150 is cut to 100, and no number at all
    // reads 0.
    const Case cases[] = {
        { QString(), 10.0, 100 },
        { QStringLiteral("ACCEPTED"), 10.0, 100 },
        { QStringLiteral("Accepted"), 0.0, 100 },
        { QStringLiteral("PARTIAL"), 40.0, 40 },
        { QStringLiteral("PARTIAL"), 150.0, 100 },
        { QStringLiteral("PARTIAL"), std::nullopt, 0 },
        { QStringLiteral("PARTIAL"), 100.0, 100 },
    };
    for (const Case &c : cases) {
        OVFileInfo file;
        file.setStatus(c.status);
        file.setProgress(c.stored);
        EXPECT_EQ(file.progress(), c.expected) << c.status.toStdString();
    }
    // A new record has no status yet, so it already reads 100.
    EXPECT_EQ(OVFileInfo().progress(), 100.0);
}

TEST(OVJob, FilesAreFoundByIdOrElseByName)
{
    OVJob job;
    job.addFile(knownJobFile(1, "Report.PDF", "PARTIAL", 0, "1"));
    job.addFile(knownJobFile(2.7, "second.pdf", "PARTIAL", 0, "2"));
    // This record has no ID, so it can be found by name alone.
    auto unnamed = std::make_shared<OVFileInfo>();
    unnamed->setName("byname.pdf");
    job.addFile(unnamed);

    // IDs are compared by their whole part: 2.2 and 2.7 both become 2. Rounding would give 2 and 3
    // and find nothing.
    EXPECT_EQ(job.getFileWithId(2.2, QString())->name(), QStringLiteral("second.pdf"));
    // The letter case of names does not matter, and a search by name also finds a file that has an
    // ID.
    EXPECT_EQ(job.getFileWithId(std::nullopt, "report.pdf")->fileId(), 1.0);
    EXPECT_EQ(job.getFileWithId(std::nullopt, "BYNAME.pdf"), unnamed);
    // With an ID no name is tried.
    EXPECT_FALSE(job.getFileWithId(5, "report.pdf"));
    EXPECT_FALSE(job.getFileWithId(std::nullopt, "missing.pdf"));
    // Without an ID and without a name there is nothing to search by, so the result is null.
    EXPECT_FALSE(job.getFileWithId(std::nullopt, QString()));
    EXPECT_EQ(OVJob::MSVPrintJobStatusString(13), QStringLiteral("NotSupported"));
    // A code that has no name of its own gives "Unknown" instead of an empty text.
    EXPECT_EQ(OVJob::MSVPrintJobStatusString(5), QStringLiteral("Unknown"));
}

// Answers to uploads that run side by side arrive in any order: each file is matched to its
// earlier record (by ID when both have one, else by name) and keeps its acceptance, size and
// progress, whatever a later answer says.
TEST(JobXmlParser, AFileKeepsItsAcceptanceSizeAndProgressAcrossAnswers)
{
    auto held = std::make_shared<OVJob>();
    held->setJobId("job-8");
    // The 0 is just a filler for the helper and is cleared on the next line, leaving a file that
    // can be matched only by its name.
    auto unnumbered = knownJobFile(0, "c.pdf", "PARTIAL", 30, "300");
    unnumbered->setFileId(std::nullopt);
    held->setFiles(
        { knownJobFile(1, "a.pdf", "ACCEPTED", 0, "100"), knownJobFile(2, "b.pdf", "PARTIAL", 60, "200"), unnumbered });

    JobXmlParser parser;
    parser.setJob(held);
    // The answer reports a.pdf as PARTIAL although it was accepted before, leaves out each size
    // and progress, and gives c.pdf an ID for the first time, with its name in another case.
    ASSERT_TRUE(sdktest::parseAnswer(jobAnswer("<job id='job-8'><status><code>2</code></status><content><files>"
                                               "<file id='1' status='PARTIAL'>a.pdf</file>"
                                               "<file id='2' status='PARTIAL'>b.pdf</file>"
                                               "<file id='17' status='PARTIAL'>C.pdf</file>"
                                               "</files></content></job>"),
        { &parser }));
    const auto files = held->files();
    // Three files, not four: C.pdf was recognised as the record without a number instead of being
    // added as a new file.
    ASSERT_EQ(files.size(), 3);
    const struct
    {
        const char *status;
        double progress;
        const char *size;
    } expected[] = { { "ACCEPTED", 100, "100" }, { "PARTIAL", 60, "200" }, { "PARTIAL", 30, "300" } };
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(files[i]->status(), QLatin1String(expected[i].status));
        EXPECT_EQ(files[i]->progress(), expected[i].progress);
        EXPECT_EQ(files[i]->fileSize(), QLatin1String(expected[i].size));
    }
    // The service's own number now stands for the file.
    EXPECT_EQ(files[2]->fileId(), 17.0);
    // Without an ID the name decides, in any letter case.
    EXPECT_EQ(held->matchingFile(std::nullopt, "c.PDF"), files[2]);
    // When the IDs agree, a different name does not matter.
    EXPECT_EQ(held->matchingFile(17, "other.pdf"), files[2]);
    // The held a.pdf has ID 1. As both sides have an ID and these differ, the equal name is not
    // tried and nothing is found.
    EXPECT_FALSE(held->matchingFile(5, "a.pdf"));
}
