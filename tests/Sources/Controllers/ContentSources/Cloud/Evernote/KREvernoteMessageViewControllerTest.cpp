/*
 * Drives the notebook browser and the note screen against a scripted storage, with no real service
 * or web page behind them. The fixture lists a notebook of twelve notes and keeps the third; a
 * test then opens it through the browser or directly as a screen. Opening the screen downloads the
 * note's page, which the stub body records as a load request, and printing hands over a preview
 * that the test subclass captures. Phone and tablet differ in which rows are shown and ticked, so
 * tests choose the device before building anything. Calls to settle() let pending work finish
 * before results are checked.
 */
#include "../CloudScreensTestSupport.h"
#include "Sources/Controllers/ContentSources/Cloud/ScriptedCloudStorage.h"

#include "Sources/Controllers/ContentSources/Cloud/Evernote/EvernoteMetadata.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/KREvernoteDocumentInfo.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/KREvernoteDocumentStorageController.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/KREvernoteMessageViewController.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/KRUTIEvernote.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernote.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernoteCloudStorageFile.h"
#include "Sources/Controllers/ContentSources/Message/KRMessageAttachmentsViewController.h"
#include "documents/SavedPages/KRHTMLInfo.h"
#include "documents/Types/KRUTIGroup.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <gtest/gtest.h>

using platform::notes::Note;
using platform::notes::Resource;

namespace {

// A body view that loads nothing and records the addresses it is asked for.
class EvernoteScreenStubBody : public KRWebView
{
public:
    void loadRequest(const QUrl &URL) override { requests << URL; }
    QList<QUrl> requests;
};

// The real screen with its two outer edges replaced: the web view is a recording stub, and
// previews are collected instead of shown. Each print adds one entry to the list, so its size
// tells how many previews were asked for.
class EvernoteScreenUnderTest : public KREvernoteMessageViewController
{
public:
    using KREvernoteMessageViewController::KREvernoteMessageViewController;
    QList<KRContentPreviewControllerPtr> previews;

protected:
    KRWebView *createWebView() override { return new EvernoteScreenStubBody(); }
    void presentContentPreviewController(const KRContentPreviewControllerPtr &preview) override { previews << preview; }
};

// The notes storage's items over the scripted fake service: notes, their attachment folders
// and files. A note's "download" writes the page kept under its identifier.
class EvernoteScreenStorage : public scriptedcloud::FakeCloudStorage
{
public:
    EvernoteScreenStorage()
        : FakeCloudStorage(QStringLiteral("Evernote"))
    {
        // Requests finish without the test having to release them. A test that needs a download to
        // stay pending turns this off and calls completeAll() itself.
        autoComplete = true;
    }
    // Picks the item class from the metadata's dynamic type: note metadata gives a note, resource
    // metadata an attachment file. Anything else, such as the notebook's root folder, goes to the
    // base fake.
    MPCloudStorageItemPtr cloudStorageItemForMetadata(const KRCloudStorageItemMetadataPtr &metadata) override
    {
        if (auto note = std::dynamic_pointer_cast<EvernoteNoteMetadata>(metadata))
            return MPEvernote::noteForNoteRecord(note->note(), proxy());
        if (auto resource = std::dynamic_pointer_cast<EvernoteResourceMetadata>(metadata))
            return MPEvernoteCloudStorageFile::fileForResource(resource->resource(), proxy());
        return FakeCloudStorage::cloudStorageItemForMetadata(metadata);
    }
};

Resource evernoteScreenResource(const QString &guid, const QString &mime, const QString &fileName)
{
    Resource resource;
    resource.guid = guid;
    resource.noteGuid = QStringLiteral("note-3");
    resource.mime = mime;
    resource.data.size = 1200;
    resource.attributes = platform::notes::ResourceAttributes { fileName, {}, {} };
    return resource;
}

// The identifier must have a number after its first hyphen, as the title is built from it:
// "note-3" gives "Packing list 03". The padding to two digits matters, because as plain text "10"
// would sort before "2" and the third note would lose its place. Every note also has a photo,
// which is an image and so is not counted among the attachments.
Note evernoteScreenNote(const QString &guid, int attachments)
{
    Note note;
    note.guid = guid;
    // Titles sort in the order of the identifiers' numbers, as the notebook lists them.
    note.title = QStringLiteral("Packing list %1").arg(guid.section(QLatin1Char('-'), 1).toInt(), 2, 10, QLatin1Char('0'));
    note.notebookGuid = QStringLiteral("book");
    note.contentLength = 300;
    note.resources << evernoteScreenResource(guid + QStringLiteral("-photo"), QStringLiteral("image/png"), QStringLiteral("photo.png"));
    // Counting starts at 1, so zero attachments adds nothing, and two give doc1.pdf and doc2.pdf
    // with identifiers such as note-3-doc1.
    for (int i = 1; i <= attachments; ++i)
        note.resources << evernoteScreenResource(
            QStringLiteral("%1-doc%2").arg(guid).arg(i), QStringLiteral("application/pdf"), QStringLiteral("doc%1.pdf").arg(i));
    return note;
}

class EvernoteNoteScreenTest : public cloudtest::CloudScreensTest
{
protected:
    void TearDown() override
    {
        // The screens are released here, before the base fixture's own teardown runs.
        screen.reset();
        browser.reset();
        navigation.reset();
        cloudtest::CloudScreensTest::TearDown();
    }

    // A notebook of twelve notes; the third has the given number of attachments.
    void listNotebook(int attachments)
    {
        QList<KRCloudStorageItemMetadataPtr> notes;
        for (int i = 1; i <= 12; ++i)
            notes << std::make_shared<EvernoteNoteMetadata>(
                evernoteScreenNote(QStringLiteral("note-%1").arg(i), i == 3 ? attachments : 0));
        // The listing has to be registered before the root item is downloaded, since that download
        // is what reads it. The children can be looked up once settle() has let it complete.
        storage.listings.insert(QStringLiteral("root"),
            scriptedcloud::FakeCloudMetadata::folder(QStringLiteral("root"), QString())->withChildren(notes));
        storage.rootItem()->downloadItem();
        settle();
        note = std::dynamic_pointer_cast<MPEvernote>(storage.rootItem()->childWithID(QStringLiteral("note-3")));
        ASSERT_TRUE(note);
        // The page that the note's download will write. It must be in place before a screen is
        // opened, because opening starts the download.
        storage.bodies.insert(QStringLiteral("note-3"), "<html><meta/><p>Tent</p></html>");
    }

    // The note opened from the notebook's browser by a tap on its row.
    void openFromBrowser()
    {
        browser = std::make_shared<KREvernoteDocumentStorageController>(storage.rootItem());
        browser->setCloudProviderName(QStringLiteral("Evernote"));
        navigation = std::make_shared<platform::ui::NavigationController>(browser);
        window->setRootViewController(navigation);
        settle();
        int row = -1;
        for (int i = 0; i < browser->documentStorageTableViewItems().size(); ++i)
            if (browser->tableViewItemForRow(i)->storageItem() == note)
                row = i;
        ASSERT_GE(row, 0);
        tapRow(browser->tableView(), row);
        settle();
    }

    // Shows the note as the root screen, skipping the browser. listNotebook() must have run first
    // to set the note. While the storage completes requests by itself, the body is already loaded
    // when this returns.
    void openScreen()
    {
        screen = std::make_shared<EvernoteScreenUnderTest>(note);
        navigation = std::make_shared<platform::ui::NavigationController>(screen);
        window->setRootViewController(navigation);
        settle();
    }

    // Titles of the documents in a preview, in the preview's own order, so a comparison also
    // checks the order in which they print.
    QStringList documentsOf(const KRContentPreviewControllerPtr &preview)
    {
        QStringList out;
        for (const KRDocumentInfoPtr &info : preview->documentInfos())
            out << info->title();
        return out;
    }

    // Declared first and therefore destroyed last, after the note and any screens that are still
    // held.
    EvernoteScreenStorage storage;
    MPEvernotePtr note;
    std::shared_ptr<KREvernoteDocumentStorageController> browser;
    std::shared_ptr<platform::ui::NavigationController> navigation;
    std::shared_ptr<EvernoteScreenUnderTest> screen;
};

// The browser records the screen it presents.
class EvernoteRecordingPresentation : public KRStorageViewControllerPresentation
{
public:
    // Both ways of presenting end in the same list, and nothing is actually put on screen. The
    // shared pointers in the list keep the presented controllers alive for the checks.
    void presentController(const std::shared_ptr<platform::ui::ViewController> &controller, platform::ui::ViewController *) override
    {
        presented << controller;
    }
    void presentPreviewController(
        const std::shared_ptr<platform::ui::ViewController> &controller, platform::ui::ViewController *) override
    {
        presented << controller;
    }
    QList<std::shared_ptr<platform::ui::ViewController>> presented;
};

} // namespace

TEST_F(EvernoteNoteScreenTest, OpeningTheThirdOfTwelveNotesShowsItsPlaceInTheTitle)
{
    listNotebook(2);
    EvernoteRecordingPresentation presentation;
    browser = std::make_shared<KREvernoteDocumentStorageController>(storage.rootItem());
    browser->setPresentation(&presentation);
    browser->setCloudProviderName(QStringLiteral("Evernote"));
    navigation = std::make_shared<platform::ui::NavigationController>(browser);
    window->setRootViewController(navigation);
    settle();
    EXPECT_FALSE(browser->isMultipleSelectionSupported());
    // The row is found by comparing storage items, not by assuming index 2, so the test does not
    // depend on how the browser arranges its rows. It stays at -1 when the note is missing, and
    // the assertion below then stops the test.
    int row = -1;
    for (int i = 0; i < browser->documentStorageTableViewItems().size(); ++i)
        if (browser->tableViewItemForRow(i)->storageItem() == note)
            row = i;
    ASSERT_GE(row, 0);
    // The body and its two attachments.
    EXPECT_EQ(browser->tableViewItemForRow(row)->numberOfDocuments(), 3u);
    tapRow(browser->tableView(), row);
    settle();
    ASSERT_EQ(presentation.presented.size(), 1);
    auto opened = std::dynamic_pointer_cast<KREvernoteMessageViewController>(presentation.presented.constFirst());
    ASSERT_TRUE(opened);
    // The localized pattern holds two %d marks. Replacing the first one with 3 leaves the second
    // as the next match, which becomes 12.
    QString expected = platform::localizedString(QStringLiteral("cCurrentOfTotalNumber"));
    expected.replace(expected.indexOf(QLatin1String("%d")), 2, QStringLiteral("3"));
    expected.replace(expected.indexOf(QLatin1String("%d")), 2, QStringLiteral("12"));
    EXPECT_EQ(opened->title(), expected);
    EXPECT_EQ(opened->title(), QStringLiteral("3 of 12"));
    EXPECT_EQ(opened->presentation(), &presentation);
    EXPECT_TRUE(screens().contains(KREvernoteMessageViewController::AnalyticsScreen));
}

// On a phone the rows work as tick boxes, with the body ticked from the start, and one print
// action gathers whatever is ticked into a single preview.
TEST_F(EvernoteNoteScreenTest, PhonePrintsTheBodyAndOneTickedAttachmentTogether)
{
    listNotebook(2);
    openScreen();
    ASSERT_TRUE(screen->isBodyLoaded());
    EXPECT_FALSE(screen->isDownloadingContent());
    // The cast relies on createWebView() in the test subclass, which returns this stub type.
    const auto *body = static_cast<EvernoteScreenStubBody *>(screen->webView());
    ASSERT_FALSE(body->requests.isEmpty());
    EXPECT_TRUE(body->requests.constLast().toLocalFile().endsWith(note->downloadedFile()->path()));

    // Each row is flattened to its name plus a mark when ticked, so one comparison covers names,
    // order and selection. The note's photo.png gets no row of its own.
    QStringList rows;
    for (const KRMessageAttachmentPtr &row : screen->attachments())
        rows << row->fileName() + (row->isSelected() ? QStringLiteral(" [x]") : QString());
    EXPECT_EQ(rows, QStringList({ platform::localizedString(QStringLiteral("cNoteBody")) + QStringLiteral(" [x]"),
                        QStringLiteral("doc1.pdf"), QStringLiteral("doc2.pdf") }));

    // The second file is ticked by a tap on its row.
    tapRow(screen->attachmentsController()->attachmentsTableView(), 2);
    settle();
    EXPECT_TRUE(screen->attachments().at(2)->isSelected());
    ASSERT_TRUE(screen->navigationItem()->rightBarButtonItem());
    // The button counts ticked rows: the body and doc2.pdf make 2.
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem()->title(),
        platform::localizedString(QStringLiteral("cPrintNumber")).arg(2));
    // Despite its name, this takes only the ticked rows: doc1.pdf is left out of the preview.
    screen->printAll();
    ASSERT_EQ(screen->previews.size(), 1);
    const KRContentPreviewControllerPtr preview = screen->previews.constFirst();
    EXPECT_EQ(preview->source(), QStringLiteral("Evernote"));
    EXPECT_EQ(documentsOf(preview), QStringList({ note->humanReadableName(), QStringLiteral("doc2.pdf") }));

    // The body alone gives a one-document preview.
    screen->attachments().at(2)->setSelected(false);
    screen->printAll();
    ASSERT_EQ(screen->previews.size(), 2);
    EXPECT_EQ(documentsOf(screen->previews.constLast()), QStringList({ note->humanReadableName() }));
}

// With nothing but the body to print, a phone shows no rows at all, not even one for the body, yet
// printing must still produce it.
TEST_F(EvernoteNoteScreenTest, PhoneNoteWithoutAttachmentsHasNoListAndPrintsTheBody)
{
    listNotebook(0);
    openScreen();
    EXPECT_TRUE(screen->attachments().isEmpty());
    screen->printAll();
    ASSERT_EQ(screen->previews.size(), 1);
    EXPECT_EQ(documentsOf(screen->previews.constFirst()), QStringList({ note->humanReadableName() }));
}

// On a tablet a tap is the print command itself. Nothing is ticked beforehand, body included, and
// the tapped row must not stay ticked, or it would look like a selection.
TEST_F(EvernoteNoteScreenTest, TabletAttachmentRowPrintsAtOnceAndIsLeftUnticked)
{
    // Called before the screen is built, since the device decides which rows it creates and
    // whether they start ticked.
    useTablet();
    listNotebook(2);
    openScreen();
    const KRMessageAttachmentList rows = screen->attachments();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_FALSE(rows.constFirst()->isSelected());
    tapRow(screen->attachmentsController()->attachmentsTableView(), 1);
    settle();
    ASSERT_EQ(screen->previews.size(), 1);
    EXPECT_EQ(documentsOf(screen->previews.constFirst()), QStringList({ QStringLiteral("doc1.pdf") }));
    for (const KRMessageAttachmentPtr &row : rows)
        EXPECT_FALSE(row->isSelected());
}

// Unlike a phone, a tablet keeps the body row when it is the only one, because tapping a row is
// how a tablet prints.
TEST_F(EvernoteNoteScreenTest, TabletShowsTheBodyRowEvenWithoutAttachments)
{
    useTablet();
    listNotebook(0);
    openScreen();
    ASSERT_EQ(screen->attachments().size(), 1);
    EXPECT_TRUE(screen->attachments().constFirst()->isMessageBody());
}

TEST_F(EvernoteNoteScreenTest, DownloadErrorWhileCoveredIsShownOnceWhenTheScreenIsBack)
{
    listNotebook(0);
    // Switched off only after the notebook is listed. Any earlier, the listing itself would stay
    // pending and the note would not be found.
    storage.autoComplete = false;
    storage.failures.insert(QStringLiteral("note-3"), platform::makeError(QStringLiteral("FakeCloud"), 500, QString()));
    // A plain screen underneath, so that the note screen has something to return to when it
    // closes.
    auto list = std::make_shared<KRViewController>();
    navigation = std::make_shared<platform::ui::NavigationController>(list);
    window->setRootViewController(navigation);
    screen = std::make_shared<EvernoteScreenUnderTest>(note);
    navigation->pushViewController(screen, false);
    settle();
    ASSERT_TRUE(screen->isDownloadingContent());
    // Another screen covers the note screen before the failure arrives.
    auto cover = std::make_shared<KRViewController>();
    navigation->pushViewController(cover, false);
    settle();
    // Releases the held download, which now fails with the scripted error while the note screen is
    // covered. The screen must keep the error in pendingError() instead of raising an alert over
    // the other screen.
    storage.completeAll();
    settle();
    EXPECT_TRUE(interface.alerts.empty());
    ASSERT_TRUE(screen->pendingError());

    navigation->popViewControllerAnimated(false);
    settle();
    ASSERT_EQ(interface.alerts.size(), 1u);
    EXPECT_EQ(interface.alerts.back().title, platform::localizedString(QStringLiteral("cCouldntDownloadThisFileTitle")));
    EXPECT_EQ(interface.alerts.back().message, platform::localizedString(QStringLiteral("Please try again.")));
    EXPECT_EQ(interface.alerts.back().buttons, QStringList({ platform::localizedString(QStringLiteral("cOK")) }));
    // Showing the alert uses up the stored error, which is what prevents a second alert on the
    // next return.
    EXPECT_FALSE(screen->pendingError());
    // Once: showing the screen again brings no second alert.
    navigation->pushViewController(std::make_shared<KRViewController>(), false);
    settle();
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(interface.alerts.size(), 1u);
    // On a phone the screen closes with the alert.
    ASSERT_TRUE(interface.tapAlertButton(0));
    settle();
    EXPECT_EQ(navigation->topViewController(), list.get());
}

TEST_F(EvernoteNoteScreenTest, AChangedNoteIsRenderedAgain)
{
    listNotebook(0);
    openScreen();
    ASSERT_TRUE(screen->isBodyLoaded());
    // Opening the screen has already fetched the page, so the count is taken here and the check
    // below looks for exactly one more.
    const int files = int(storage.log.count(QStringLiteral("file note-3")));
    Note changed = evernoteScreenNote(QStringLiteral("note-3"), 0);
    changed.title = QStringLiteral("Packing list, final");
    // The same identifier with a new title counts as a change, so the update returns true. The
    // open screen then fetches the page again and refreshes its header without being reopened.
    ASSERT_TRUE(note->updateWithMetadata(std::make_shared<EvernoteNoteMetadata>(changed)));
    settle();
    EXPECT_EQ(storage.log.count(QStringLiteral("file note-3")), files + 1);
    EXPECT_TRUE(screen->isBodyLoaded());
    auto *header = qobject_cast<KREvernoteMessageDescriptionView *>(screen->descriptionView());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->titleLabel()->text(), QStringLiteral("Packing list, final"));
}

TEST(EvernoteDocuments, NotesArePrintableAndCarriedAsNoteDocumentsUntilRendered)
{
    const KRUTIPtr notes = KRUTIEvernote::evernoteUTI();
    ASSERT_TRUE(notes);
    EXPECT_TRUE(KRUTIGroup::printableUTIsGroup()->containsUTIEqualToUTI(notes));
    EXPECT_TRUE(KRUTIEvernote::isEvernoteUTI(KRUTI::UTIWithMIMEType(QStringLiteral("text/evernote"))));
    // A note reports text/html as its own MIME type, but that type alone must not mark a document
    // as a note, or ordinary web pages would match too. A null type is simply not a match.
    EXPECT_FALSE(KRUTIEvernote::isEvernoteUTI(KRUTI::UTIWithMIMEType(QStringLiteral("text/html"))));
    EXPECT_FALSE(KRUTIEvernote::isEvernoteUTI(nullptr));
}
