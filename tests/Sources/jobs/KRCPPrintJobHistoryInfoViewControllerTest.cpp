/*
 * Tests the detail screen of a cloud print job: its printer row, file list, progress message,
 * status section and the requests it passes on. The tests change the cloud job or its history
 * record, or call the printer search callbacks by hand, and then look at the screen's sections.
 * Some changes reach an open screen on their own, such as the progress message, while the status
 * test calls update() itself. Documents are set before the screen is opened.
 */
#include "JobDetailScreenTestSupport.h"

#include "KRCPPrintJobHistoryInfoViewController.h"
#include "KRCPPrinterInfoSection.h"
#include "KRFilesListSection.h"
#include "KRProgressSection.h"

#include "GBCPPrintService.h"
#include "GBCloudPrintJobStatus.h"
#include "GBCloudPrintPrintJobDocument.h"
#include "GBPrintersManager.h"

#include "platform/ui/Label.h"

namespace jobdetailtest {

struct CloudDetailScreenTest : DetailScreenFixture
{
    // The record is built from this object, so it must stay declared first; tests change the job
    // through this pointer after the record exists.
    std::shared_ptr<GBCloudPrintPrintJob> cloudJob = cloudPrintJobWithID(QStringLiteral("cloud-1"));
    std::shared_ptr<MPCPPrintJobHistoryJob> record = std::make_shared<MPCPPrintJobHistoryJob>(cloudJob);
    // Passed as the sender when tests call the search callbacks directly, so the results do not
    // depend on a real printer search.
    GBPrintersManager *printers = &GBPrintersManager::defaultManager();

    static GBPrinter::Ptr cloudPrinter(const QString &id, const QString &email)
    {
        return GBPrinter::printerWithPrintService(GBCPPrintService::createWithIDAndEmail(id, email));
    }
    static void setDocuments(GBCloudPrintPrintJob &job, const QStringList &names)
    {
        QList<std::shared_ptr<GBCloudPrintPrintJobDocument>> elements;
        for (const QString &name : names) {
            auto description = std::make_shared<GBCloudPrintPrintJobDocumentDescription>();
            // A null name leaves the description without one, which is how a test makes an unnamed
            // document; an empty but non-null string would be set.
            if (!name.isNull())
                description->setName(name);
            auto document = std::make_shared<GBCloudPrintPrintJobDocument>();
            document->setDocumentDescription(description);
            elements << document;
        }
        // Replaces the job's whole document list, so the helper can be called repeatedly on the
        // same job.
        auto documents = std::make_shared<GBCloudPrintPrintJobDocuments>();
        documents->setElements(elements);
        job.setDocuments(documents);
    }
    // Gives the first row of the printer section, or null when the screen has no such section, so
    // a null result is how tests see that the place is left out.
    static platform::ui::TableViewCell *printerRow(KRCPPrintJobHistoryInfoViewController &screen)
    {
        for (const auto &section : screen.sections())
            if (qobject_cast<KRCPPrinterInfoSection *>(section.get()))
                return section->cellForRowIndex(0, screen.tableView());
        return nullptr;
    }
};

TEST_F(CloudDetailScreenTest, NamelessCloudPrinterShowsItsEmailAndOtherJobsPrintersAreIgnored)
{
    auto screen = open<KRCPPrintJobHistoryInfoViewController>(record);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->printer(), nullptr);
    // Nothing is known of the printer yet: no empty place row.
    EXPECT_EQ(printerRow(*screen), nullptr);

    // Another job's ID: the answer to its search must not put a printer on this screen.
    auto other = std::make_shared<MPCPPrintJobHistoryJob>(cloudPrintJobWithID(QStringLiteral("cloud-2")));
    screen->printersManagerDidFindPrinterForHistoryJob(
        printers, cloudPrinter(QStringLiteral("P2"), QStringLiteral("other@print.example")), other);
    EXPECT_EQ(screen->printer(), nullptr);

    // Has an ID and an email but no name, so the row falls back to the email.
    const auto found = cloudPrinter(QStringLiteral("P1"), QStringLiteral("office@print.example"));
    // The same job, as another record object.
    screen->printersManagerDidFindPrinterForHistoryJob(
        printers, found, std::make_shared<MPCPPrintJobHistoryJob>(cloudPrintJobWithID(QStringLiteral("cloud-1"))));
    // The record passed in was a different object wrapping a different cloud job with the same ID,
    // so the match is made by job ID and not by pointer.
    EXPECT_EQ(screen->printer(), found);
    ASSERT_NE(printerRow(*screen), nullptr);
    EXPECT_EQ(printerRow(*screen)->textLabel()->text(), QStringLiteral("office@print.example"));

    // A failed search changes nothing; a stop drops the printer.
    screen->printersManagerFailedToFindPrinterForHistoryJob(printers, record, nullptr);
    EXPECT_EQ(screen->printer(), found);
    screen->printersManagerDidStop(printers);
    EXPECT_EQ(screen->printer(), nullptr);
    EXPECT_EQ(printerRow(*screen), nullptr);
}

// A printer known by its name and model shows both; one whose service tells nothing is left out.
TEST_F(CloudDetailScreenTest, ThePlaceShowsWhatTheServiceTellsAndNeverAnEmptyRow)
{
    auto screen = open<KRCPPrintJobHistoryInfoViewController>(record);
    ASSERT_NE(screen, nullptr);
    // A printer known through its link and name, without an email to fall back on.
    const auto named = GBCPPrintService::createWithLink(QStringLiteral("https://print.example/devices/printers/3"),
        QStringLiteral("Orvio InkStudio 7500"), QString(), QString());
    screen->printersManagerDidFindPrinterForHistoryJob(printers, GBPrinter::printerWithPrintService(named), record);
    ASSERT_NE(printerRow(*screen), nullptr);
    EXPECT_EQ(printerRow(*screen)->textLabel()->text(), QStringLiteral("Orvio InkStudio 7500"));

    const auto unknown = GBCPPrintService::createWithLink(
        QStringLiteral("https://print.example/devices/printers/4"), QString(), QString(), QString());
    // The second answer replaces the first printer. With nothing to show for it the row
    // disappears; it neither stays empty nor keeps the former name.
    screen->printersManagerDidFindPrinterForHistoryJob(printers, GBPrinter::printerWithPrintService(unknown), record);
    EXPECT_EQ(printerRow(*screen), nullptr);
}

// The section depends on the number of documents, not of names: a named and an unnamed one make
// two, so it appears, but with a single row. One named document gives no section.
TEST_F(CloudDetailScreenTest, FilesSectionListsNamedDocumentsOfTwoOrMore)
{
    struct Case
    {
        const char *name;
        QStringList documents;
        QStringList rows; // empty: no files section
    };
    const Case cases[] = {
        { "one document", { "Report.pdf" }, {} },
        { "three documents", { "a.pdf", "b.jpg", "c.docx" }, { "a.pdf", "b.jpg", "c.docx" } },
        { "an unnamed one among them", { "a.pdf", QString() }, { "a.pdf" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before open(), as the screen is built from the documents the job has then.
        setDocuments(*cloudJob, c.documents);
        auto screen = open<KRCPPrintJobHistoryInfoViewController>(record);
        ASSERT_NE(screen, nullptr);
        KRFilesListSection *files = nullptr;
        for (const auto &section : screen->sections())
            if (auto *found = qobject_cast<KRFilesListSection *>(section.get()))
                files = found;
        // Compares presence with expectation, so it fails both for a missing section and for one
        // that should not be there.
        ASSERT_EQ(files != nullptr, !c.rows.isEmpty());
        if (!files)
            continue;
        EXPECT_EQ(files->title(), text("cFiles"));
        QStringList rows;
        for (auto *cell : files->cells())
            rows << cell->textLabel()->text();
        EXPECT_EQ(rows, c.rows);
    }
}

// Setting a message creates the section, a further message keeps it and a null one removes it,
// without the test calling update().
TEST_F(CloudDetailScreenTest, ProgressMessageIsFollowedLive)
{
    auto screen = open<KRCPPrintJobHistoryInfoViewController>(record);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->progressSection(), nullptr);
    record->setPrintProgressMessage(QStringLiteral("Sending to the printer"));
    ASSERT_NE(screen->progressSection(), nullptr);
    EXPECT_EQ(screen->progressSection()->title(), text("cMessage"));
    const auto progress = screen->progressSection();
    record->setPrintProgressMessage(QStringLiteral("Printing"));
    // The same section object has to survive a change of text; replacing it would rebuild a part
    // of the screen for each message.
    EXPECT_EQ(screen->progressSection(), progress);
    record->setPrintProgressMessage(QString());
    EXPECT_EQ(screen->progressSection(), nullptr);
}

// Once shown, the status section keeps its place at the top even when the record has no status
// text any more, so the sections below do not move up.
TEST_F(CloudDetailScreenTest, StatusSectionShownOnceStaysWhenTheTextsGo)
{
    cloudJob->setStatus(std::make_shared<GBCloudPrintPrintJobStatus>());
    record->setState(QStringLiteral("Processing"));
    // Guards the premise: without a text at this point, the section's later survival would prove
    // nothing.
    ASSERT_FALSE(record->statusMessage().isEmpty());
    auto screen = open<KRCPPrintJobHistoryInfoViewController>(record);
    ASSERT_NE(screen, nullptr);
    const auto status = screen->jobStatusSection();
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(screen->sections().first(), status);

    // A state without a known text empties the status message, which the next assertion confirms
    // before the screen is updated.
    record->setState(QStringLiteral("NoSuchState"));
    ASSERT_TRUE(record->statusMessage().isEmpty());
    screen->update();
    // The same section object as before, not a new one put in its place.
    EXPECT_EQ(screen->jobStatusSection(), status);
    EXPECT_EQ(screen->sections().first(), status);
}

// Removing and cancelling each report a cloud-specific event, and for removal it has to precede
// the general remove event. The exact list comparison checks the order as well as the content.
TEST_F(CloudDetailScreenTest, ConfirmationsReportTheirCloudEventsFirst)
{
    auto screen = open<KRCPPrintJobHistoryInfoViewController>(record);
    ASSERT_NE(screen, nullptr);
    screen->remove();
    // Removal waits for the alert: the button at index 1 confirms it, and the request then reaches
    // the delegate.
    ASSERT_TRUE(interface.tapAlertButton(1));
    EXPECT_EQ(analytics.lines(),
        QStringList({ "screen /job-queue/remove-notification", "event Job Queue/Remove/Orvio/0",
            "event Job Queue/Remove/Remove Notification/0", "screen /job-queue/remove-notification/success" }));
    // Drops the removal's lines so that the next comparison covers the cancellation alone.
    analytics->clear();
    // Called directly, so no alert has to be answered here.
    screen->performCancel();
    EXPECT_EQ(analytics.lines(), QStringList({ "event Job Queue/Cancel/Orvio/0" }));
    // The delegate's list was not cleared, so it holds both requests in the order they were made.
    EXPECT_EQ(delegate.calls, QStringList({ "remove cloud-1", "cancel cloud-1" }));
}

} // namespace jobdetailtest
