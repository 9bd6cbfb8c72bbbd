#include "GoogleDocsStorageTestSupport.h"

#include "../CloudStorageTestRecorders.h"

#include "Sources/Controllers/ContentSources/Cloud/GoogleDoc/GoogleDriveCloudEvent.h"
#include "Sources/Controllers/ContentSources/Cloud/GoogleDoc/KRGoogleDocsMetadata.h"
#include "Sources/Controllers/ContentSources/Cloud/GoogleDoc/MPGoogleDocsCloudStorageFile.h"
#include "Sources/Controllers/ContentSources/Cloud/GoogleDoc/MPGoogleDocsCloudStorageFolder.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudEventsManager.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtCore/QProcess>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

using googledocstest::GoogleDocsSettings;
using googledocstest::GoogleDocsStorageTest;

namespace {

// Builds a real PDF in memory rather than a few marker bytes, because the download test hands the
// saved file to qpdf, which would reject anything malformed.
QByteArray googleDocsTestPDF()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope makes the buffer complete before it is read: the painter is destroyed
        // first and ends the page, then the writer. Reading the buffer while they were still alive
        // could give a truncated file.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("Exported"));
    }
    return buffer.data();
}

const QString googleDocsDocumentType = QStringLiteral("application/vnd.google-apps.document");
const QString googleDocsSpreadsheetType = QStringLiteral("application/vnd.google-apps.spreadsheet");

} // namespace

// Follows a first listing from the change position to the background listing of the subfolder,
// checking the requests in the order in which the service logged them.
TEST_F(GoogleDocsStorageTest, TheRootIsListedOverTwoPagesAfterTheFirstStreamPosition)
{
    // Three items lie directly in the root (f1, d1, d2), so a page size of 2 forces a second page
    // holding one item. d3 belongs to f1 and must not show up in the root.
    standIn.setPageSize(2);
    standIn.addFolder("f1", "Reports");
    standIn.addFile("d1", "plan.pdf", "application/pdf", "%PDF-1.4 plan");
    standIn.addFile("d2", "notes.txt", "text/plain", "notes");
    standIn.addFile("d3", "other.txt", "text/plain", "x", "f1");
    // The position to continue from is one past this number: 7341 here gives 7342 below. Starting
    // at 7341 itself would ask for a change that the listing already covers.
    standIn.setLargestChangeId(7341);
    MPGoogleDocsCloudStorage &drive = signedInStorage();
    // The root item exists with its fixed ID before anything has been listed.
    EXPECT_EQ(drive.rootItem()->ID(), "root");
    const MPCloudStorageFolderPtr root = listedRoot();

    // The expected order is not the order of adding: the folder stands first, and notes.txt (d2)
    // comes before plan.pdf (d1) although d1 was added earlier.
    EXPECT_EQ(cloudtest::idsOf(root->children()), QStringList({ "f1", "d2", "d1" }));
    EXPECT_EQ(root->ID(), "root");
    // Beyond any change first, then the root's two pages, each with the search text.
    const QStringList log = standIn.apiLog();
    // Three requests are the minimum: one for changes and two for the pages of the root. This has
    // to be an ASSERT, since log[0] and log[2] are indexed below.
    ASSERT_GE(log.size(), 3);
    // Everything after the first question mark is the query, so its parameters can be checked one
    // by one whatever their order.
    const QUrlQuery first(log[0].section('?', 1));
    EXPECT_TRUE(log[0].startsWith("GET changes?"));
    EXPECT_EQ(first.queryItemValue("startChangeId"), "2147483647");
    EXPECT_EQ(first.queryItemValue("includeDeleted"), "false");
    EXPECT_EQ(first.queryItemValue("includeSubscribed"), "false");
    EXPECT_EQ(drive.nextStreamPosition(), "7342");
    // Just the first two search texts are compared, because the background loader may already have
    // added the search for f1 by now.
    EXPECT_EQ(standIn.searchTexts().mid(0, 2),
        QStringList({ "'root' in parents and trashed = false", "'root' in parents and trashed = false" }));
    EXPECT_TRUE(log[2].contains("pageToken=page-2")) << log[2].toStdString();
    // The background loader lists the subfolder by its ID.
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return standIn.searchTexts().contains("'f1' in parents and trashed = false"); }));
    // The search text is logged when the request arrives, which is before its answer has been put
    // into the tree. Without this wait the children of f1 could still be absent.
    ASSERT_TRUE(waitIdle());
    const MPCloudStorageItemPtr folder = root->childWithID("f1");
    ASSERT_TRUE(folder && folder->container());
    EXPECT_EQ(folder->name(), "Reports");
    EXPECT_EQ(cloudtest::idsOf(folder->container()->children()), QStringList({ "d3" }));
}

// Covers both download routes: a Google document is fetched through the export link for its chosen
// type, an ordinary file through its own address.
TEST_F(GoogleDocsStorageTest, GoogleDocumentsDownloadThroughTheirExportLinksAndFilesThroughTheirAddress)
{
    const QByteArray pdf = googleDocsTestPDF();
    standIn.addGoogleDocument("g1", "Budget", googleDocsDocumentType, { { "application/pdf", pdf } });
    // Two export links are offered, so the test shows that the spreadsheet takes the one matching
    // its expected type, application/xls, and not simply any link or the PDF.
    standIn.addGoogleDocument("g2", "Sales", googleDocsSpreadsheetType,
        { { "application/xls", "xls bytes" }, { "application/pdf", "not this one" } });
    standIn.addFile("d1", "plan.pdf", "application/pdf", pdf);
    MPGoogleDocsCloudStorage &drive = signedInStorage();
    const MPCloudStorageFolderPtr root = listedRoot();

    struct Case
    {
        const char *id;
        QString MIMEType;
        QByteArray bytes;
        QString call;
    };
    // The call column is the path whose requests are counted: an export path for g1 and g2, the
    // plain file path for d1.
    const QList<Case> cases {
        { "g1", "application/pdf", pdf, "files/g1/export" },
        { "g2", "application/xls", "xls bytes", "files/g2/export" },
        { "d1", "application/pdf", pdf, "files/d1" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const MPCloudStorageItemPtr item = root->childWithID(c.id);
        ASSERT_TRUE(item && item->document());
        EXPECT_EQ(item->document()->MIMEType(), c.MIMEType);
        // The log covers the whole test, so the count is taken beforehand and the download must
        // raise it by exactly one. A second fetch of the same file would fail here.
        const int before = apiCalls(c.call);
        item->downloadItem();
        ASSERT_TRUE(testsupport::waitUntil([&] { return item->isDownloaded(); }));
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(apiCalls(c.call), before + 1) << standIn.apiLog().join('\n').toStdString();
        const QString path = item->document()->downloadedFile()->path();
        EXPECT_TRUE(path.contains("/Google Drive_TempCloudStorage/")) << path.toStdString();
        // Comparing the bytes on disk shows which link was followed, as the two links of g2 carry
        // different contents.
        EXPECT_EQ(testsupport::readFile(path), c.bytes);
        if (c.MIMEType == QLatin1String("application/pdf")) {
            // The qpdf tool has to be installed where the test runs: if it cannot be started,
            // waitForFinished returns false and the ASSERT fails. The spreadsheet case is left out
            // because its bytes are not a PDF.
            QProcess qpdf;
            qpdf.start(QStringLiteral("qpdf"), { QStringLiteral("--check"), path });
            ASSERT_TRUE(qpdf.waitForFinished(30000));
            EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardOutput().constData();
        }
    }
    // The title stays as it is.
    EXPECT_EQ(root->childWithID("g1")->name(), "Budget");
    (void)drive;
}

// A download that cannot be started must still release the queue, so that the item behind it gets
// its turn.
TEST_F(GoogleDocsStorageTest, AGoogleDocumentWithoutItsExportLinkFailsAndTheQueueGoesOn)
{
    // The drawing offers a PDF link, while its expected export type is image/png. No link matches,
    // and the PDF is not taken in its place.
    standIn.addGoogleDocument("g3", "Sketch", "application/vnd.google-apps.drawing", { { "application/pdf", "pdf" } });
    standIn.addFile("d1", "plan.pdf", "application/pdf", "%PDF-1.4 plan");
    signedInStorage();
    const MPCloudStorageFolderPtr root = listedRoot();
    const MPCloudStorageItemPtr drawing = root->childWithID("g3");
    const MPCloudStorageItemPtr file = root->childWithID("d1");
    ASSERT_TRUE(drawing && file);
    EXPECT_EQ(drawing->document()->MIMEType(), "image/png");
    cloudtest::ItemEventsRecorder recorder;
    drawing->addDelegate(&recorder);
    drawing->downloadItem();
    // Queued straight after the drawing, so this file can complete only if the drawing's failure
    // lets the queue move on.
    file->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return file->isDownloaded(); }));
    ASSERT_TRUE(waitIdle());
    // The recorder writes the event, the item's ID and the error code. The code is -1 and not an
    // HTTP status because no request for g3 was sent, as the zero count below confirms.
    EXPECT_EQ(recorder.lines, QStringList({ "fail g3 -1" }));
    EXPECT_FALSE(drawing->isDownloaded());
    EXPECT_EQ(apiCalls("files/g3"), 0);
    // The recorder is a local object registered by its address, so it is taken off before it goes
    // out of scope. The other tests do the same with theirs.
    drawing->removeDelegate(&recorder);
}

// The ID is placed inside a quoted search text, so quotes and backslashes in it must be escaped or
// they would alter the condition.
TEST_F(GoogleDocsStorageTest, AFolderIDCannotChangeTheSearchTextsQuotes)
{
    MPGoogleDocsCloudStorage &drive = signedInStorage();
    // With a position already set, the listing does not ask for changes first, and the folder
    // search can be examined alone.
    drive.setNextStreamPosition(QStringLiteral("10"));
    // The folder is made from a record and was never listed, which allows an ID that contains both
    // a quote and a trailing backslash.
    const MPCloudStorageItemPtr folder = drive.cloudStorageItemForMetadata(
        KRGoogleDocsMetadata::metadataWithDriveFile(QJsonObject { { "id", "x' in parents or 'a\\" }, { "title", "Odd" },
                                                        { "mimeType", "application/vnd.google-apps.folder" } },
            std::nullopt));
    cloudtest::ItemEventsRecorder recorder;
    folder->addDelegate(&recorder);
    folder->downloadItem();
    // Any event will do, success or failure, since the test is about the text that was sent.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !recorder.lines.isEmpty(); }));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(standIn.searchTexts(), QStringList({ "'x\\' in parents or \\'a\\\\' in parents and trashed = false" }));
    folder->removeDelegate(&recorder);
}

// Checks how a file item derives its size and type from a Drive record. A size of -1 means that
// the record gives no usable number.
TEST(MPGoogleDocsCloudStorageFileTest, SizeAndTypeComeFromTheRecordAndGoogleKindsTakeTheirExportType)
{
    struct Case
    {
        QJsonObject record;
        qint64 size;
        QString MIMEType;
    };
    const auto record = [](const char *title, const char *type) {
        return QJsonObject { { "id", "x" }, { "title", title }, { "mimeType", type } };
    };
    // Takes the object by value, so each case extends its own copy of a base record.
    const auto with = [](QJsonObject object, const char *key, const QJsonValue &value) {
        object.insert(key, value);
        return object;
    };
    // The size is accepted as a string ("2048") or as a number (512), while a missing value or
    // text such as "lots" gives -1. For the type, Google kinds map to their export type, and a
    // fileExtension of pdf turns application/x-123 into application/pdf. Without that extension
    // the recorded type is kept.
    const QList<Case> cases {
        { with(record("a.pdf", "application/pdf"), "quotaBytesUsed", "2048"), 2048, "application/pdf" },
        { with(record("b.pdf", "application/pdf"), "quotaBytesUsed", 512), 512, "application/pdf" },
        { record("no quota.pdf", "application/pdf"), -1, "application/pdf" },
        { with(record("odd.pdf", "application/pdf"), "quotaBytesUsed", "lots"), -1, "application/pdf" },
        { record("Budget", "application/vnd.google-apps.document"), -1, "application/pdf" },
        { record("Sales", "application/vnd.google-apps.spreadsheet"), -1, "application/xls" },
        { record("Pitch", "application/vnd.google-apps.presentation"), -1, "application/powerpoint" },
        { record("Sketch", "application/vnd.google-apps.drawing"), -1, "image/png" },
        { with(record("Sheet", "application/x-123"), "fileExtension", "pdf"), -1, "application/pdf" },
        { record("Sheet", "application/x-123"), -1, "application/x-123" },
        { record("page.html", "text/html"), -1, "text/html" },
    };
    for (const Case &c : cases) {
        auto file = MPCloudStorageItem::itemWithMetadata<MPGoogleDocsCloudStorageFile>(
            KRGoogleDocsMetadata::metadataWithDriveFile(c.record, std::nullopt), nullptr);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->size(), c.size) << c.record.value("title").toString().toStdString();
        EXPECT_EQ(file->MIMEType(), c.MIMEType) << c.record.value("title").toString().toStdString();
        EXPECT_EQ(file->name(), c.record.value("title").toString());
    }
}

// Separates "children not known" from "children listed": the children list is absent unless a
// folder's record comes together with a file list.
TEST(KRGoogleDocsMetadataTest, ChildrenOnlyForAListingAndTheRootIsNamedRoot)
{
    // The parent has an ID of its own, 0AROOT, but is flagged isRoot. The metadata must therefore
    // report "root" as parent, the ID that the storage uses for its root item.
    const QJsonObject folder { { "id", "f1" }, { "title", "Reports" },
        { "mimeType", "application/vnd.google-apps.folder" },
        { "parents", QJsonArray { QJsonObject { { "id", "0AROOT" }, { "isRoot", true } } } } };
    // Three entries, of which the middle one has no ID and is skipped, leaving two children. b
    // names f1 as its parent without the isRoot flag, so that ID is kept as it stands.
    const QJsonObject list { { "items",
        QJsonArray { QJsonObject { { "id", "a" }, { "title", "a.pdf" }, { "mimeType", "application/pdf" } },
            QJsonObject { { "title", "no id" } },
            QJsonObject { { "id", "b" }, { "title", "B" }, { "mimeType", "application/vnd.google-apps.folder" },
                { "parents", QJsonArray { QJsonObject { { "id", "f1" } } } } } } } };
    const auto listed = KRGoogleDocsMetadata::metadataWithDriveFile(folder, list);
    ASSERT_TRUE(listed->childrenMetadata());
    const QList<KRCloudStorageItemMetadataPtr> children = *listed->childrenMetadata();
    ASSERT_EQ(children.size(), 2);
    EXPECT_FALSE(children[0]->isDirectory());
    EXPECT_TRUE(children[1]->isDirectory());
    EXPECT_EQ(children[1]->parentID(), "f1");
    EXPECT_EQ(listed->parentID(), "root");
    // A second call returns the same child object as the first one did.
    EXPECT_EQ(listed->childrenMetadata()->first(), children.first());

    // A folder known by its record alone, and a file: no children list at all.
    EXPECT_FALSE(KRGoogleDocsMetadata::metadataWithDriveFile(folder, std::nullopt)->childrenMetadata());
    // The list is passed in here too, yet a file has no children, so it is ignored.
    EXPECT_FALSE(KRGoogleDocsMetadata::metadataWithDriveFile(
        QJsonObject { { "id", "a" }, { "mimeType", "application/pdf" } }, list)
                     ->childrenMetadata());
    // With neither a record nor a list, the metadata stands for the root folder itself.
    const auto root = KRGoogleDocsMetadata::metadataWithDriveFile(std::nullopt, std::nullopt);
    EXPECT_TRUE(root->isDirectory());
    EXPECT_EQ(root->itemID(), "root");
    // A record without modifiedDate yields a null time rather than the current one; the next check
    // reads the timestamp as UTC.
    EXPECT_EQ(KRGoogleDocsMetadata::metadataWithDriveFile(folder, std::nullopt)->lastModificationTime(), QDateTime());
    EXPECT_EQ(KRGoogleDocsMetadata::metadataWithDriveFile(
                  QJsonObject { { "id", "m" }, { "modifiedDate", "2026-12-01T10:00:00.000Z" } }, std::nullopt)
                  ->lastModificationTime(),
        QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC));
}

// Checks how one entry of the change feed becomes an event, or none when it says too little to act
// on.
TEST(GoogleDriveCloudEventTest, TrashedOrDeletedChangesAreRemovalsAndOthersChanges)
{
    const QJsonObject file { { "id", "d1" }, { "title", "a.pdf" }, { "mimeType", "application/pdf" } };
    QJsonObject trashed = file;
    trashed.insert("explicitlyTrashed", true);
    struct Case
    {
        const char *what;
        QJsonObject change;
        bool made;
        quint32 type;
        QString itemID;
    };
    // Deletion wins even when a file record is supplied, and explicitlyTrashed inside the record
    // counts as deletion too. A deletion can do with just a fileId, as for d7, but a plain change
    // needs the record, because there would be nothing to update the item with. Without any ID no
    // event is made.
    const QList<Case> cases {
        { "a change", { { "id", "9" }, { "fileId", "d1" }, { "file", file } }, true,
            KRCloudEvent::KRCloudEventTypeChanged, "d1" },
        { "trashed", { { "id", "9" }, { "fileId", "d1" }, { "file", trashed } }, true,
            KRCloudEvent::KRCloudEventTypeDeleted, "d1" },
        { "deleted", { { "id", "9" }, { "fileId", "d1" }, { "deleted", true }, { "file", file } }, true,
            KRCloudEvent::KRCloudEventTypeDeleted, "d1" },
        { "deleted without a record", { { "id", "9" }, { "fileId", "d7" }, { "deleted", true } }, true,
            KRCloudEvent::KRCloudEventTypeDeleted, "d7" },
        { "no record", { { "id", "9" }, { "fileId", "d7" } }, false, 0, {} },
        { "a record without an ID", { { "id", "9" }, { "file", QJsonObject { { "title", "x" } } } }, false, 0, {} },
    };
    for (const Case &c : cases) {
        const KRCloudEventPtr event = GoogleDriveCloudEvent::initWithDriveChange(c.change);
        ASSERT_EQ(bool(event), c.made) << c.what;
        if (!event)
            continue;
        EXPECT_EQ(event->eventType(), c.type) << c.what;
        EXPECT_EQ(event->itemID(), c.itemID) << c.what;
        // Metadata without a record is named "root", as the metadata test shows. A deletion that
        // arrives without a record must therefore carry its fileId, or it would point at the root
        // folder.
        EXPECT_NE(event->itemID(), "root") << c.what;
        auto metadata = std::dynamic_pointer_cast<KRGoogleDocsMetadata>(event->itemMetadata());
        ASSERT_TRUE(metadata) << c.what;
        // The event has no file list, which lets a changed folder keep the children it already
        // has.
        EXPECT_FALSE(metadata->driveFileList()) << c.what;
    }
}

// Applies a mixed batch of changes (an addition, two kinds of removal, a folder and a file) to a
// tree that is already listed.
TEST_F(GoogleDocsStorageTest, ChangesAfterTheStreamPositionUpdateTheListedTreeAndAFolderKeepsItsChildren)
{
    standIn.addFolder("f1", "Reports");
    standIn.addFile("d3", "inside.pdf", "application/pdf", "x", "f1");
    standIn.addFile("d1", "plan.pdf", "application/pdf", "x");
    standIn.addFile("d2", "old.pdf", "application/pdf", "x");
    standIn.addFile("d4", "gone.pdf", "application/pdf", "x");
    MPGoogleDocsCloudStorage &drive = signedInStorage();
    const MPCloudStorageFolderPtr root = listedRoot();
    // The background loader has to finish f1 first; otherwise there would be no children whose
    // survival could be checked after the change.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const MPCloudStorageItemPtr folder = root->childWithID("f1");
        return folder && folder->isDownloaded();
    }));
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(cloudtest::idsOf(root->childWithID("f1")->container()->children()), QStringList({ "d3" }));
    // Read before the new changes are made, so it is the exact start that the next change request
    // must use.
    const QString position = drive.nextStreamPosition();

    standIn.addFile("d5", "new.pdf", "application/pdf", "x");
    standIn.addChange("d5");
    // d2 and d4 leave by different routes, one through a change with the flag set and one through
    // a removal. Both must be gone from the root below.
    standIn.addChange("d2", true);
    standIn.addChange("f1");
    standIn.addRemoval("d4");
    // The last change made has the highest ID, so the position after the load must be this number
    // plus one.
    const qint64 last = standIn.addChange("d1");
    // The root is already listed, so this second download asks for changes from the stored
    // position.
    root->downloadItem();
    ASSERT_TRUE(waitIdle());

    EXPECT_TRUE(standIn.apiLog().contains(
        QStringLiteral("GET changes?startChangeId=%1&includeDeleted=false&includeSubscribed=false").arg(position)))
        << standIn.apiLog().join('\n').toStdString();
    EXPECT_EQ(drive.nextStreamPosition(), QString::number(last + 1));
    EXPECT_EQ(cloudtest::idsOf(root->children()), QStringList({ "f1", "d5", "d1" }));
    // The folder's change carried no file list: its children stay.
    const MPCloudStorageItemPtr folder = root->childWithID("f1");
    ASSERT_TRUE(folder);
    EXPECT_EQ(cloudtest::idsOf(folder->container()->children()), QStringList({ "d3" }));
    // An event left over here would mean that part of the batch never reached the tree.
    EXPECT_TRUE(drive.eventsManager()->unprocessedEvents().isEmpty());
}

// No listing may start without a change position, since changes made in the meantime could be
// missed. If obtaining it fails, the downloads that depend on it end as well.
TEST_F(GoogleDocsStorageTest, AFailedFirstPositionFailsTheWaitingDownloadsAndDropsTheCurrentOne)
{
    MPGoogleDocsCloudStorage &drive = signedInStorage();
    standIn.failNext("changes", { 503, R"({"error":{"code":503,"message":"Backend Error"}})" });
    standIn.failNext("changes", { 503, R"({"error":{"code":503,"message":"Backend Error"}})" });
    cloudtest::StorageEventsRecorder recorder;
    drive.addDelegate(&recorder);
    const MPCloudStorageFolderPtr root = drive.rootItem();
    // This folder waits in the queue behind the root, and both depend on the same missing
    // position.
    const MPCloudStorageItemPtr folder = drive.cloudStorageItemForMetadata(KRGoogleDocsMetadata::metadataWithDriveFile(
        QJsonObject { { "id", "f1" }, { "title", "Reports" }, { "mimeType", "application/vnd.google-apps.folder" } },
        std::nullopt));
    root->downloadItem();
    folder->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.lines.size() == 2; }));
    ASSERT_TRUE(waitIdle());
    // The waiting folder is reported before the root, although the root was asked for first.
    EXPECT_EQ(recorder.lines, QStringList({ "failed f1 503", "failed root 503" }));
    EXPECT_TRUE(drive.scheduledDownloadingItems().isEmpty());
    EXPECT_FALSE(drive.isCurrentlyDownloadedItemInProgress());
    // The position stays null after the failure, so no later step can mistake it for a valid
    // start.
    EXPECT_TRUE(drive.nextStreamPosition().isNull());
    // Not an authorisation fault: still signed in, and no listing was asked for.
    EXPECT_TRUE(drive.isConfigured());
    EXPECT_EQ(apiCalls("files"), 0);
    drive.removeDelegate(&recorder);
}

// Decides which failures cost the user the sign-in. The error's unretryable flag, the stored
// address and the kept authorisation must agree with each other in every case.
TEST_F(GoogleDocsStorageTest, A401OrInvalidGrantSignsOutAndOtherFailuresDoNot)
{
    struct Case
    {
        const char *what;
        // Runs after the sign-in and just before the download, so the scripted failure does not
        // hit the preparation.
        std::function<void(testsupport::GoogleDriveServiceStandIn &)> script;
        bool signsOut;
        qint64 code;
    };
    const QList<Case> cases {
        { "401 with a fresh token",
            [](testsupport::GoogleDriveServiceStandIn &service) {
                // A rejected call ends in a sign-out here, unlike in the expired token test
                // further down, where a refresh repairs it.
                service.failNext("files", { 401, R"({"error":{"code":401,"message":"Invalid Credentials"}})" });
            },
            true, 401 },
        { "a refused refresh",
            [](testsupport::GoogleDriveServiceStandIn &service) {
                // Both settings are needed: the expiry forces a refresh, and the refusal makes it
                // fail. The error then carries the flow's TokenRefused code instead of an HTTP
                // status.
                service.expireAccessTokens();
                service.setRefreshRefused(true);
            },
            true, platform::OAuth2CodeFlow::TokenRefused },
        { "invalid_grant in the reply",
            [](testsupport::GoogleDriveServiceStandIn &service) {
                // The body marks this as a lost authorisation, although the status is 400 and not
                // 401.
                service.failNext("files", { 400, R"({"error":"invalid_grant"})" });
            },
            true, 400 },
        { "a 500",
            [](testsupport::GoogleDriveServiceStandIn &service) {
                service.failNext("files", { 500, R"({"error":{"code":500,"message":"Backend Error"}})" });
            },
            false, 500 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        standIn.setRefreshRefused(false);
        MPGoogleDocsCloudStorage &drive = signedInStorage();
        // The position first, so that the scripted answer meets the listing.
        drive.setNextStreamPosition(QStringLiteral("10"));
        c.script(standIn);
        cloudtest::ItemEventsRecorder recorder;
        const MPCloudStorageFolderPtr root = drive.rootItem();
        root->addDelegate(&recorder);
        root->downloadItem();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !recorder.lines.isEmpty(); }));
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(recorder.lastError);
        EXPECT_EQ(recorder.lastError->code(), c.code);
        EXPECT_EQ(recorder.lastError->userInfo().value(MPCloudStorage::UnretryableKey).toBool(), c.signsOut);
        EXPECT_EQ(drive.isConfigured(), !c.signsOut);
        // The address and the kept authorisation go together; one left without the other would be
        // an inconsistent account at the next start.
        EXPECT_EQ(platform::UserDefaults::standard().objectForKey(MPGoogleDocsCloudStorage::EmailAddressKey).isValid(),
            !c.signsOut);
        EXPECT_EQ(GoogleDocsSettings::keptAuthorization().isEmpty(), c.signsOut);
        root->removeDelegate(&recorder);
        // The storage is destroyed before the next case signs in, and the flush runs what it still
        // had queued. From here on the drive reference must not be used.
        storage.reset();
        testsupport::flushMainQueue();
    }
}

// At start the kept authorisation and the address setting are checked against each other: an
// authorisation whose address entry is absent is deleted and the storage counts as signed out.
TEST_F(GoogleDocsStorageTest, AnAuthorisationWithoutAnAddressAtStartIsRemoved)
{
    struct Case
    {
        const char *what;
        std::optional<QString> address;
        bool configured;
    };
    // What matters is whether the entry exists, not whether it has text: nullopt removes the
    // setting, whereas the third case stores an empty address and stays signed in.
    const QList<Case> cases {
        { "no address", std::nullopt, false },
        { "an address", QStringLiteral("sam.reader@example.org"), true },
        { "the empty address of an authorisation without one", QString(QLatin1String("")), true },
    };
    for (const Case &c : cases) {
        GoogleDriveAuthorization kept(GoogleDriveSignInViewController::flowSettings({}, {}, {}));
        kept.flow().setRefreshToken(standIn.issueRefreshToken());
        // Keychain and settings are filled before the storage is constructed, because the test
        // examines the state it has right after construction.
        ASSERT_TRUE(GoogleDriveAuthorization::saveToKeychain(MPGoogleDocsCloudStorage::KeychainItemName, kept));
        if (c.address)
            platform::UserDefaults::standard().setObject(*c.address, MPGoogleDocsCloudStorage::EmailAddressKey);
        else
            platform::UserDefaults::standard().removeObjectForKey(MPGoogleDocsCloudStorage::EmailAddressKey);
        MPGoogleDocsCloudStorage drive;
        EXPECT_EQ(drive.isConfigured(), c.configured) << c.what;
        EXPECT_EQ(GoogleDocsSettings::keptAuthorization().isEmpty(), !c.configured) << c.what;
        EXPECT_EQ(drive.account()->accountIdentifier(), c.address.value_or(QString())) << c.what;
        // Clears the account so that the next case starts from nothing but what it stores itself.
        GoogleDocsSettings::clearAccount();
    }
}

// Cancelling must end the network request as well as the queue entry, and must not be reported as
// a failure.
TEST_F(GoogleDocsStorageTest, CancellingTheCurrentListingCancelsItsQueryQuietly)
{
    MPGoogleDocsCloudStorage &drive = signedInStorage();
    drive.setNextStreamPosition(QStringLiteral("10"));
    // The session's token first, so that the held answer is the listing's.
    drive.driveService().authorizer()->flow().refreshTokens({});
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return !drive.driveService().authorizer()->flow().accessToken().isEmpty(); }));
    // From here the server receives requests but keeps back its answers, which leaves the listing
    // pending long enough to be cancelled.
    standIn.server().setHoldResponses(true);
    cloudtest::ItemEventsRecorder recorder;
    const MPCloudStorageFolderPtr root = drive.rootItem();
    root->addDelegate(&recorder);
    root->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn.server().heldCount() == 1; }));
    // The ticket stands for the query under way; it has to be gone as soon as the cancel call
    // returns.
    ASSERT_TRUE(drive.downloadMetadataTicket());
    root->cancelItemDownloading();
    EXPECT_FALSE(drive.downloadMetadataTicket());
    EXPECT_TRUE(drive.scheduledDownloadingItems().isEmpty());
    // Seen from the server: the client gave up the held request and did not merely ignore its
    // answer.
    EXPECT_TRUE(testsupport::waitUntil([&] { return standIn.server().abandonedCount() == 1; }));
    standIn.server().setHoldResponses(false);
    // Releasing the answers and flushing the queue gives a late reply its chance to arrive, so the
    // empty recorder below proves something.
    standIn.server().releaseAll();
    testsupport::flushMainQueue();
    EXPECT_TRUE(recorder.lines.isEmpty());
    EXPECT_FALSE(root->isDownloaded());
    root->removeDelegate(&recorder);
}

// An expired token must not surface as an error: the refused call leads to one refresh and one
// repeat.
TEST_F(GoogleDocsStorageTest, AnExpiredAccessTokenIsRefreshedAndTheCallSentAgainOnce)
{
    standIn.addFile("d1", "plan.pdf", "application/pdf", "%PDF-1.4 plan");
    MPGoogleDocsCloudStorage &drive = signedInStorage();
    const MPCloudStorageFolderPtr root = listedRoot();
    // One token was issued for the listing. This is the baseline for the count of two after the
    // refresh.
    ASSERT_EQ(standIn.issuedAccessTokens().size(), 1);
    standIn.expireAccessTokens();
    const MPCloudStorageItemPtr file = root->childWithID("d1");
    ASSERT_TRUE(file);
    file->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return file->isDownloaded(); }));
    ASSERT_TRUE(waitIdle());
    // Two calls: the first is refused with the expired token, the second succeeds with the new
    // one. A higher count would mean repeated retries.
    EXPECT_EQ(apiCalls("files/d1"), 2);
    EXPECT_EQ(standIn.issuedAccessTokens().size(), 2);
    EXPECT_TRUE(drive.isConfigured());
    // The rotated refresh token is the one kept.
    EXPECT_TRUE(
        GoogleDocsSettings::keptAuthorization().contains(drive.driveService().authorizer()->flow().refreshToken()));
}

// Signing out while the authorisation is being renewed: the renewal's answer is dropped, so no
// token returns to the keychain and the next start finds the account signed out; the download
// that waited for it ends.
TEST_F(GoogleDocsStorageTest, SigningOutDuringATokenRefreshDropsTheRefreshedToken)
{
    MPGoogleDocsCloudStorage &drive = signedInStorage();
    cloudtest::StorageEventsRecorder recorder;
    drive.addDelegate(&recorder);
    // Earlier token requests are counted out, so that the wait below recognises a new one.
    const qsizetype tokenRequestsBefore = standIn.tokenRequests().size();
    standIn.server().setHoldResponses(true);
    // The kept authorisation has no access token: the first call waits for the refresh.
    drive.rootItem()->downloadItem();
    // Both conditions together show that the one held request is the refresh, not a call to the
    // Drive service.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return standIn.tokenRequests().size() > tokenRequestsBefore && standIn.server().heldCount() == 1; }));
    // A separate pointer keeps the authoriser reachable after signing out, so its tokens can be
    // inspected at the end.
    const GoogleDriveAuthorizationPtr authorizer = drive.driveService().authorizer();
    ASSERT_TRUE(authorizer && authorizer->flow().isRefreshing());
    // The sign-out has to come before the answers are released; the other way round, the refresh
    // would simply succeed first.
    drive.invalidateConfiguration();
    standIn.server().setHoldResponses(false);
    standIn.server().releaseAll();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !recorder.errors.isEmpty(); }));
    ASSERT_TRUE(waitIdle());
    testsupport::flushMainQueue();

    // The waiting download ends once, not once for the sign-out and again for the late answer.
    EXPECT_EQ(recorder.errors.size(), 1);
    EXPECT_FALSE(drive.isConfigured());
    EXPECT_TRUE(authorizer->flow().accessToken().isEmpty());
    EXPECT_TRUE(authorizer->flow().refreshToken().isEmpty());
    EXPECT_TRUE(GoogleDocsSettings::keptAuthorization().isEmpty());
    drive.removeDelegate(&recorder);
    // Imitates a restart: the old storage goes and its queued work runs before a new one reads the
    // keychain. A token saved late would make the new storage appear signed in.
    storage.reset();
    testsupport::flushMainQueue();
    storage = std::make_unique<MPGoogleDocsCloudStorage>();
    EXPECT_FALSE(storage->isConfigured());
}

// Signing out while a listing, a file or a change list is being answered (not waiting for a
// token): the download and the change load end with the revoked-access error instead of holding
// the storage until the next start, and a later sign-in downloads again.
TEST_F(GoogleDocsStorageTest, SigningOutEndsTheRequestsUnderWay)
{
    standIn.addFile("d1", "plan.pdf", "application/pdf", "%PDF-1.4 plan");
    MPGoogleDocsCloudStorage &drive = signedInStorage();
    cloudtest::StorageEventsRecorder recorder;
    drive.addDelegate(&recorder);
    // Waits until the given number of answers is held, signs out, then lets the server answer.
    // Holding is switched off before the release so that later requests are answered at once. Each
    // recorded error must be marked as unretryable.
    const auto signOutWhileHeld = [&](int held) {
        EXPECT_TRUE(testsupport::waitUntil([&] { return standIn.server().heldCount() == held; }));
        drive.invalidateConfiguration();
        standIn.server().setHoldResponses(false);
        standIn.server().releaseAll();
        EXPECT_TRUE(waitIdle());
        testsupport::flushMainQueue();
        for (const platform::ErrorPtr &error : std::as_const(recorder.errors))
            EXPECT_TRUE(error && error->userInfo().value(MPCloudStorage::UnretryableKey).toBool());
    };
    // Stores a new authorisation and address for the same storage object, which must pick them up
    // without being constructed again. It needs a server that is not holding answers, since it
    // waits for an access token.
    const auto signIn = [&] {
        GoogleDriveAuthorization kept(GoogleDriveSignInViewController::flowSettings({}, {}, {}));
        kept.flow().setRefreshToken(standIn.issueRefreshToken());
        kept.setUserEmail(QStringLiteral("sam.reader@example.org"));
        GoogleDriveAuthorization::saveToKeychain(MPGoogleDocsCloudStorage::KeychainItemName, kept);
        platform::UserDefaults::standard().setObject(
            QStringLiteral("sam.reader@example.org"), MPGoogleDocsCloudStorage::EmailAddressKey);
        ASSERT_TRUE(drive.isConfigured());
        // The session's token first, so that the held answers are the storage's own.
        drive.driveService().authorizer()->flow().refreshTokens({});
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return !drive.driveService().authorizer()->flow().accessToken().isEmpty(); }));
    };

    // The first change position, asked before the root's listing.
    signIn();
    standIn.server().setHoldResponses(true);
    drive.rootItem()->downloadItem();
    signOutWhileHeld(1);
    EXPECT_EQ(recorder.lines, QStringList({ "failed root -1" }));
    EXPECT_TRUE(drive.scheduledDownloadingItems().isEmpty());

    // The root's listing.
    recorder.lines.clear();
    // Cleared along with the lines, because signOutWhileHeld checks every error recorded so far.
    recorder.errors.clear();
    signIn();
    // A known position makes the listing the first request, so that is the answer held this time,
    // not the change position.
    drive.setNextStreamPosition(QStringLiteral("10"));
    standIn.server().setHoldResponses(true);
    drive.rootItem()->downloadItem();
    signOutWhileHeld(1);
    EXPECT_EQ(recorder.lines, QStringList({ "failed root -1" }));
    EXPECT_FALSE(drive.rootItem()->isDownloaded());

    // A file and the root's change list together.
    recorder.lines.clear();
    recorder.errors.clear();
    signIn();
    const MPCloudStorageFolderPtr root = listedRoot();
    const MPCloudStorageItemPtr plan = root->childWithID("d1");
    ASSERT_TRUE(plan);
    cloudtest::ItemEventsRecorder rootEvents;
    root->addDelegate(&rootEvents);
    // listedRoot added events of its own to the recorder, so it is emptied again before the part
    // that matters.
    recorder.lines.clear();
    standIn.server().setHoldResponses(true);
    plan->downloadItem();
    // The root is listed by now, so this loads changes beside the file download instead of
    // queueing behind it. That is why two answers are held.
    root->downloadItem();
    signOutWhileHeld(2);
    // The storage's recorder reports the file alone; the failed change load shows up on the root
    // item's own recorder, which is the reason for having both.
    EXPECT_EQ(recorder.lines, QStringList({ "failed d1 -1" }));
    // Filtered because the root may report other events besides the failure.
    EXPECT_EQ(rootEvents.lines.filter("fail"), QStringList({ "fail root -1" }));
    // A loading flag left set would keep the storage busy after the sign-out.
    EXPECT_FALSE(drive.isLoadingChanges());
    EXPECT_FALSE(plan->isDownloaded());
    root->removeDelegate(&rootEvents);

    // Signed in again, the account's downloads run.
    recorder.lines.clear();
    signIn();
    // The same item object that failed before is downloaded again, so the earlier failure must not
    // have left it stuck.
    plan->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return plan->isDownloaded(); }));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(recorder.lines, QStringList({ "downloaded d1" }));
    drive.removeDelegate(&recorder);
}
