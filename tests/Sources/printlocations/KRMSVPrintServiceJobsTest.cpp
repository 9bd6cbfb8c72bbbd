/*
 * Checks how a print location turns content into upload jobs, how long jobs and locations keep
 * each other alive, and how a location resolves through the fake service manager. Content passed
 * to a submit call becomes one job whose documents carry the titles under test. Resolving sends a
 * find request, and the answer or failure given by the test comes back to a ResolveOutcome
 * delegate as a line of text. The fake manager's current user decides whether a request is sent
 * and for whom, so the tests set it before calling resolve().
 */
#include "KRMSRPrintService.h"
#include "KRMSVFileDocument.h"
#include "KRMSVImageDocument.h"
#include "KRMSVPrintLocationJob.h"
#include "KRMSVServiceFindRequest.h"
#include "MSVEnterpriseSDK/OVSearch.h"

#include "FakeMSVServiceManager.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrintableContent.h"
#include "TestSupport.h"
#include "foundation/KRFile.h"
#include "platform/Scheduler.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The directory is made from the service itself and so is known by its ID only. The user defaults
// to null, and the sign-in test passes the anonymous one.
KRMSVPrintService::Ptr jobsLocation(const OVUserPtr &user = nullptr)
{
    auto service = std::make_shared<OVService>();
    service->setServiceId(QStringLiteral("31"));
    service->setDirectoryId(QStringLiteral("dir-s"));
    service->setUser(user);
    return KRMSVPrintService::create<KRMSRPrintService>(
        service, KRMSVPrintServiceDirectory::createWithOVService(service));
}

std::shared_ptr<GBPrintableContent> fileContent(const QString &title)
{
    // The title is also the file name, so a document title that equals it can be told from one set
    // by a job name.
    const QString path = testsupport::freshFolder(QStringLiteral("msv-jobs")) + QStringLiteral("/") + title;
    testsupport::writeFile(path, "%PDF-1.4\n");
    auto content = std::make_shared<GBPrintableContent>();
    content->setContentFile(KRFile::fileWithPath(path));
    content->setContentMIMEType(QStringLiteral("application/pdf"));
    content->setContentTitle(title);
    return content;
}

std::shared_ptr<GBPrintableContent> imageContent()
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    auto content = std::make_shared<GBPrintableContent>();
    content->setImageContent(image);
    return content;
}

QString titleOfOnlyDocument(const GBPrintService::JobPtr &job)
{
    const auto upload = std::dynamic_pointer_cast<KRMSVPrintLocationJob>(job);
    const auto document = upload ? std::dynamic_pointer_cast<KRMSVDocument>(upload->jobDocument()) : nullptr;
    return document ? document->title() : QStringLiteral("<none>");
}

struct ResolveOutcome : MPServiceDelegate
{
    void serviceDidResolveAttributes(MPService *) override { lines << QStringLiteral("resolved"); }
    void serviceDidNotResolve(MPService *, const platform::ErrorPtr &error) override
    {
        // The error can be null, which gives a bare "not resolved". That keeps an answer which was
        // not good enough apart from a request that failed.
        lines << (error ? QStringLiteral("not resolved %1 %2").arg(error->domain()).arg(error->code())
                        : QStringLiteral("not resolved"));
    }
    QStringList lines;
};

} // namespace

TEST(KRMSVPrintServiceJobs, FilesAndImagesBecomeOneUploadJobNamedAfterTheirKind)
{
    const auto location = jobsLocation();
    struct Case
    {
        const char *what;
        std::shared_ptr<GBPrintableContent> content;
        QString jobName;
        QString expectedTitle; // empty: no job
    };
    // A single file without a job name is titled "Document", not after its content title a.pdf. A
    // job name replaces that, an image falls back to "Image.pdf", and content with neither file
    // nor image gives no job.
    const Case cases[] = {
        { "file without a job name", fileContent(QStringLiteral("a.pdf")), QString(), QStringLiteral("Document") },
        { "file with a job name", fileContent(QStringLiteral("a.pdf")), QStringLiteral("Minutes.pdf"),
            QStringLiteral("Minutes.pdf") },
        { "image without a job name", imageContent(), QString(), QStringLiteral("Image.pdf") },
        { "neither", std::make_shared<GBPrintableContent>(), QString(), QString() },
    };
    for (const Case &c : cases) {
        auto info = std::make_shared<GBPrintInfo>();
        // The name is set only when the case has one, so the info otherwise keeps its default.
        if (!c.jobName.isNull())
            info->setJobName(c.jobName);
        const auto job = location->submitJobWithPrintableContent(c.content, info);
        if (c.expectedTitle.isEmpty()) {
            EXPECT_EQ(job, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(job, nullptr) << c.what;
        EXPECT_EQ(titleOfOnlyDocument(job), c.expectedTitle) << c.what;
        EXPECT_EQ(location->jobs().last(), job) << c.what;
    }

    // Several contents: only the files, under their own titles, in one job.
    const auto several = std::dynamic_pointer_cast<KRMSVPrintLocationJob>(location->submitJobWithPrintableContents(
        { fileContent(QStringLiteral("x.pdf")), imageContent(), fileContent(QStringLiteral("y.pdf")) },
        std::make_shared<GBPrintInfo>()));
    ASSERT_NE(several, nullptr);
    // Three contents give two documents because the image is left out, which moves y.pdf from
    // place 2 to index 1.
    ASSERT_EQ(several->jobDocuments().size(), 2);
    EXPECT_EQ(several->adjustedDocuments().at(1)->title(), QStringLiteral("y.pdf"));

    // A foreign job is left alone.
    EXPECT_FALSE(location->startJob(std::make_shared<FakeJob>(std::make_shared<GBPrintInfo>())));
    // Never started, the jobs are let go.
    location->removeAllJobs();
}

// A job holds its location without keeping it: a location whose job never ends goes with the job
// once nothing else holds it, and a job held elsewhere then has no location.
TEST(KRMSVPrintServiceJobs, ALocationWhoseJobNeverEndsGoesWithIt)
{
    // Weak pointers watch the first job and the location without keeping them alive. keptJob is
    // strong on purpose and outlasts the block.
    std::weak_ptr<KRMSVPrintService> goneLocation;
    std::weak_ptr<GBPrintJob> goneJob;
    std::shared_ptr<KRMSVPrintLocationJob> keptJob;
    {
        const auto location = jobsLocation();
        const auto job = location->submitJobWithPrintableContent(fileContent(QStringLiteral("a.pdf")),
            std::make_shared<GBPrintInfo>());
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(std::dynamic_pointer_cast<KRMSVPrintLocationJob>(job)->printService(), location);
        keptJob = std::dynamic_pointer_cast<KRMSVPrintLocationJob>(location->submitJobWithPrintableContent(
            fileContent(QStringLiteral("b.pdf")), std::make_shared<GBPrintInfo>()));
        ASSERT_NE(keptJob, nullptr);
        goneLocation = location;
        goneJob = job;
    }
    // The block held the last outside reference to the location. If its unfinished jobs held it
    // strongly, the two would keep each other alive and neither pointer would expire.
    EXPECT_TRUE(goneLocation.expired());
    EXPECT_TRUE(goneJob.expired());
    EXPECT_EQ(keptJob->printService(), nullptr);
    // The message must still be available when printService() returns null, so it cannot depend on
    // the location.
    EXPECT_FALSE(keptJob->progressMessage().isEmpty());
}

TEST(KRMSVPrintServiceResolve, AsksTheRequestManagerAndTakesItsAnswer)
{
    // Time moves only through clock.advance(), so the test can look at the state before and after
    // the delayed refusal.
    platform::ScopedManualScheduler clock;
    testsupport::FakeMSVServiceManager sdk;
    ResolveOutcome outcome;

    // A user that is not activated: refused a moment later, nothing asked.
    sdk.user = std::make_shared<OVUser>();
    auto waiting = jobsLocation(sdk.user);
    waiting->addDelegate(&outcome);
    waiting->resolve();
    // Nothing may arrive inside resolve() itself; the refusal comes only once the clock has moved.
    EXPECT_TRUE(outcome.lines.isEmpty());
    clock.advance(100ms);
    EXPECT_EQ(outcome.lines, QStringList { "not resolved MSVServiceErrorDomain 0" });
    EXPECT_TRUE(sdk.all.isEmpty());
    waiting->removeDelegate(&outcome);
    outcome.lines.clear();

    sdk.user->setIsActivated(true);
    // An archive round trip gives a location without its service object. The find request must
    // therefore be built from the saved IDs, 31 and dir-s.
    const auto restored = platform::KeyedUnarchiver::unarchiveObjectOfClass<KRMSRPrintService>(
        platform::KeyedArchiver::archivedData(*jobsLocation()));
    restored->addDelegate(&outcome);
    restored->resolve();
    restored->resolve();
    ASSERT_EQ(sdk.pending.size(), 1) << "a running resolution is not asked again";
    const auto find = std::dynamic_pointer_cast<KRMSVServiceFindRequest>(sdk.pending.constFirst());
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->service()->serviceId(), QStringLiteral("31"));
    EXPECT_EQ(find->service()->directoryId(), QStringLiteral("dir-s"));
    EXPECT_EQ(find->user(), sdk.user);
    EXPECT_TRUE(restored->isResolving());

    // Without a directory a signed-in user's location does not resolve.
    auto answer = std::make_shared<KRMSVServiceFindResponse>();
    // The answer has a service but no directory, so the outcome is "not resolved" without an
    // error, and the location can be resolved again.
    answer->service = find->service();
    sdk.answer(answer);
    EXPECT_EQ(outcome.lines, QStringList { "not resolved" });
    EXPECT_FALSE(restored->isResolving());

    restored->resolve();
    answer = std::make_shared<KRMSVServiceFindResponse>();
    // The answer carries a copy with the same ID, so the new status is not set on the service
    // object of the earlier request.
    answer->service = std::make_shared<OVService>(*find->service());
    answer->service->setStatus(QStringLiteral("online"));
    answer->directory = std::make_shared<OVDirectory>();
    answer->directory->setDirectoryId(QStringLiteral("dir-s"));
    // The accelerated flag of the answer is what makes the location a secure queue.
    answer->accelerated = true;
    sdk.answer(answer);
    EXPECT_EQ(outcome.lines.last(), QStringLiteral("resolved"));
    EXPECT_TRUE(restored->isSecureQueue());
    EXPECT_TRUE(restored->isAvailable());

    restored->resolve();
    sdk.fail();
    EXPECT_EQ(outcome.lines.last(), QStringLiteral("not resolved MSVSDKErrorDomain 1"));
    restored->removeDelegate(&outcome);
}

// A location found by a search before sign-in carries the anonymous SDK user, which the SDK does
// not know once someone has signed in: after sign-in it is resolved and printed to as that user.
TEST(KRMSVPrintServiceResolve, ALocationFoundBeforeSignInActsForTheUserSignedInSince)
{
    platform::ScopedManualScheduler clock;
    testsupport::FakeMSVServiceManager sdk;
    const auto location = jobsLocation(OVSearch::anonymousUser());
    // An empty address marks the anonymous user, so this confirms the starting state before
    // someone signs in.
    ASSERT_TRUE(location->service()->user()->emailAddress().isEmpty());

    sdk.user = std::make_shared<OVUser>();
    sdk.user->setEmailAddress(QStringLiteral("reader@example.org"));
    sdk.user->setIsActivated(true);
    location->resolve();
    ASSERT_EQ(sdk.pending.size(), 1);
    const auto find = std::dynamic_pointer_cast<KRMSVServiceFindRequest>(sdk.pending.constFirst());
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->user(), sdk.user);
    // The user is replaced on the service inside the request as well as on the request itself, so
    // the two agree.
    EXPECT_EQ(find->service()->user(), sdk.user);
    sdk.fail();

    // A job made for what is on screen prints as the signed-in user too.
    const auto other = jobsLocation(OVSearch::anonymousUser());
    const auto job
        = other->submitJobWithPrintableContent(fileContent(QStringLiteral("a.pdf")), std::make_shared<GBPrintInfo>());
    ASSERT_NE(job, nullptr);
    // Submitting alone replaces the user. This location was never resolved, so the change does not
    // depend on resolve().
    EXPECT_EQ(other->service()->user(), sdk.user);
}
