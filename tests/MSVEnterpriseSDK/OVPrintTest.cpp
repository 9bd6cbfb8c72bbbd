#include "ClockWithRealTime.h"
#include "SdkTaskTestSupport.h"

#include "MSVPrintTask.h"
#include "OVConfig.h"
#include "OVPrint.h"
#include "PrintArguments.h"
#include "StringHelper.h"

using namespace sdktest;
using testsupport::StandInAnswer;

namespace {

// What a print delegate heard, in order, as short lines ("status 1", "progress 20 800", "complete",
// "failed 205", "fetched J2", "fetch failed 206 J1").
class PrintRecorder : public OVPrintDelegate
{
public:
    void printStatusUpdate(const OVJobPtr &job, qint32 status) override
    {
        append(QStringLiteral("status %1").arg(status), job);
    }
    // Passes no job on, so a progress report does not change what lastJob() returns.
    void printUploadProgress(const OVJobPtr &, qint64 percent, qint64 bytes) override
    {
        append(QStringLiteral("progress %1 %2").arg(percent).arg(bytes), nullptr);
    }
    void printComplete(const OVJobPtr &job) override { append(QStringLiteral("complete"), job); }
    // Keeps the code and drops the text; the tests in this class tell failures apart by number
    // alone.
    void printDidFail(const OVJobPtr &job, qint32 code, const QString &) override
    {
        append(QStringLiteral("failed %1").arg(code), job);
    }
    void jobFetchComplete(const OVJobPtr &job) override { append(QStringLiteral("fetched ") + job->jobId(), job); }
    void jobFetchDidFail(const OVJobPtr &job, qint32 code, const QString &) override
    {
        // The job may be null here, and then the line ends with a space and no ID. A job with an
        // empty ID gives the same form, as in "fetch failed 209 ".
        append(QStringLiteral("fetch failed %1 %2").arg(code).arg(job ? job->jobId() : QString()), job);
    }
    // A copy made under the lock, so callers can filter and compare it while the print goes on
    // reporting.
    QStringList lines() const
    {
        QMutexLocker lock(&mutex);
        return recorded;
    }
    // The job from the latest callback that carried one. Cancel tests hand it to cancelPrint, so
    // they must first have waited for a step that reports the job.
    OVJobPtr lastJob() const
    {
        QMutexLocker lock(&mutex);
        return job;
    }
    bool waitFor(const QString &line) const
    {
        return testsupport::waitUntil([this, line] { return lines().contains(line); }, 60000);
    }
    // Ends on any line that closes a print or a fetch; status and progress lines do not count. The
    // prefix "fetch" covers both "fetched" and "fetch failed".
    bool waitForOutcome() const
    {
        return testsupport::waitUntil(
            [this] {
                const QStringList seen = lines();
                return std::any_of(seen.cbegin(), seen.cend(), [](const QString &line) {
                    return line == "complete" || line.startsWith("failed") || line.startsWith("fetch");
                });
            },
            60000);
    }

private:
    void append(const QString &line, const OVJobPtr &seen)
    {
        QMutexLocker lock(&mutex);
        recorded.append(line);
        // A null job keeps the earlier one in place instead of clearing it.
        if (seen)
            job = seen;
    }
    mutable QMutex mutex;
    QStringList recorded;
    OVJobPtr job;
};

// The header status belongs to the request as a whole and is separate from the job's own status
// inside jobXml. An empty jobXml gives a well-formed answer with no job in it, which the failure
// tests rely on.
QByteArray printJobAnswer(int headerStatus, const QString &jobXml)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><header><status><code>%1</code>"
                          "</status></header><body><jobs>%2</jobs></body></response>")
        .arg(headerStatus)
        .arg(jobXml)
        .toUtf8();
}

// A job element with its status code and files ("name:STATUS" with IDs from 1).
QString printJobXml(const QString &id, int status, const QStringList &files = {})
{
    QString content;
    for (qsizetype i = 0; i < files.size(); ++i) {
        // "a.pdf:ACCEPTED" splits into the name and the status. value() yields an empty string for
        // an absent part, where an index would be out of range.
        const QStringList parts = files[i].split(QLatin1Char(':'));
        // IDs count from 1 in list order, so the first entry "a.pdf:ACCEPTED" becomes file 1 with
        // status ACCEPTED. Name and status are filled in by one call, so a percent sign in the one
        // is not taken for the marker of the other.
        content += QStringLiteral("<file id=\"%1\" status=\"%2\" size=\"1\">%3</file>")
                       .arg(i + 1)
                       .arg(parts.value(1), parts.value(0));
    }
    return QStringLiteral("<job id=\"%1\" directory=\"dir-1\"><status><code>%2</code></status>"
                          "<content><files>%3</files></content></job>")
        .arg(id)
        .arg(status)
        .arg(content);
}

// Keeps the HTTP status apart from the codes in the body, so a 201 can still carry a job in a
// failed state.
StandInAnswer printXml(int http, const QByteArray &body)
{
    return { http, body, "application/xml", {} };
}

// Makes content of exactly size bytes and sets no file ID. Tests that need an ID set it themselves
// or check the one the print gives.
OVPrintableContentPtr bufferContent(const QString &name, int size)
{
    auto content = std::make_shared<OVPrintableContent>();
    content->setFileName(name);
    content->setFileBuffer(QByteArray(size, 'x'));
    return content;
}

// The size is a text and may be empty, which stands for a size that is not known. Progress is a
// percentage, and an ID of 1 gives the name f1.
OVFileInfoPtr uploadFile(double id, const QString &size, double progress)
{
    auto file = std::make_shared<OVFileInfo>();
    file->setFileId(id);
    file->setName(QStringLiteral("f%1").arg(id));
    file->setFileSize(size);
    file->setStatus(QStringLiteral("PARTIAL"));
    file->setProgress(progress);
    return file;
}

// A stored public user's print location at the stand-in; time moves by hand.
class OVPrintTest : public SdkTaskTest
{
protected:
    void SetUp() override
    {
        SdkTaskTest::SetUp();
        service = std::make_shared<OVService>();
        service->setServiceId(QStringLiteral("svc-1"));
        service->setDirectoryId(QStringLiteral("dir-1"));
        // The slash is there on purpose: it has to show up as h%2F1 in the query, which proves
        // that the hash is encoded.
        service->setServiceHash(QStringLiteral("h/1"));
        // The service gets its own copy, so nothing a print does to its user reaches the fixture's
        // user object.
        service->setUser(user->copy());
        delegate = std::make_shared<PrintRecorder>();
    }
    void TearDown() override
    {
        standIn.releaseAll();
        ExecutionService::sharedExecutionService().printQueue()->waitUntilAllOperationsAreFinished();
        SdkTaskTest::TearDown();
    }
    // The path is made of the directory and service IDs given in SetUp and has to change with
    // them.
    void answerCreate(const QByteArray &body, int http = 201)
    {
        standIn.setAnswer("PUT", QStringLiteral("/msv/job/dir-1/svc-1/"), printXml(http, body));
    }
    QList<testsupport::StandInRequest> requestsOf(const QByteArray &method) const
    {
        QList<testsupport::StandInRequest> found;
        for (const auto &request : standIn.requests())
            if (request.method == method)
                found.append(request);
        return found;
    }
    // The three sizes differ, so the length of an uploaded body shows which file it came from.
    QList<OVPrintableContentPtr> threeFiles() const
    {
        return { bufferContent("a.pdf", 1000), bufferContent("b.pdf", 2000), bufferContent("c.pdf", 3000) };
    }
    // Waits for the print to notice its cancellation (its delete reaches the stand-in) while the
    // clock follows real time: the task's checks come on their ticks, and the requests' time-outs
    // run no sooner than they would in the application.
    bool tickUntilCancelNoticed()
    {
        return testsupport::waitMovingClockWithRealTime(clock, [this] { return !requestsOf("DELETE").isEmpty(); });
    }

    // Progress reports and cancel checks come on this clock's ticks, so while a test leaves it
    // alone neither happens.
    platform::ScopedManualScheduler clock;
    OVServicePtr service;
    std::shared_ptr<PrintRecorder> delegate;
};

} // namespace

TEST(PrintArgumentsQuery, CreateParameters)
{
    struct Case
    {
        qint32 accountType;
        // Adds a row's own settings on top of the service, timestamp and files that the loop gives
        // to every row.
        std::function<void(PrintArguments &)> fill;
        QString query;
    };
    // Decoded, this reads "a.pdf"/1000/i1,"b.jpg"/2000/i2, that is, the quoted name, the size and
    // the ID for each file. The enterprise row below expects the same list without the ID parts.
    const QString files = "filenames=%22a.pdf%22%2F1000%2Fi1%2C%22b.jpg%22%2F2000%2Fi2";
    const Case cases[] = {
        { OVUser::PublicAccount, [](PrintArguments &) {}, "timestamp=1765700000000&delivery=1&hash=h%2F1&" + files },
        { OVUser::EnterpriseAccount, [](PrintArguments &) {},
            "timestamp=1765700000000&delivery=1&hash=h%2F1&filenames=%22a.pdf%22%2F1000%2C%22b.jpg%22%2F2000" },
        // Empty texts and a refused disclaimer send nothing; a space is encoded.
        { OVUser::PublicAccount,
            [](PrintArguments &a) {
                // Neither this empty label nor the 0 for accepted may appear in the query; the
                // description is the only addition in this row.
                a.setLabel(QString(""));
                a.setDesc(QStringLiteral("two files"));
                a.setAccepted(0);
            },
            "timestamp=1765700000000&delivery=1&desc=two%20files&hash=h%2F1&" + files },
        { OVUser::PublicAccount,
            [](PrintArguments &a) {
                a.setLabel(QStringLiteral("my job"));
                a.setAccepted(1);
                a.setLatitude(48.5);
                a.setLongitude(2.25);
                // Expected as accuracy=12: the fraction is cut off, not rounded. Latitude and
                // longitude are written with six decimals instead.
                a.setAccuracy(12.9);
                // Settings go into the query as they stand, with their "=" intact, while the "&"
                // in the password has to be encoded or it would start a new parameter.
                a.setSettings(QStringLiteral("copies=2"));
                a.setPassword(QStringLiteral("p&w"));
            },
            "timestamp=1765700000000&delivery=1&latitude=48.500000&longitude=2.250000&accuracy=12&label=my%20job"
            "&accepted=1&hash=h%2F1&"
                + files + "&settings=copies=2&password=p%26w" },
    };
    for (const Case &row : cases) {
        PrintArguments arguments;
        auto service = std::make_shared<OVService>();
        service->setServiceHash(QStringLiteral("h/1"));
        arguments.setService(service);
        // A fixed moment, so that the timestamp at the start of the expected query is constant.
        arguments.setTimestamp(QDateTime::fromMSecsSinceEpoch(1765700000000, QTimeZone::utc()));
        auto first = bufferContent("a.pdf", 1000);
        first->setFileId(1);
        auto second = bufferContent("b.jpg", 2000);
        second->setFileId(2);
        arguments.setFiles({ first, second });
        row.fill(arguments);
        EXPECT_EQ(arguments.getFullQueryString(row.accountType), row.query);
    }
}

TEST(PrintArgumentsQuery, ContentLookupAndExtension)
{
    PrintArguments arguments;
    auto named = bufferContent("Scan.PDF", 3);
    auto numbered = bufferContent("other.pdf", 3);
    numbered->setFileId(4);
    arguments.setFiles({ named, numbered });
    // Without an ID the name decides, and case does not matter: "scan.pdf" finds "Scan.PDF".
    EXPECT_EQ(arguments.getPrintableContentWithId(std::nullopt, "scan.pdf"), named);
    // Given an ID, the lookup goes by it even though the name passed along fits the other content.
    EXPECT_EQ(arguments.getPrintableContentWithId(4.0, "scan.pdf"), numbered);
    // An ID never falls back to the name.
    EXPECT_EQ(arguments.getPrintableContentWithId(5.0, "scan.pdf"), nullptr);
    // The extension includes its dot and keeps its case.
    EXPECT_EQ(named->fileExtension(), QStringLiteral(".PDF"));
    EXPECT_EQ(OVPrintableContent().fileExtension(), QString(""));
    // With no buffer and no file there is no size at all, which is not the same as a size of 0.
    EXPECT_EQ(OVPrintableContent().getFileSize(), std::nullopt);
}

TEST(PrintTaskProgress, SharesOfTheFilesAndTheCap)
{
    struct Case
    {
        QList<OVFileInfoPtr> files;
        qint64 percent;
        qint64 bytes;
    };
    // The percentage is weighted by size. In the first row 50% of 1000 and 10% of 3000 make 500 +
    // 300 = 800 bytes, which is 20% of 4000. A file at 150 counts as 100, so it adds 1000 bytes
    // and no more. With a total size of 0, or no files, the result is 0 and nothing is divided by
    // zero.
    const Case cases[] = {
        { { uploadFile(1, "1000", 50), uploadFile(2, "3000", 10) }, 20, 800 },
        { { uploadFile(1, "1000", 150) }, 100, 1000 },
        { { uploadFile(1, "0", 50) }, 0, 0 },
        { {}, 0, 0 },
    };
    for (const Case &row : cases) {
        auto job = std::make_shared<OVJob>();
        job->setFiles(row.files);
        EXPECT_EQ(MSVPrintTask::uploadProgress(job), std::make_pair(row.percent, row.bytes));
    }

    // The bytes an upload reports count the form-data framing: the progress may pass 100.
    MSVPrintTask task;
    auto job = std::make_shared<OVJob>();
    job->setFiles({ uploadFile(1, "1000", 0), uploadFile(2, "", 0) });
    task.setJob(job);
    // 1500 bytes of a 1000-byte file are recorded as 100, not 150.
    task.totalBytesUploaded(1500, "1", "f1");
    // This file has an empty size, so no share can be worked out and its progress stays at 0.
    task.totalBytesUploaded(10, "2", "f2");
    EXPECT_EQ(job->files()[0]->progress(), 100);
    EXPECT_EQ(job->files()[1]->progress(), 0);
    // With a null ID the file is found by name, ignoring case. The new value replaces the old one
    // even when it is lower: 250 of 1000 gives 25 after 100.
    task.totalBytesUploaded(250, QString(), "F1");
    EXPECT_EQ(job->files()[0]->progress(), 25);
}

// The whole course of a public print with three files. The numbers the delegate hears are not the
// job codes of the answers: those are 1, 2 and 3 for create, upload and close, while the reported
// steps are 1, 3 and 4.
TEST_F(OVPrintTest, PrintCreatesUploadsInParallelAndCloses)
{
    answerCreate(printJobAnswer(0, printJobXml("J1", 1)));
    standIn.setAnswer("POST", QStringLiteral("/msv/job/J1"),
        printXml(
            200, printJobAnswer(0, printJobXml("J1", 2, { "a.pdf:ACCEPTED", "b.pdf:ACCEPTED", "c.pdf:ACCEPTED" }))));
    standIn.setAnswer(
        "GET", QStringLiteral("/msv/job/process/J1"), printXml(200, printJobAnswer(0, printJobXml("J1", 3))));
    // Holding the upload answers freezes the print in mid-upload, so the number of parallel
    // uploads and the progress report can be checked without racing against the end.
    standIn.setHeld(QStringLiteral("/msv/job/J1"), true);
    const auto files = threeFiles();
    ASSERT_TRUE(OVPrint::print(files, service, 1, delegate));

    // Two at a time, as the setting says.
    ASSERT_TRUE(testsupport::waitUntil([this] { return standIn.heldCount() == 2; }, 60000));
    // Both places are taken by held uploads, so the third file must not have been sent yet.
    EXPECT_EQ(requestsOf("POST").size(), 2);
    // One interval passes while the uploads are held, and the clock then stands still, so exactly
    // one progress report is expected below.
    clock.advance(MSVPrintTask::ProgressInterval);
    // The hold is lifted before the release. The third upload starts only when one of the first
    // two ends, and it would be held in its turn if the setting were still on.
    standIn.setHeld(QStringLiteral("/msv/job/J1"), false);
    standIn.releaseAll();
    ASSERT_TRUE(delegate->waitForOutcome());

    // The held uploads have sent their bytes: the report counts them.
    const QStringList lines = delegate->lines();
    EXPECT_EQ(lines.filter("progress").size(), 1) << lines.join(", ").toStdString();
    // The progress line is taken out before the comparison, because its figures depend on how many
    // bytes the uploads had sent, framing included.
    QStringList steps = lines;
    steps.removeIf([](const QString &line) { return line.startsWith("progress"); });
    EXPECT_EQ(steps, QStringList({ "status 1", "status 3", "status 4", "complete" })) << lines.join(", ").toStdString();
    // threeFiles() sets no IDs, so this 3 was given by the print itself, by position in the list.
    // It is the i3 of the create request below.
    EXPECT_EQ(files[2]->fileId(), 3.0);
    const auto create = requestsOf("PUT");
    ASSERT_EQ(create.size(), 1);
    // The parameters travel in the body of the PUT. Only the end is compared, because the start
    // holds the time of the run.
    EXPECT_TRUE(create[0].body.endsWith("&accepted=1&hash=h%2F1&filenames=%22a.pdf%22%2F1000%2Fi1%2C%22b.pdf%22%2F2000"
                                        "%2Fi2%2C%22c.pdf%22%2F3000%2Fi3"))
        << create[0].body.constData();
    EXPECT_EQ(create[0].header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    const auto uploads = requestsOf("POST");
    ASSERT_EQ(uploads.size(), 3);
    QStringList seen;
    for (const auto &upload : uploads) {
        ASSERT_EQ(upload.parts.size(), 1);
        const auto &part = upload.parts[0];
        EXPECT_EQ(part.contentType, "application/octet-stream");
        EXPECT_EQ(part.name, part.fileName);
        bool hasBinary = false;
        QByteArray cid;
        for (const auto &line : part.headers) {
            // Collects over all header lines of the part, so the position of this header does not
            // matter. Names are compared in lower case, as header names ignore case.
            hasBinary |= line.first.toLower() == "content-transfer-encoding" && line.second == "binary";
            if (line.first.toLower() == "cid")
                cid = line.second;
        }
        EXPECT_TRUE(hasBinary);
        // Joins name, ID and body length into one text, such as "a.pdf 1 1000", so that a mix-up
        // between parallel uploads would show.
        seen << QString::fromUtf8(part.name + " " + cid + " " + QByteArray::number(part.body.size()));
    }
    // Parallel uploads may arrive in any order, so the list is sorted before it is compared.
    seen.sort();
    EXPECT_EQ(seen, QStringList({ "a.pdf 1 1000", "b.pdf 2 2000", "c.pdf 3 3000" }));
    // The job is closed once, not once for each upload.
    EXPECT_EQ(requestsOf("GET").size(), 1);
}

// An enterprise service numbers the files itself and the contents carry no IDs: each upload finds
// its content by name. The two uploads run side by side and each answer was written before the
// other file arrived: neither may put back the other file as partial, nor lose its size.
TEST_F(OVPrintTest, EnterpriseFilesAreMatchedByNameAndAcceptedFilesStayAccepted)
{
    auto enterprise = std::make_shared<OVUser>();
    enterprise->setEmailAddress(QStringLiteral("staff@corp.example"));
    enterprise->setAccountType(OVUser::EnterpriseAccount);
    enterprise->setHostname(standIn.url(QStringLiteral("/msv")));
    enterprise->setUserTag(QStringLiteral("TAG-E"));
    enterprise->setIsActivated(true);
    ASSERT_TRUE(UserStorageService::storeUser(enterprise));
    // Replaces the public user that SetUp gave to the service.
    service->setUser(enterprise->copy());

    // Files listed without sizes, the first under another case of its name.
    auto files = [](const char *a, const char *b) {
        // The IDs 7 and 8 cannot be guessed from the list position, so an upload that carries them
        // must have taken them from this answer.
        return QStringLiteral("<file id=\"7\" status=\"%1\">A.pdf</file><file id=\"8\" status=\"%2\">b.pdf</file>")
            .arg(QLatin1String(a), QLatin1String(b));
    };
    auto job = [&](int status, const QString &content) {
        return printJobAnswer(0,
            QStringLiteral("<job id=\"J1\" directory=\"dir-1\"><status><code>%1</code></status>"
                           "<content><files>%2</files></content></job>")
                .arg(status)
                .arg(content));
    };
    standIn.setAnswer(
        "PUT", QStringLiteral("/msv/gd/job/dir-1/svc-1/"), printXml(201, job(1, files("PARTIAL", "PARTIAL"))));
    // Answers are chosen by the uploaded file's name here, so each upload gets the answer in which
    // the other file is still partial.
    standIn.setUploadAnswer(
        QStringLiteral("/msv/gd/job/J1"), "a.pdf", printXml(200, job(2, files("ACCEPTED", "PARTIAL"))));
    standIn.setUploadAnswer(
        QStringLiteral("/msv/gd/job/J1"), "b.pdf", printXml(200, job(2, files("PARTIAL", "ACCEPTED"))));
    standIn.setAnswer(
        "GET", QStringLiteral("/msv/gd/job/process/J1"), printXml(200, job(3, files("ACCEPTED", "ACCEPTED"))));
    // With both uploads held until the two have arrived, neither can finish before the other
    // starts.
    standIn.setHeld(QStringLiteral("/msv/gd/job/J1"), true);
    ASSERT_TRUE(OVPrint::print({ bufferContent("a.pdf", 1000), bufferContent("b.pdf", 2000) }, service, 1, delegate));
    ASSERT_TRUE(testsupport::waitUntil([this] { return standIn.heldCount() == 2; }, 60000));
    standIn.setHeld(QStringLiteral("/msv/gd/job/J1"), false);
    standIn.releaseAll();
    ASSERT_TRUE(delegate->waitForOutcome());

    QStringList steps = delegate->lines();
    steps.removeIf([](const QString &line) { return line.startsWith("progress"); });
    QStringList kept;
    // Gathers the name, status and size of each file in the last reported job. It serves only as
    // the message if the steps below differ, showing which file fell back to partial or lost its
    // size.
    if (const auto job = delegate->lastJob())
        for (const auto &file : job->files())
            kept << file->name() + QLatin1Char(' ') + file->status() + QLatin1Char(' ') + file->fileSize();
    EXPECT_EQ(steps, QStringList({ "status 1", "status 3", "status 4", "complete" })) << kept.join(", ").toStdString();
    EXPECT_TRUE(standIn.refusals().isEmpty()) << standIn.refusals().join(", ").toStdString();
    QStringList uploaded;
    for (const auto &upload : requestsOf("POST")) {
        ASSERT_EQ(upload.parts.size(), 1);
        // Expects the file ID in the fourth header of the part. value() gives an empty pair if
        // there are fewer, which fails the comparison instead of reading out of range.
        uploaded << QString::fromUtf8(upload.parts[0].name + " " + upload.parts[0].headers.value(3).second + " "
            + QByteArray::number(upload.parts[0].body.size()));
    }
    uploaded.sort();
    // The upload keeps the content's own name a.pdf although the service lists it as A.pdf, and it
    // carries the ID the service gave.
    EXPECT_EQ(uploaded, QStringList({ "a.pdf 7 1000", "b.pdf 8 2000" }));
    EXPECT_EQ(requestsOf("PUT").size(), 1);
    EXPECT_EQ(requestsOf("GET").size(), 1);
}

// Each row breaks one step and expects that step's code: 202 for the create, 205 for an upload and
// 203 for the close.
TEST_F(OVPrintTest, FailuresOfCreateUploadAndClose)
{
    struct Case
    {
        const char *name;
        StandInAnswer create;
        // The body returned for every upload in the row; the file statuses in it decide whether a
        // file still counts as partial.
        QByteArray uploaded;
        // The job status in the answer to the closing request: 3 is enough for success, 2 is not.
        int closeStatus;
        QString outcome;
    };
    const QByteArray allReceived
        = printJobAnswer(0, printJobXml("J1", 2, { "a.pdf:ACCEPTED", "b.pdf:ACCEPTED", "c.pdf:ACCEPTED" }));
    // A create fails alike with job status 4, with no job in the answer and with HTTP 500. In
    // those rows the upload and close answers are good ones, so the failure can only come from the
    // create.
    const Case cases[] = {
        { "create status 4", printXml(201, printJobAnswer(0, printJobXml("J1", 4))), allReceived, 3, "failed 202" },
        { "create without a job", printXml(201, printJobAnswer(0, "")), allReceived, 3, "failed 202" },
        { "create refused", printXml(500, printJobAnswer(3, "")), allReceived, 3, "failed 202" },
        // The third file is never sent and the service still misses it.
        { "one upload failing", printXml(201, printJobAnswer(0, printJobXml("J1", 1))),
            printJobAnswer(0, printJobXml("J1", 2, { "a.pdf:ACCEPTED", "b.pdf:ACCEPTED", "c.pdf:PARTIAL" })), 3,
            "failed 205" },
        { "close below processing", printXml(201, printJobAnswer(0, printJobXml("J1", 1))), allReceived, 2,
            "failed 203" },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // A new recorder for the row, as the old one already holds an outcome and would end the
        // wait at once.
        auto heard = std::make_shared<PrintRecorder>();
        standIn.setAnswer("PUT", QStringLiteral("/msv/job/dir-1/svc-1/"), row.create);
        standIn.setAnswer("POST", QStringLiteral("/msv/job/J1"), printXml(200, row.uploaded));
        standIn.setAnswer("GET", QStringLiteral("/msv/job/process/J1"),
            printXml(200, printJobAnswer(0, printJobXml("J1", row.closeStatus))));
        auto files = threeFiles();
        // An empty buffer makes the third upload fail on the client's side. Wrapping the name in a
        // QByteArray compares the text and not the pointers.
        if (QByteArray(row.name) == "one upload failing")
            files[2]->setFileBuffer({});
        ASSERT_TRUE(OVPrint::print(files, service, 0, heard));
        ASSERT_TRUE(heard->waitForOutcome());
        // Waits for the print to end fully, so that a second failure report would be counted below
        // and the next row's answers do not reach this row's print.
        ExecutionService::sharedExecutionService().printQueue()->waitUntilAllOperationsAreFinished();
        EXPECT_EQ(heard->lines().last(), row.outcome);
        EXPECT_EQ(heard->lines().filter("failed").size(), 1);
    }
}

// The service reads the whole create, or a whole upload, and loses the connection before it
// answers: the request arrives once, never again, and the print fails as that step's failure does
// (the job not made, or a file still partial).
TEST_F(OVPrintTest, ADroppedCreateOrUploadArrivesOnceAndFailsThePrint)
{
    struct Case
    {
        const char *name;
        // Together with the path this picks out the request whose answer is lost, so that its
        // arrivals can be counted afterwards.
        QByteArray method;
        QString path;
        QString outcome;
    };
    const Case cases[] = {
        { "create", "PUT", QStringLiteral("/msv/job/dir-1/svc-1/"), "failed 202" },
        { "upload", "POST", QStringLiteral("/msv/job/J1"), "failed 205" },
    };
    // Good answers are in place for every step in both rows, so the lost connection is the only
    // reason a print can fail.
    answerCreate(printJobAnswer(0, printJobXml("J1", 1, { "a.pdf:PARTIAL" })));
    standIn.setAnswer("POST", QStringLiteral("/msv/job/J1"),
        printXml(200, printJobAnswer(0, printJobXml("J1", 2, { "a.pdf:ACCEPTED" }))));
    standIn.setAnswer(
        "GET", QStringLiteral("/msv/job/process/J1"), printXml(200, printJobAnswer(0, printJobXml("J1", 3))));
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const int before = standIn.requestCount();
        auto heard = std::make_shared<PrintRecorder>();
        standIn.dropAnswerNext(row.path);
        ASSERT_TRUE(OVPrint::print({ bufferContent("a.pdf", 1000) }, service, 0, heard));
        ASSERT_TRUE(heard->waitForOutcome());
        ExecutionService::sharedExecutionService().printQueue()->waitUntilAllOperationsAreFinished();
        EXPECT_EQ(heard->lines().last(), row.outcome) << heard->lines().join(", ").toStdString();
        EXPECT_EQ(heard->lines().filter("failed").size(), 1);
        int sent = 0;
        // Adds 1 for each request that matches both method and path. A print that tried again
        // would bring the sum to 2.
        for (const auto &request : standIn.requests().mid(before))
            sent += request.method == row.method && request.path == row.path;
        EXPECT_EQ(sent, 1);
        EXPECT_TRUE(standIn.refusals().isEmpty()) << standIn.refusals().join(", ").toStdString();
    }
}

TEST_F(OVPrintTest, FailedUploadIsReportedAfterTheOthersEnd)
{
    answerCreate(printJobAnswer(0, printJobXml("J1", 1)));
    standIn.setAnswer("POST", QStringLiteral("/msv/job/J1"),
        printXml(
            200, printJobAnswer(0, printJobXml("J1", 2, { "a.pdf:ACCEPTED", "b.pdf:ACCEPTED", "c.pdf:PARTIAL" }))));
    standIn.setHeld(QStringLiteral("/msv/job/J1"), true);
    auto files = threeFiles();
    // Nothing to send: this upload ends at once and its file stays "PARTIAL".
    files[2]->setFileBuffer({});
    ASSERT_TRUE(OVPrint::print(files, service, 0, delegate));
    ASSERT_TRUE(testsupport::waitUntil([this] { return standIn.heldCount() == 2; }, 60000));
    // Several check intervals pass while two uploads are still held and the third has already
    // failed. The failure must wait until the others end, so no report may be heard yet.
    for (int tick = 0; tick < 4; ++tick)
        clock.advance(MSVPrintTask::CancelCheckInterval);
    EXPECT_TRUE(delegate->lines().filter("failed").isEmpty()) << delegate->lines().join(", ").toStdString();

    standIn.setHeld(QStringLiteral("/msv/job/J1"), false);
    standIn.releaseAll();
    ASSERT_TRUE(delegate->waitForOutcome());
    ExecutionService::sharedExecutionService().printQueue()->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(delegate->lines().last(), "failed 205");
    EXPECT_EQ(delegate->lines().filter("failed").size(), 1);
    // The file with the empty buffer was never sent, which leaves two uploads.
    EXPECT_EQ(requestsOf("POST").size(), 2);
    // After a failed upload the job must not be closed, since closing it would process a job with
    // a file not received.
    EXPECT_TRUE(requestsOf("GET").isEmpty());
}

TEST_F(OVPrintTest, CancelDuringUploadsDeletesTheJob)
{
    answerCreate(printJobAnswer(0, printJobXml("J1", 1)));
    standIn.setHeld(QStringLiteral("/msv/job/J1"), true);
    standIn.setAnswer("DELETE", QStringLiteral("/msv/job/J1"), printXml(200, printJobAnswer(0, printJobXml("J1", 10))));
    ASSERT_TRUE(OVPrint::print(threeFiles(), service, 1, delegate));
    ASSERT_TRUE(testsupport::waitUntil([this] { return standIn.heldCount() == 2; }, 60000));
    // The print has to have reported its job by now, because cancelPrint is given that job to find
    // the running print.
    ASSERT_TRUE(delegate->lastJob());
    // The delete goes to the uploads' address: it must not wait too.
    standIn.setHeld(QStringLiteral("/msv/job/J1"), false);

    OVPrint::cancelPrint(delegate->lastJob());
    ASSERT_TRUE(tickUntilCancelNoticed());
    ASSERT_TRUE(delegate->waitForOutcome());
    ExecutionService::sharedExecutionService().printQueue()->waitUntilAllOperationsAreFinished();
    // The print reported its first step as usual; the cancel then has to be the last word, with
    // code 207, and the job must not be closed.
    EXPECT_EQ(delegate->lines().first(), "status 1");
    EXPECT_EQ(delegate->lines().last(), "failed 207");
    EXPECT_EQ(delegate->lines().filter("failed").size(), 1);
    EXPECT_EQ(requestsOf("DELETE").size(), 1);
    EXPECT_TRUE(requestsOf("GET").isEmpty());
}

// A cancel that comes while the closing request is under way does not stop it. The service's
// answer decides: status 3 means the job is being processed, so the print completes and nothing is
// deleted.
TEST_F(OVPrintTest, CancelDuringClosingReportsOneOutcome)
{
    answerCreate(printJobAnswer(0, printJobXml("J1", 1)));
    standIn.setAnswer("POST", QStringLiteral("/msv/job/J1"),
        printXml(
            200, printJobAnswer(0, printJobXml("J1", 2, { "a.pdf:ACCEPTED", "b.pdf:ACCEPTED", "c.pdf:ACCEPTED" }))));
    standIn.setAnswer(
        "GET", QStringLiteral("/msv/job/process/J1"), printXml(200, printJobAnswer(0, printJobXml("J1", 3))));
    // Holds only the closing request, so one held request means that the uploads are done and the
    // close is waiting.
    standIn.setHeld(QStringLiteral("/msv/job/process/J1"), true);
    ASSERT_TRUE(OVPrint::print(threeFiles(), service, 1, delegate));
    ASSERT_TRUE(testsupport::waitUntil([this] { return standIn.heldCount() == 1; }, 60000));

    OVPrint::cancelPrint(delegate->lastJob());
    standIn.releaseAll();
    ASSERT_TRUE(delegate->waitForOutcome());
    ExecutionService::sharedExecutionService().printQueue()->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(delegate->lines(), QStringList({ "status 1", "status 3", "status 4", "complete" }));
    EXPECT_TRUE(requestsOf("DELETE").isEmpty());
}

// The same cancel as in the test before, but the closing answer leaves the job at status 2.
// Without the cancel this would fail with 203.
TEST_F(OVPrintTest, CancelDuringClosingOfAJobLeftBelowProcessingDeletesIt)
{
    answerCreate(printJobAnswer(0, printJobXml("J1", 1)));
    standIn.setAnswer("POST", QStringLiteral("/msv/job/J1"),
        printXml(
            200, printJobAnswer(0, printJobXml("J1", 2, { "a.pdf:ACCEPTED", "b.pdf:ACCEPTED", "c.pdf:ACCEPTED" }))));
    standIn.setAnswer(
        "GET", QStringLiteral("/msv/job/process/J1"), printXml(200, printJobAnswer(0, printJobXml("J1", 2))));
    standIn.setAnswer("DELETE", QStringLiteral("/msv/job/J1"), printXml(200, printJobAnswer(0, printJobXml("J1", 10))));
    standIn.setHeld(QStringLiteral("/msv/job/process/J1"), true);
    ASSERT_TRUE(OVPrint::print(threeFiles(), service, 1, delegate));
    ASSERT_TRUE(testsupport::waitUntil([this] { return standIn.heldCount() == 1; }, 60000));

    OVPrint::cancelPrint(delegate->lastJob());
    standIn.releaseAll();
    ASSERT_TRUE(delegate->waitForOutcome());
    ExecutionService::sharedExecutionService().printQueue()->waitUntilAllOperationsAreFinished();
    // The cancel wins over the close's own failure: one report, and the job is deleted.
    EXPECT_EQ(delegate->lines(), QStringList({ "status 1", "status 3", "failed 207" }));
    EXPECT_EQ(requestsOf("DELETE").size(), 1);
}

// Each ID leads to another outcome: a job gives "fetched", a 404 with code 7 gives 206, an answer
// without a job 204, a 500 with an empty body 0, and an empty ID 209.
TEST_F(OVPrintTest, JobFetchOutcomes)
{
    standIn.setAnswer("GET", QStringLiteral("/msv/job/J1"), printXml(200, printJobAnswer(0, printJobXml("J1", 4))));
    standIn.setAnswer("GET", QStringLiteral("/msv/job/J2"), printXml(404, printJobAnswer(7, "")));
    standIn.setAnswer("GET", QStringLiteral("/msv/job/J3"), printXml(200, printJobAnswer(0, "")));
    standIn.setAnswer("GET", QStringLiteral("/msv/job/J4"), printXml(500, {}));
    for (const char *id : { "J1", "J2", "J3", "J4", "" }) {
        auto asked = std::make_shared<OVJob>();
        asked->setJobId(QString::fromLatin1(id));
        ASSERT_TRUE(OVPrint::jobFetch(asked, user, delegate));
    }
    // Five fetches share one recorder, so the wait is for five lines and not for the first
    // outcome.
    ASSERT_TRUE(testsupport::waitUntil([this] { return delegate->lines().size() == 5; }, 60000));
    // Compared in order, so the outcomes must come in the order in which the fetches were asked
    // for. The last line ends in a space because its ID is empty.
    EXPECT_EQ(delegate->lines(),
        QStringList(
            { "fetched J1", "fetch failed 206 J2", "fetch failed 204 J3", "fetch failed 0 J4", "fetch failed 209 " }));
}

// One cancel has to reach two fetches of the same job. The running one reports 207, and the one
// still queued ends without calling its delegate or sending a request. The held answer is not
// released first, so the running fetch has to end by the cancel itself.
TEST_F(OVPrintTest, CancelReachesARunningJobFetch)
{
    standIn.setHeld(QStringLiteral("/msv/job/J5"), true);
    standIn.setAnswer("GET", QStringLiteral("/msv/job/J5"), printXml(200, printJobAnswer(0, printJobXml("J5", 4))));
    auto asked = std::make_shared<OVJob>();
    asked->setJobId(QStringLiteral("J5"));
    ASSERT_TRUE(OVPrint::jobFetch(asked, user, delegate));
    ASSERT_TRUE(testsupport::waitUntil([this] { return standIn.heldCount() == 1; }, 60000));
    // A second fetch of the job waits in the queue behind the first: it goes without a word.
    auto waiting = std::make_shared<PrintRecorder>();
    ASSERT_TRUE(OVPrint::jobFetch(asked, user, waiting));
    OVPrint::cancelPrint(asked);
    ASSERT_TRUE(delegate->waitForOutcome());
    ExecutionService::sharedExecutionService().printQueue()->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(delegate->lines(), QStringList { "fetch failed 207 J5" });
    EXPECT_TRUE(waiting->lines().isEmpty());
    // The one request belongs to the first fetch.
    EXPECT_EQ(standIn.requestCount(), 1);
}

// Each call leaves out one argument and has to return false with a fitting error at once, instead
// of reporting through the delegate later.
TEST_F(OVPrintTest, MissingArgumentsAreRefusedAndNothingIsQueued)
{
    struct Case
    {
        std::function<bool(platform::ErrorPtr *)> call;
        QString message;
    };
    const Case cases[] = {
        { [this](platform::ErrorPtr *e) { return OVPrint::print({}, service, 1, delegate, e); },
            "Invalid argument provided. PrintableContent can not be nil." },
        { [this](platform::ErrorPtr *e) { return OVPrint::print(threeFiles(), nullptr, 1, delegate, e); },
            "Invalid argument provided. Service can not be nil." },
        { [this](platform::ErrorPtr *e) { return OVPrint::jobFetch(nullptr, user, delegate, e); },
            "Invalid argument provided. Job can not be nil." },
        { [this](platform::ErrorPtr *e) { return OVPrint::jobFetch(std::make_shared<OVJob>(), nullptr, delegate, e); },
            "Invalid argument provided. User can not be nil." },
    };
    for (const Case &row : cases) {
        // Null again for each row, so an error left from the row before cannot pass for this one.
        platform::ErrorPtr error;
        EXPECT_FALSE(row.call(&error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), OVConfig::InvalidArgumentErrorDomain);
        EXPECT_EQ(error->localizedDescription(), row.message);
    }
    // A refused call must not leave an operation behind that would run after the test has moved
    // on.
    EXPECT_EQ(ExecutionService::sharedExecutionService().printQueue()->operationCount(), 0);
}
