/*
 * Shows documents as table rows and keeps the table in step with the document list held by the
 * base class. The table asks this class for row counts and cells, and both are worked out from
 * that list, so a deletion changes the list first and reloads the table afterwards. Tapping a row
 * builds a separate preview for that one document, using the list's print info. Default settings
 * depend on the mix of photos and other documents, both at construction and on reset.
 */
#include "KRPreviewHolderListController.h"

#include "KRContentPreviewController.h"
#include "KRPreviewHolderDocumentCell.h"
#include "KRPreviewHolderListUIBuilder.h"
#include "KRTableView.h"
#include "MPUIManager.h"

#include "documents/Types/KRUTI.h"

using namespace platform::ui;

// A null document, or one without a type, counts as not a photo. One photo followed by one PDF
// sets both flags at the second entry, which ends the loop and gives the mixed settings.
GBPrintInfo::Ptr KRPreviewHolderListController::defaultPrintInfoForDocuments(const KRDocumentInfoList &documentInfos)
{
    bool images = false;
    bool others = false;
    for (const auto &document : documentInfos) {
        const KRUTIPtr type = document ? document->UTI() : nullptr;
        if (type && type->isImageUTI())
            images = true;
        else
            others = true;
        if (images && others)
            break;
    }
    if (images && !others)
        return GBPrintInfo::defaultPhotoProfilePrintInfo();
    if (others && !images)
        return GBPrintInfo::defaultEverydayProfilePrintInfo();
    return GBPrintInfo::defaultMixedProfilePrintInfo();
}

KRPreviewHolderListController::KRPreviewHolderListController(
    const KRDocumentInfoList &documentInfos, const GBPrintInfo::Ptr &printInfo)
    : KRPreviewHolderControllerBase(documentInfos, printInfo ? printInfo : defaultPrintInfoForDocuments(documentInfos))
{
    // Set during construction so that the builder is already there when viewDidLoad and the cell
    // setup look it up.
    MPUIManager::sharedManager().setUIBuilder(
        std::make_shared<KRPreviewHolderListUIBuilder>(), &KRPreviewHolderListController::staticMetaObject);
}

KRPreviewHolderListController::KRPreviewHolderListController(
    const KRDocumentInfoList &documentInfos, const KRDocumentInfoList &, const GBPrintInfo::Ptr &printInfo)
    : KRPreviewHolderListController(documentInfos, printInfo)
{ }

TableView *KRPreviewHolderListController::tableView()
{
    return static_cast<TableView *>(view());
}

void KRPreviewHolderListController::loadView()
{
    auto *table = new KRTableView(QRectF(0, 0, 320, 460), TableView::Style::Plain);
    table->setDataSource(this);
    table->setDelegate(this);
    setView(table);
    // A list is printable as soon as it is there.
    notifyDidLoadContent();
}

void KRPreviewHolderListController::viewDidLoad()
{
    KRPreviewHolderControllerBase::viewDidLoad();
    if (const auto builder = UIBuilder(this))
        builder->setupTableView(tableView());
}

void KRPreviewHolderListController::viewWillAppear(bool animated)
{
    KRPreviewHolderControllerBase::viewWillAppear(animated);
    // Rereads the rows at every appearance, so changes made to the documents while the view was
    // hidden show up.
    tableView()->reloadData();
}

void KRPreviewHolderListController::resetData()
{
    // The defaults are chosen from the documents left now, so they can differ from those at
    // construction: once the only PDF among photos is removed, a reset gives photo settings. The
    // chosen printer is carried over.
    auto fresh = defaultPrintInfoForDocuments(documentInfos());
    fresh->setPrinter(printInfo()->printer());
    applyPrintInfo(fresh);
    KRPreviewHolderControllerBase::resetData();
}

// With three documents, rows 0 to 2 of section 0 pass. The other callbacks check this before they
// index the document list.
bool KRPreviewHolderListController::isRowInList(const IndexPath &indexPath) const
{
    return indexPath.section == 0 && indexPath.row >= 0 && indexPath.row < numberOfDocuments();
}

int KRPreviewHolderListController::numberOfRowsInSection(TableView *, int section)
{
    return section == 0 ? numberOfDocuments() : 0;
}

TableViewCell *KRPreviewHolderListController::cellForRowAtIndexPath(TableView *table, const IndexPath &indexPath)
{
    auto *cell = qobject_cast<KRPreviewHolderDocumentCell *>(
        table->dequeueReusableCellWithIdentifier(KRPreviewHolderDocumentCell::ReuseIdentifier));
    if (!cell) {
        cell = new KRPreviewHolderDocumentCell();
        cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    }
    // A row outside the list still yields a cell, filled from a null document, because the table
    // needs one back.
    cell->updateWithDocumentInfo(isRowInList(indexPath) ? documentInfos().at(indexPath.row) : nullptr);
    if (const auto builder = UIBuilder(this))
        builder->setupCell(cell, table, indexPath);
    return cell;
}

std::optional<bool> KRPreviewHolderListController::canEditRowAtIndexPath(TableView *, const IndexPath &)
{
    return true;
}

std::optional<TableViewCell::EditingStyle> KRPreviewHolderListController::editingStyleForRowAtIndexPath(
    TableView *, const IndexPath &indexPath)
{
    return isRowInList(indexPath) ? TableViewCell::EditingStyle::Delete : TableViewCell::EditingStyle::None;
}

void KRPreviewHolderListController::commitEditingStyle(
    TableView *table, TableViewCell::EditingStyle style, const IndexPath &indexPath)
{
    // Rows can only be deleted.
    if (style != TableViewCell::EditingStyle::Delete || !isRowInList(indexPath))
        return;
    // Works on a copy and stores it before reloadData, as the table's row count comes from the
    // stored list. The change notice goes last, so its receivers see the shortened list.
    auto remaining = documentInfos();
    remaining.removeAt(indexPath.row);
    setDocumentInfos(remaining);
    // With no rows left there is nothing to delete, so edit mode ends too.
    if (table->isEditing() && remaining.isEmpty())
        table->setEditing(false);
    table->reloadData();
    notifyDidChangeContent();
}

void KRPreviewHolderListController::didSelectRowAtIndexPath(TableView *table, const IndexPath &indexPath)
{
    // Deselects before any early return, so the row does not stay highlighted when no preview
    // opens.
    table->deselectRowAtIndexPath(indexPath, true);
    if (!isRowInList(indexPath))
        return;
    const auto document = documentInfos().at(indexPath.row);
    const auto preview = KRContentPreviewController::contentPreviewWithDocumentInfos({ document }, 1, printInfo());
    if (!preview)
        return;
    preview->setTitle(document ? document->title() : QString());
    notifyWantToShowController(preview);
}

namespace {

// Initialising this constant registers the class under its name, so no other code has to call for
// it.
const bool kPreviewHolderListRegistered = [] {
    KRPreviewHolderController::registerHolderClass(
        KRPreviewHolderController::ListClassName, makePreviewHolderMaker<KRPreviewHolderListController>());
    return true;
}();

} // namespace
