/*
 * Exercises the base print service through fakes: how services compare, which identifiers they
 * derive, how submitted jobs enter and leave the job list, and how delegates hear of a resolve. A
 * submission makes a job, adds it to jobs() and registers the service as a delegate of that job;
 * completion or removal undoes both. Switches on the fake, such as makesJobs and papers, steer the
 * base code between calls, and its counters show how often a build ran. The order of calls inside
 * a test therefore matters, while each test builds its own services.
 */
#include "GBPrintInfo.h"
#include "GBPrintableContent.h"
#include "PrintServiceFakes.h"

#include <gtest/gtest.h>

namespace {

class ResolveListener : public MPServiceDelegate
{
public:
    // A count, not a flag, so a delegate that is told twice for one resolve is noticed.
    int resolved = 0;
    void serviceDidResolveAttributes(MPService *) override { ++resolved; }
};

} // namespace

TEST(GBPrintServiceBase, EqualityFollowsClassIdentifierAndType)
{
    const QString raster = GBPrintService::TRAKPrintServiceType;
    const QString cloud = GBPrintService::GBCPPrintServiceType;
    FakePrintService a(raster, "SN1");
    FakePrintService sameAsA(raster, "SN1");
    FakePrintService otherType(cloud, "SN1");
    FakePrintService otherSerial(raster, "SN2");
    EXPECT_TRUE(a.isEqual(sameAsA));
    EXPECT_FALSE(a.isEqual(otherType));
    EXPECT_FALSE(a.isEqual(otherSerial));

    // Without serial number and name there is no identifier: equal only to itself.
    FakePrintService anonymous(raster, QString(), QString());
    FakePrintService anonymous2(raster, QString(), QString());
    EXPECT_TRUE(anonymous.isEqual(anonymous));
    EXPECT_FALSE(anonymous.isEqual(anonymous2));

    // The receiver's class decides.
    FakeDerivedPrintService derived(raster, "SN1");
    // The comparison is not symmetric: the derived service passes as one of a's class, but a does
    // not pass as one of the derived class. Swapping receiver and argument can change the answer.
    EXPECT_TRUE(a.isEqual(derived));
    EXPECT_FALSE(derived.isEqual(a));
}

TEST(GBPrintServiceBase, IdentifierAndStorageIdentifier)
{
    FakePrintService withSerial(GBPrintService::TRAKPrintServiceType, "SN1", "Model X");
    EXPECT_EQ(withSerial.identifier(), "SN1");
    // The type is part of the storage key, so two services with serial SN1 but different types get
    // different keys.
    EXPECT_EQ(withSerial.storageIdentifier(), "SN1_TRAKPrintServiceType");

    FakePrintService byName(GBPrintService::TRAKPrintServiceType, QString(), "Model X");
    // The name is only a fallback: withSerial above has both and answers with its serial number.
    EXPECT_EQ(byName.identifier(), "Model X");

    FakePrintService noType(QString(), "SN1");
    // Both halves are required. If either is missing the result is a null string, not a partial
    // key such as "SN1_".
    EXPECT_TRUE(noType.storageIdentifier().isNull());
    FakePrintService noIdentity(GBPrintService::TRAKPrintServiceType, QString(), QString());
    EXPECT_TRUE(noIdentity.storageIdentifier().isNull());
}

TEST(GBPrintServiceBase, SubmittedJobsJoinTheListUnlessNoneIsMade)
{
    FakePrintService service(GBPrintService::TRAKPrintServiceType, "SN1");
    auto info = std::make_shared<GBPrintInfo>();
    auto content = std::make_shared<GBPrintableContent>();

    const auto job = service.submitJobWithPrintableContent(content, info);
    ASSERT_TRUE(job);
    EXPECT_EQ(service.jobs(), QList<GBPrintService::JobPtr> { job });
    EXPECT_TRUE(job->delegates().contains(&service));
    EXPECT_TRUE(service.isPrinting());
    EXPECT_TRUE(service.startJob(job));
    // Only a job from the service's own list can be started; this one was never submitted.
    EXPECT_FALSE(service.startJob(std::make_shared<FakeJob>(info)));
    // No preview job, no job.
    EXPECT_FALSE(service.submitJobForPreviewJob(nullptr, info));

    service.makesJobs = false;
    EXPECT_FALSE(service.submitJobWithPrintableContents({ content }, info));
    EXPECT_FALSE(service.submitJobWithPrintJob(job, info));
    // The refused submissions above add nothing and leave the first job in place.
    EXPECT_EQ(service.jobs().size(), 1);

    // A completed job leaves the list and the service stops listening to it.
    service.jobDidComplete(job.get());
    // The local pointer keeps the job alive after the list lets go of it, so its delegates can
    // still be read below.
    EXPECT_TRUE(service.jobs().isEmpty());
    EXPECT_FALSE(job->delegates().contains(&service));
}

TEST(GBPrintServiceBase, RemovingAllJobsCancelsOnlyThoseProcessing)
{
    auto info = std::make_shared<GBPrintInfo>();
    // Declared outside the inner block so that the jobs outlive the service and can be inspected
    // after its destructor has run.
    std::shared_ptr<FakeJob> running, waiting;
    {
        FakePrintService service(GBPrintService::TRAKPrintServiceType, "SN1");
        running = std::static_pointer_cast<FakeJob>(service.submitJobWithPrintableContent(nullptr, info));
        waiting = std::static_pointer_cast<FakeJob>(service.submitJobWithPrintableContent(nullptr, info));
        running->processing = true;

        service.printServiceBecameUnavailable();
        EXPECT_EQ(running->serviceErrors, 1);
        EXPECT_EQ(waiting->serviceErrors, 1);

        service.removeAllJobs();
        EXPECT_TRUE(service.jobs().isEmpty());
        EXPECT_EQ(running->cancels, 1);
        EXPECT_EQ(waiting->cancels, 0);
        EXPECT_TRUE(running->delegates().isEmpty());
        EXPECT_TRUE(waiting->delegates().isEmpty());

        // A service that goes away cancels what still runs.
        service.addJob(running);
    }
    // The processing flag is still set when the job is added again, so the destructor cancels it
    // once more: one from removeAllJobs() plus one makes 2.
    EXPECT_EQ(running->cancels, 2);
    EXPECT_TRUE(running->delegates().isEmpty());
}

TEST(GBPrintServiceBase, PapersAreBuiltOncePresetsEveryTime)
{
    FakePrintService service(GBPrintService::TRAKPrintServiceType, "SN1");
    // Nothing built is asked for again.
    EXPECT_FALSE(service.availablePapers());
    service.papers = QList<GBPaper> { GBPaper("iso-a4", { 595, 842 }, { 0, 0, 595, 842 }) };
    EXPECT_EQ(service.availablePapers()->size(), 1);
    service.availablePapers();
    // Three calls give two builds: the first finds nothing and is not remembered, the second
    // builds the list, the third reuses it.
    EXPECT_EQ(service.paperBuilds, 2);

    EXPECT_EQ(service.supportedPresets().size(), GBPrintPreset::defaultPresets().size());
    service.supportedPresets();
    // Presets are not kept between calls, so two calls mean two builds.
    EXPECT_EQ(service.presetBuilds, 2);
}

TEST(GBPrintServiceBase, BaseAnswersAndImmediateResolve)
{
    FakePrintService service(GBPrintService::TRAKPrintServiceType, "SN1");
    EXPECT_TRUE(service.isResolved());
    EXPECT_TRUE(service.isReady());
    EXPECT_TRUE(service.canPrintDocuments());
    EXPECT_FALSE(service.isExtendedResolving());
    EXPECT_FALSE(service.printModesConstrainsForPrintInfo(GBPrintInfo()));
    EXPECT_FALSE(service.previewJobWithMIMEType("application/pdf"));
    EXPECT_FALSE(service.modelInfo());

    // The MIME type check goes through the document-type table.
    EXPECT_TRUE(service.canPrintContentOfMIMEType("application/pdf"));
    EXPECT_FALSE(service.canPrintContentOfMIMEType("text/x-unknown"));

    ResolveListener first, second;
    service.addDelegate(&first);
    service.addDelegate(&second);
    service.resolve();
    // The base resolve reports before it returns, so the counts can be read without waiting.
    EXPECT_EQ(first.resolved, 1);
    EXPECT_EQ(second.resolved, 1);
    service.removeDelegate(&first);
    service.resolve();
    EXPECT_EQ(first.resolved, 1);
    EXPECT_EQ(second.resolved, 2);
}
