#pragma once

#include "KRComplexContentPreviewController.h"

#include "Sources/ui/ViewControllerFinderAdditions.h"

// What the tablet wrapper does to the columns for the state of the sheet choice.
enum class KRComplexColumnChange {
    None,
    PushPreviewFromWrapper, // push the print preview after the wrapper, animated
    BackThenPushPreview, // back to the wrapper, then push the print preview, not animated
    RemoveTabSelection, // remove the tab-selection column, animated
    InsertTabSelection, // insert the tab-selection column after the wrapper, animated
    BackThenPushTabSelection, // back to the wrapper, then push the tab selection, not animated
    PopPreview, // pop the print preview's column, animated
    InsertTabSelectionShowingPreview, // insert the tab selection, then scroll the preview to the right edge
    PushPreviewFromTabSelection, // push the print preview after the tab selection, animated
};

// The single-document preview on tablets: a column of no width in a column container, with the
// tab-selection screen and the print preview in the columns to its right.
class KRiPadComplexContentPreviewController : public KRComplexContentPreviewController
{
    Q_OBJECT

public:
    // The change for: the sheet choice applies (a tab-selection screen came from the test), the
    // user finished it before, and whether the stored screens are in columns now.
    static KRComplexColumnChange columnChange(
        bool tabSelectionApplies, bool didSelectTab, bool tabSelectionInColumns, bool previewInColumns);

    using KRComplexContentPreviewController::KRComplexContentPreviewController;

    GBPrinter::Ptr oldPrinter() const { return m_oldPrinter; }

    double controllerWidthInColumn() override { return 0; }
    std::shared_ptr<KRTabSelectionViewController> tabSelectionControllerForDocumentInfos(
        const QList<KRDocumentInfoPtr> &documentInfos) override;
    void setupControllerForce(bool force) override;
    void setupControllerAnimated(bool animated);

    void didMoveToParentViewController(platform::ui::ViewController *parent) override;

    std::optional<KRPreviewHolderControllerPtr> contentPreviewControllerWillShowHolderController(
        KRContentPreviewHolderController *controller, const KRPreviewHolderControllerPtr &holder) override;
    void tabSelectionViewControllerDidFinish(KRTabSelectionViewController *controller) override;
    void printersManagerCurrentPrinterDidChange(
        GBPrintersManager *manager, const GBPrinter::Ptr &printer, const GBPrinter::Ptr &oldPrinter, qint32 reason) override;

private:
    GBPrinter::Ptr m_oldPrinter;
};
