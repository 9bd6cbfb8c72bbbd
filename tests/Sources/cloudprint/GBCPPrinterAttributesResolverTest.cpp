#include "GBCPPrinterAttributesResolver.h"

#include "CloudPrintersTestSupport.h"

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Plays both roles of the delegate: it answers what to resolve and records what was told. The
// attributes passed with success are ignored, since the tests read them from the resolver
// afterwards.
class ResolverAnswers : public GBCPPrinterAttributesResolverDelegate
{
public:
    // Unset means that the delegate has no opinion. The resolver then reads the processing
    // elements and the status, and for one made from an address the e-mail details too.
    std::optional<bool> email, processingElements, status;
    QStringList events;
    platform::ErrorPtr error;
    bool finished = false;

    void printerAttributesResolverWillResolve(GBCPPrinterAttributesResolver *) override { events << "will resolve"; }
    std::optional<bool> printerAttributesResolverShouldResolveEmail(GBCPPrinterAttributesResolver *) override
    {
        return email;
    }
    std::optional<bool> printerAttributesResolverShouldResolveProcessingElements(
        GBCPPrinterAttributesResolver *) override
    {
        return processingElements;
    }
    std::optional<bool> printerAttributesResolverShouldResolveStatus(GBCPPrinterAttributesResolver *) override
    {
        return status;
    }
    void printerAttributesResolverDidResolveAttributes(GBCPPrinterAttributesResolver *, const QVariantMap &) override
    {
        events << "resolved";
        finished = true;
    }
    void printerAttributesResolverDidFinishWithError(
        GBCPPrinterAttributesResolver *, const platform::ErrorPtr &e) override
    {
        events << "failed";
        error = e;
        finished = true;
    }
};

class GBCPPrinterAttributesResolverTest : public cloudprinttest::CloudPrintServiceFixture
{
protected:
    void SetUp() override
    {
        CloudPrintServiceFixture::SetUp();
        standIn().setPrinterState("P100", "Ready", true);
        ASSERT_FALSE(signIn().isEmpty());
    }

    // Runs the resolver to its end; the steps the stand-in saw.
    QStringList run(GBCPPrinterAttributesResolver &resolver, ResolverAnswers &answers)
    {
        // Cleared so that a second run with the same answers does not end its wait at once on the
        // first run's result. The events are not cleared and add up over runs.
        answers.finished = false;
        // Counting from here leaves the sign-in and earlier runs out of the returned steps.
        const int before = requestCount();
        resolver.setDelegate(&answers);
        resolver.start();
        EXPECT_TRUE(testsupport::waitUntil([&] {
            clock.advance(0ms);
            return answers.finished;
        }));
        return cloudprinttest::printerStepsSince(standIn(), before);
    }
};

} // namespace

TEST_F(GBCPPrinterAttributesResolverTest, ByEmailReadsTheListThenThePrinterAndItsDetails)
{
    auto resolver = GBCPPrinterAttributesResolver::createWithPrinterEmail(standIn().printerEmail("P100"));
    ASSERT_NE(resolver, nullptr);
    ResolverAnswers answers;
    // The order follows from what each step needs: the list query turns the address into a
    // printer, and the details are then read from that printer.
    EXPECT_EQ(run(*resolver, answers),
        QStringList({ "Printers?emailid", "Printer", "Email", "ProcessingElements", "Status" }));
    EXPECT_EQ(answers.events, QStringList({ "will resolve", "resolved" }));
    EXPECT_EQ(resolver->status(), GBCPPrinterAttributesResolver::Resolved);

    const QVariantMap record = resolver->attributes().value_or(QVariantMap());
    EXPECT_EQ(record.value("email"), "studio-inkjet@print.example");
    EXPECT_EQ(record.value("link"), "/devices/printers/P100/");
    EXPECT_EQ(record.value("ID"), "P100");
    EXPECT_EQ(record.value("makeAndModel"), "Orvio InkStudio 7500");
    EXPECT_EQ(record.value("serialNumber"), "SN7500A1");
    EXPECT_EQ(record.value("location").toMap().value("city"), "Lyon");
    // Coordinates stay text, so the trailing zeros of "45.7400" are kept. Converting them to a
    // number would lose these.
    EXPECT_EQ(record.value("geoLocation").toMap().value("latitude"), "45.7400");
    const QVariantMap elements = record.value("processingElements").toMap();
    EXPECT_EQ(elements.value("marginType").toStringList(), QStringList({ "Normal", "MarginLess" }));
    const QVariantList bins = elements.value("inputBin").toList();
    // Has to hold before the bins are taken by index, as at(1) on a shorter list is out of range.
    ASSERT_EQ(bins.size(), 2);
    EXPECT_EQ(bins.at(1).toMap().value("name"), "PhotoTray");
    EXPECT_EQ(
        bins.at(1).toMap().value("supportedMediaType").toStringList(), QStringList({ "LightGlossy", "NQGlossy220" }));
    EXPECT_EQ(bins.at(0).toMap().value("defaultMediaSize"), "IsoA4_210x297mm");
    const QVariantMap status = record.value("status").toMap();
    EXPECT_EQ(status.value("state"), "Ready");
    EXPECT_EQ(status.value("connection"), true);
    EXPECT_EQ(status.value("isAcceptingJobs"), true);
}

TEST_F(GBCPPrinterAttributesResolverTest, ByLinkNeverReadsTheList)
{
    auto resolver = GBCPPrinterAttributesResolver::createWithPrinterLink("/devices/printers/P300/");
    ASSERT_NE(resolver, nullptr);
    ResolverAnswers answers;
    // Leaves out the "Email" step. The list query falls away for another reason: the link already
    // says where the printer is.
    answers.email = false;
    EXPECT_EQ(run(*resolver, answers), QStringList({ "Printer", "ProcessingElements", "Status" }));
    const QVariantMap record = resolver->attributes().value_or(QVariantMap());
    EXPECT_FALSE(record.contains("email"));
    // A printer without any location field still has the dictionary.
    EXPECT_EQ(record.value("location"), QVariantMap());
    // An offline printer resolves like any other. Being disconnected is a value in its status, not
    // a failure of the resolver.
    EXPECT_EQ(record.value("status").toMap().value("connection"), false);
}

TEST_F(GBCPPrinterAttributesResolverTest, ASecondStartReadsOnlyWhatIsAskedAndKeepsTheRecord)
{
    auto resolver = GBCPPrinterAttributesResolver::createWithPrinterEmail(standIn().printerEmail("P100"));
    ResolverAnswers answers;
    run(*resolver, answers);
    ASSERT_EQ(resolver->status(), GBCPPrinterAttributesResolver::Resolved);

    // Changed between the runs, so that a fresh status can be told from the one kept from the
    // first run.
    standIn().setPrinterState("P100", "ReadyWithWarning", true);
    answers.email = false;
    answers.processingElements = false;
    answers.status = true;
    // Not even the "Printer" step is repeated, since the record of the first run already holds the
    // link. The new status replaces the old one and the other entries stay.
    EXPECT_EQ(run(*resolver, answers), QStringList({ "Status" }));
    const QVariantMap record = resolver->attributes().value_or(QVariantMap());
    EXPECT_EQ(record.value("status").toMap().value("state"), "ReadyWithWarning");
    EXPECT_EQ(record.value("makeAndModel"), "Orvio InkStudio 7500");
    EXPECT_EQ(record.value("email"), "studio-inkjet@print.example");
    // Not asked for now, yet kept from the first run.
    EXPECT_TRUE(record.contains("processingElements"));
}

TEST_F(GBCPPrinterAttributesResolverTest, AnAddressWithoutAPrinterFailsAtThePrinterStep)
{
    auto resolver = GBCPPrinterAttributesResolver::createWithPrinterEmail("nobody@print.example");
    ResolverAnswers answers;
    // The query itself succeeds but yields no printer, so the run ends before a "Printer" request
    // is sent. The error is the resolver's own and not one from the server.
    EXPECT_EQ(run(*resolver, answers), QStringList({ "Printers?emailid" }));
    EXPECT_EQ(answers.events, QStringList({ "will resolve", "failed" }));
    ASSERT_NE(answers.error, nullptr);
    EXPECT_EQ(answers.error->domain(), "CloudPrintDomain");
    EXPECT_EQ(answers.error->code(), -1);
    EXPECT_EQ(resolver->status(), GBCPPrinterAttributesResolver::Failed);
    // After a failure there is no record at all, as opposed to an empty one, so callers can tell
    // the two apart.
    EXPECT_FALSE(resolver->attributes().has_value());
}

TEST_F(GBCPPrinterAttributesResolverTest, NothingToStartFromAndStartWhileResolving)
{
    EXPECT_EQ(GBCPPrinterAttributesResolver::createWithPrinterEmail(QString()), nullptr);
    EXPECT_EQ(GBCPPrinterAttributesResolver::createWithPrinterLink(QString()), nullptr);

    // Neither link nor e-mail: a failure without an error, at once.
    GBCPPrinterAttributesResolver empty;
    ResolverAnswers answers;
    empty.setDelegate(&answers);
    empty.start();
    // "will resolve" is missing because nothing was begun. The failure is told from within
    // start(), which is why no wait is needed.
    EXPECT_EQ(answers.events, QStringList({ "failed" }));
    EXPECT_EQ(answers.error, nullptr);
    EXPECT_EQ(empty.status(), GBCPPrinterAttributesResolver::Failed);

    auto resolver = GBCPPrinterAttributesResolver::createWithPrinterLink("/devices/printers/P200/");
    ResolverAnswers running;
    resolver->setDelegate(&running);
    resolver->start();
    clock.advance(0ms);
    ASSERT_EQ(resolver->status(), GBCPPrinterAttributesResolver::Resolving);
    // Kept to compare with after the second start(). A restart would replace the operation, and
    // the events at the end would then show "will resolve" twice.
    const auto operation = resolver->operation();
    resolver->start();
    EXPECT_EQ(resolver->operation(), operation);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        clock.advance(0ms);
        return running.finished;
    }));
    EXPECT_EQ(running.events, QStringList({ "will resolve", "resolved" }));
}
