/*
 * Keeps the columns of the tablet preview in step with the sheet choice. Each setup run creates
 * the screens that are due, asks columnChange for the one step that fits the columns as they
 * stand, and carries it out on the column container. Runs follow a move to a new parent, a holder
 * about to show and a finished tab selection, so a run that finds the columns right must change
 * nothing.
 */
#include "KRiPadComplexContentPreviewController.h"

#include "KRiPadTabSelectionViewController.h"

#include "Sources/ui/KRColumnViewController.h"

namespace {
// Runs for its side effect during static initialization; the constant exists just to trigger the
// registration.
const bool registeredKRiPadComplexContentPreviewController = [] {
    KRContentPreviewController::registerPreviewClass(KRContentPreviewController::iPadComplexClassName,
        [](const QList<KRDocumentInfoPtr> &documentInfos, int type,
            const GBPrintInfo::Ptr &printInfo) -> KRContentPreviewControllerPtr {
            // Like every preview, the wrapper refuses an empty list.
            if (documentInfos.isEmpty())
                return nullptr;
            return std::make_shared<KRiPadComplexContentPreviewController>(documentInfos, type, printInfo);
        });
    return true;
}();
} // namespace

KRComplexColumnChange KRiPadComplexContentPreviewController::columnChange(
    bool tabSelectionApplies, bool didSelectTab, bool tabSelectionInColumns, bool previewInColumns)
{
    using Change = KRComplexColumnChange;
    // Without a sheet choice the preview should stand alone. With both screens in columns the tab
    // selection is removed; with the tab selection alone, the columns go back to the wrapper
    // first.
    if (!tabSelectionApplies) {
        if (!tabSelectionInColumns)
            return previewInColumns ? Change::None : Change::PushPreviewFromWrapper;
        return previewInColumns ? Change::RemoveTabSelection : Change::BackThenPushPreview;
    }
    // Until a sheet is chosen the tab selection should stand alone, so a preview still in its
    // column is popped, or replaced when the tab selection is missing.
    if (!didSelectTab) {
        if (!tabSelectionInColumns)
            return previewInColumns ? Change::BackThenPushTabSelection : Change::InsertTabSelection;
        return previewInColumns ? Change::PopPreview : Change::None;
    }
    // Now both belong in the columns. With neither there, the tab selection goes in first; the
    // next run sees (true, true, true, false) and pushes the preview.
    if (!tabSelectionInColumns)
        return previewInColumns ? Change::InsertTabSelectionShowingPreview : Change::InsertTabSelection;
    return previewInColumns ? Change::None : Change::PushPreviewFromTabSelection;
}

std::shared_ptr<KRTabSelectionViewController> KRiPadComplexContentPreviewController::tabSelectionControllerForDocumentInfos(
    const QList<KRDocumentInfoPtr> &documentInfos)
{
    return std::make_shared<KRiPadTabSelectionViewController>(documentInfos);
}

void KRiPadComplexContentPreviewController::setupControllerForce(bool)
{
    // The force flag makes no difference, since the step is worked out from the current columns.
    setupControllerAnimated(false);
}

void KRiPadComplexContentPreviewController::setupControllerAnimated(bool animated)
{
    using namespace ViewControllerFinderAdditions;
    // Made anew on each run, but stored only if no tab selection is held yet. Otherwise it just
    // tells whether a sheet choice applies.
    const auto test = contentPreviewControllerForDocumentInfos(documentInfos());
    if (test && !contentPreviewController())
        setContentPreviewController(test);
    const bool previewWanted = !test || didSelectTab();
    if (previewWanted && !printPreviewController())
        setPrintPreviewController(printPreviewControllerForDocumentInfos(documentInfos()));

    // The screens made above stay stored without a container, ready for a later run that finds
    // one.
    KRColumnViewController *columns = columnViewController(this);
    if (!columns)
        return;
    const auto tab = contentPreviewController();
    const auto preview = printPreviewController();
    const bool tabInColumns = tab && columnViewController(tab.get());
    const bool previewInColumns = preview && columnViewController(preview.get());
    switch (columnChange(test != nullptr, didSelectTab(), tabInColumns, previewInColumns)) {
    case KRComplexColumnChange::None:
        break;
    case KRComplexColumnChange::PushPreviewFromWrapper:
        if (preview)
            columns->pushViewController(preview, this, animated);
        break;
    case KRComplexColumnChange::BackThenPushPreview:
        columns->popToViewController(this, false);
        if (preview)
            columns->pushViewController(preview, this, false);
        break;
    case KRComplexColumnChange::RemoveTabSelection:
        // This case needs tabInColumns, which is true only for a non-null tab.
        columns->removeViewController(tab.get(), animated);
        break;
    case KRComplexColumnChange::InsertTabSelection:
        columns->insertViewControllerAfter(tab, this, animated);
        break;
    case KRComplexColumnChange::BackThenPushTabSelection:
        columns->popToViewController(this, false);
        columns->pushViewController(tab, this, false);
        break;
    case KRComplexColumnChange::PopPreview:
        columns->popViewControllerAnimated(animated);
        break;
    case KRComplexColumnChange::InsertTabSelectionShowingPreview:
        // The new column lands between the wrapper and the preview, hence the scroll back to the
        // preview, which is non-null in this case.
        columns->insertViewControllerAfter(tab, this, animated);
        if (type() == 0)
            columns->scrollToViewController(preview.get(), animated, KRColumnViewController::ScrollPositionRight);
        break;
    case KRComplexColumnChange::PushPreviewFromTabSelection:
        if (preview)
            columns->pushViewController(preview, tab.get(), animated);
        break;
    }
}

void KRiPadComplexContentPreviewController::didMoveToParentViewController(platform::ui::ViewController *parent)
{
    const KRColumnViewController *columns = ViewControllerFinderAdditions::columnViewController(this);
    setupControllerAnimated(columns && columns->isAnimatedAppearance());
    KRComplexContentPreviewController::didMoveToParentViewController(parent);
}

std::optional<KRPreviewHolderControllerPtr> KRiPadComplexContentPreviewController::contentPreviewControllerWillShowHolderController(
    KRContentPreviewHolderController *controller, const KRPreviewHolderControllerPtr &holder)
{
    performOnMainQueue([](KRComplexContentPreviewController *self) { self->setupController(); });
    // A screen shows its holder only once it has its column.
    if (controller && ViewControllerFinderAdditions::columnViewController(controller))
        return holder;
    // An optional holding a null holder, which is a different answer from an empty optional.
    return KRPreviewHolderControllerPtr();
}

void KRiPadComplexContentPreviewController::tabSelectionViewControllerDidFinish(KRTabSelectionViewController *)
{
    if (didSelectTab()) {
        // Chosen again: a new print preview renders the sheet chosen now.
        setDidSelectTab(true);
        // With none stored, the setup below makes a new preview, as didSelectTab() is already
        // true.
        setPrintPreviewController(nullptr);
    } else {
        setDidSelectTab(true);
    }
    setupController();
}

void KRiPadComplexContentPreviewController::printersManagerCurrentPrinterDidChange(
    GBPrintersManager *manager, const GBPrinter::Ptr &printer, const GBPrinter::Ptr &oldPrinter, qint32 reason)
{
    // Stored before the base reacts, so oldPrinter() already gives the replaced printer during its
    // handling.
    m_oldPrinter = oldPrinter;
    KRComplexContentPreviewController::printersManagerCurrentPrinterDidChange(manager, printer, oldPrinter, reason);
}
