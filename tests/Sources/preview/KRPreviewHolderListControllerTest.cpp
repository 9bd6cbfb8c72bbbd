/*
 * Tests the list shown in place of a page preview when several documents are opened together: its
 * starting print settings, row texts, deletion, opening a row and reset. The tests build the list
 * through the holder factory or inside a host screen, then call its table methods directly with a
 * table and an index path, as the table itself would. Results are read from the cells, the host's
 * documents or a recording delegate. Printer data and the registry of preview classes are shared
 * by the process, so the fixture clears the first before each test and the second after it.
 */
#include "Sources/preview/KRPreviewHolderListController.h"
#include "Sources/preview/KRContentPreviewHolderController.h"
#include "Sources/preview/KRPreviewHolderDocumentCell.h"

#include "PreviewHolderTestSupport.h"
#include "TestSupport.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/KRPrinterStateSaver.h"
#include "foundation/NumberExtension.h"
#include "platform/Bundle.h"
#include "platform/ui/Label.h"

#include <QtCore/QDir>
#include <gtest/gtest.h>

using platform::ui::IndexPath;

namespace {

// A host screen as the previews make it.
class ListHostPreview : public KRContentPreviewHolderController
{
public:
    using KRContentPreviewHolderController::KRContentPreviewHolderController;
};

// The preview a row opens, with how it was made.
class OpenedDocumentPreview : public KRContentPreviewHolderController
{
public:
    using KRContentPreviewHolderController::KRContentPreviewHolderController;
    // Stays at -1 unless the registered maker sets it, so a preview made some other way can be
    // told apart.
    int type = -1;
};

class KRPreviewHolderListControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KRPrinterStateSaver::defaultPrinterStateSaver().reset();
        GBPrinter::resetData();
    }
    void TearDown() override
    {
        // Only the tap test registers this class, but the removal runs after every test, so the
        // registration is undone even when an assertion ends that test early.
        KRContentPreviewController::unregisterPreviewClass(KRContentPreviewController::iPhoneComplexClassName);
    }

    // Asks the factory for the list by class name, so it is made even for documents that would
    // otherwise get another holder. The result is null if the factory returns a different type.
    // Without print settings the list picks its own from the documents.
    static std::shared_ptr<KRPreviewHolderListController> listOf(
        const KRDocumentInfoList &documents, const GBPrintInfo::Ptr &printInfo = nullptr)
    {
        return std::dynamic_pointer_cast<KRPreviewHolderListController>(
            KRPreviewHolderController::previewHolderControllerForClass(
                KRPreviewHolderController::ListClassName, documents, printInfo));
    }
};

} // namespace

TEST_F(KRPreviewHolderListControllerTest, StartsWithTheSettingsOfItsDocuments)
{
    const auto pdf = standInDocument("application/pdf");
    const auto photo = standInImage();
    struct Case
    {
        const char *what;
        KRDocumentInfoList documents;
        QString category;
    };
    // A set of one kind gets that kind's settings. A mixture gets "mixed" in either order, and so
    // does an empty set, which has no kind to go by.
    const QList<Case> cases = {
        { "a PDF and a photo", { pdf, photo }, "mixed" },
        { "a photo and a PDF", { photo, pdf }, "mixed" },
        { "two PDFs", { pdf, pdf }, "everyday" },
        { "two photos", { photo, photo }, "photo" },
        { "nothing", {}, "mixed" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KRPreviewHolderListController::defaultPrintInfoForDocuments(c.documents)->originatedPresetCategory(),
            c.category);
    }

    // The factory makes the list for a mixed set, with the mixed settings when none are given.
    const auto holder = std::dynamic_pointer_cast<KRPreviewHolderListController>(
        KRPreviewHolderController::previewHolderControllerWithDocumentInfos({ pdf, photo }));
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->printInfo()->originatedPresetCategory(), "mixed");
    EXPECT_FALSE(holder->canBeOverlapped());
    EXPECT_FALSE(holder->canGoToFullScreen());
    EXPECT_FALSE(holder->canAutoRotate());
    EXPECT_EQ(holder->coachMarkID(), "KRContentPreviewCoachMarkID_list");

    // Compares pointers: settings handed in are used as the same object, neither copied nor
    // replaced by the default.
    const auto given = std::make_shared<GBPrintInfo>();
    EXPECT_EQ(listOf({ pdf, photo }, given)->printInfo(), given);
}

TEST_F(KRPreviewHolderListControllerTest, RowsShowTitleAndPagesOrSize)
{
    const QString folder = testsupport::freshFolder("preview-list");
    const QString path = QDir(folder).filePath("report.pdf");
    // The content is filler, since only its length of 2048 bytes matters here. Page counts are set
    // on the document by each case.
    ASSERT_TRUE(testsupport::writeFile(path, QByteArray(2048, 'x')));
    const auto file = KRFile::fileWithPath(path);
    const QString size = KRExtension::fileSizeStringRepresentation(2048);

    struct Case
    {
        const char *what;
        bool image;
        bool onDisk;
        quint64 pages;
        QString detail;
    };
    // The size appears only for a document on disk, and the page count only for a non-image with
    // at least one page. A file with 3 pages shows both, an image file just its size, and a
    // document with neither an empty text.
    const QList<Case> cases = {
        { "file with pages", false, true, 3, platform::localizedString("cPageSize").arg(3).arg(size) },
        { "file without pages", false, true, 0, size },
        { "image file: no page count", true, true, 1, size },
        { "image, not a file", true, false, 1, QString() },
        { "not a file, with pages", false, false, 5, platform::localizedString("cPage").arg(5) },
        { "not a file, no pages", false, false, 0, QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto document = c.image ? standInImage() : standInDocument("application/pdf");
        document->setTitle("Report");
        document->pages = c.pages;
        if (c.onDisk)
            document->fileReference = file;
        // Only row 0 is examined. The second document merely makes this a list of several.
        auto holder = listOf({ document, standInDocument() });
        auto *table = holder->tableView();
        table->reloadData();
        auto *cell = qobject_cast<KRPreviewHolderDocumentCell *>(
            holder->cellForRowAtIndexPath(table, IndexPath::forRow(0, 0)));
        ASSERT_TRUE(cell);
        // Asked for directly, the cell belongs to the caller.
        const std::unique_ptr<QObject> ownedCell(cell->parent() ? nullptr : cell);
        EXPECT_EQ(cell->reuseIdentifier(), "KRPreviewHolderListCellIdentifier");
        EXPECT_EQ(cell->accessoryType(), platform::ui::TableViewCell::AccessoryType::DisclosureIndicator);
        EXPECT_EQ(cell->textLabel()->text(), "Report");
        EXPECT_EQ(cell->detailTextLabel()->text(), c.detail);
    }
}

// Deletes both rows one by one and checks after each that the list, its table and the host agree
// on what is left.
TEST_F(KRPreviewHolderListControllerTest, DeletingTheLastRowHandsTheHostNoDocuments)
{
    ListHostPreview host({ standInDocument("application/pdf"), standInImage() }, nullptr);
    host.viewWillAppear(false);
    const auto holder = std::dynamic_pointer_cast<KRPreviewHolderListController>(host.previewHolderController());
    ASSERT_TRUE(holder);
    auto *table = holder->tableView();
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    using Style = platform::ui::TableViewCell::EditingStyle;
    // With two documents, row 1 is the last and row 2 lies one past the end, so this pair checks
    // the exact limit.
    EXPECT_EQ(holder->editingStyleForRowAtIndexPath(table, IndexPath::forRow(1, 0)), Style::Delete);
    EXPECT_EQ(holder->editingStyleForRowAtIndexPath(table, IndexPath::forRow(2, 0)), Style::None);

    table->setEditing(true);
    // A row outside the list, or anything but a delete, changes nothing.
    holder->commitEditingStyle(table, Style::Delete, IndexPath::forRow(5, 0));
    holder->commitEditingStyle(table, Style::Insert, IndexPath::forRow(0, 0));
    EXPECT_EQ(host.documentInfos().size(), 2);
    EXPECT_EQ(holder->numberOfDocuments(), 2);

    // This removes the PDF, and the image moves up to row 0, which is why the second delete uses
    // the same index path. Editing goes on while a row is left and ends with the last one.
    holder->commitEditingStyle(table, Style::Delete, IndexPath::forRow(0, 0));
    EXPECT_TRUE(table->isEditing());
    EXPECT_EQ(host.documentInfos().size(), 1);
    EXPECT_TRUE(host.documentInfos().first()->isImageDocumentInfo());
    holder->commitEditingStyle(table, Style::Delete, IndexPath::forRow(0, 0));
    EXPECT_FALSE(table->isEditing());
    EXPECT_TRUE(host.documentInfos().isEmpty());
    EXPECT_EQ(holder->numberOfDocuments(), 0);
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    host.viewDidDisappear(false);
}

TEST_F(KRPreviewHolderListControllerTest, ATapOpensTheDocumentAloneOnTheListsSettings)
{
    KRContentPreviewController::registerPreviewClass(KRContentPreviewController::iPhoneComplexClassName,
        [](const QList<KRDocumentInfoPtr> &documents, int type,
            const GBPrintInfo::Ptr &printInfo) -> KRContentPreviewControllerPtr {
            auto preview = std::make_shared<OpenedDocumentPreview>(documents, printInfo);
            preview->type = type;
            return preview;
        });
    auto chosen = standInDocument("application/pdf");
    chosen->setTitle("Minutes");
    auto holder = listOf({ standInImage(), chosen });
    RecordingPreviewHolderDelegate delegate;
    holder->setDelegate(&delegate);
    auto *table = holder->tableView();
    table->reloadData();
    // The row is selected first, as a real tap would leave it. Otherwise the check at the end that
    // the selection is cleared would pass without proving anything.
    table->selectRowAtIndexPath(IndexPath::forRow(1, 0), false, platform::ui::TableView::ScrollPosition::None);
    ASSERT_TRUE(table->indexPathForSelectedRow());
    holder->didSelectRowAtIndexPath(table, IndexPath::forRow(1, 0));

    EXPECT_EQ(delegate.calls.count("wantToShow"), 1);
    const auto opened = std::dynamic_pointer_cast<OpenedDocumentPreview>(delegate.shownController);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->type, 1);
    EXPECT_EQ(opened->title(), "Minutes");
    // The same settings object is shared, so a change made in the opened preview is also seen by
    // the list.
    EXPECT_EQ(opened->initialPrintInfo(), holder->printInfo());
    EXPECT_EQ(opened->documentInfos(), KRDocumentInfoList { chosen });
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

TEST_F(KRPreviewHolderListControllerTest, ResetStartsAgainFromTheDefaultOnTheSamePrinter)
{
    const auto printer = GBPrinter::printerWithPrintService(rasterService("SN1"));
    // Starts from the everyday settings on purpose: they differ from the "mixed" default of this
    // set, so the reset shows in the category.
    auto printInfo = GBPrintInfo::defaultEverydayProfilePrintInfo();
    printInfo->setPrinter(printer);
    auto holder = listOf({ standInDocument("application/pdf"), standInImage() }, printInfo);
    holder->resetData();
    // The reset puts a new object in place and carries over only the printer checked below. Code
    // that kept the earlier pointer would still hold the old settings.
    EXPECT_NE(holder->printInfo(), printInfo);
    EXPECT_EQ(holder->printInfo()->originatedPresetCategory(), "mixed");
    EXPECT_EQ(holder->printer(), printer);
}
