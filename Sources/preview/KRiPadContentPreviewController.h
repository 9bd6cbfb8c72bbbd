#pragma once

#include "KRContentPreviewControllerBase.h"

#include "KRIPadPseudoModalViewController.h"
#include "Sources/jobs/KRPrintProgressController.h"
#include "Sources/printconfig/KRPrintConfigurationTabBar.h"
#include "Sources/printconfig/KRiPadPrintConfigurationViewController.h"
#include "Sources/ui/ViewControllerFinderAdditions.h"

#include <QtCore/QMetaObject>
#include <QtCore/QSet>

#include <memory>

class KRiPadContentPreviewToolbarController;

// The tablet preview: the tablet print settings fill the screen, and the preview holder with a
// 92-point printer toolbar under it lies in the settings' holder area. The settings' edits reach
// the holder; printers are chosen in a sheet that comes out of the toolbar's printer button; a
// print runs under the tablet progress screen over the window on a copy of the print info.
class KRiPadContentPreviewController : public KRContentPreviewControllerBase,
                                       public KRiPadPrintConfigurationViewControllerDelegate,
                                       public KRPrintProgressControllerDelegate,
                                       public KRPseudoModalViewControllerAdditions::Hooks
{
    Q_OBJECT

public:
    static inline const QString PrinterSelectionHintName = QStringLiteral("KRCoachmarkPrinterSelectionHint");
    static inline const QString SwipePagesHintName = QStringLiteral("KRCoachmarkSwipePagesHint");
    static inline const QString PrintSettingsHintName = QStringLiteral("KRCoachmarkPrintSettingsHintName");
    static constexpr qreal ToolbarHeight = 92;
    static constexpr QSizeF PrintersSheetSize = QSizeF(474, 528);

    // The holder's photo edit mode for a tool of the settings screen: move 1 -> 1, fit to page
    // 2 -> 8, manual resize 3 -> 2, the photo's own size 4 -> 4; anything else (a tool closed) 0.
    static int holderEditModeForSettingsEditMode(qint64 settingsEditMode);
    // The names of the coach-mark hints that apply.
    static QSet<QString> hintNamesFor(bool printingPhotos, bool canSwipePages, bool settingsTabBarPresented);

    KRiPadContentPreviewController(const QList<KRDocumentInfoPtr> &documentInfos, const GBPrintInfo::Ptr &printInfo);
    ~KRiPadContentPreviewController() override;

    std::shared_ptr<KRiPadPrintConfigurationViewController> configurationController() const
    {
        return m_configurationController;
    }
    KRContentPreviewToolbarController *toolbarController() override;
    KRiPadContentPreviewToolbarController *iPadToolbarController();

    // Made on first use on a copy of the print info.
    std::shared_ptr<KRPrintProgressController> printProgressController() override;
    KRPrintProgressControllerDelegate *printProgressDelegate() override { return this; }
    // The progress screen of the running print, without making one.
    bool isPrinting() const { return m_printing; }
    QSet<QString> currentHintNames() const { return m_currentHintNames; }

    // The root screen of the key normal window; what the disclaimer is presented from.
    platform::ui::ViewController *mainViewController() const;
    bool hasInvalidDocumentInfos() const;

    void setPrintEnabled(bool enabled) override;
    void update() override;
    void showPrintProgress() override;
    void stopPrinting();

    void showPreviewHolder(KRPreviewHolderControllerPtr holder) override;
    void dismissPreviewHolder();
    void layoutPreviewHolder() override;
    void layoutViews() override;

    void showDisclaimerViewController(const std::shared_ptr<KRDisclaimerToPrintViewController> &disclaimer) override;
    void dismissDisclaimerViewControllerIsCancelled(bool cancelled) override;

    // Coach marks.
    void updateCurrentHints();
    void showCoachMarksIfNeeded() override;
    bool shouldShowCoachMark() const override;
    void shouldUpdateCoachMark() override;
    void updateCoachMark();
    void didShowCoachMark() override;
    std::vector<std::shared_ptr<KRCoachMarkHint>> hintsForCoachMarkViewController(KRCoachMarkViewController *) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;

    // Pseudo-modal sheet and column container.
    platform::ui::View *presentingViewForPseudoModalViewController() override;
    QSizeF contentViewSizeForPseudoModalViewController() override { return PrintersSheetSize; }
    void columnViewControllerDidChangeOffset() override;

    // Print settings screen.
    void printConfigurationViewControllerWillStart(KRPrintConfigurationViewController *) override;
    void printConfigurationViewControllerDidFinish(KRPrintConfigurationViewController *, bool applied) override;
    void iPadPrintConfigurationViewControllerRequiresPreviewForPrintInfo(
        KRiPadPrintConfigurationViewController *, const std::shared_ptr<GBPrintInfo> &printInfo) override;
    void iPadPrintConfigurationViewControllerRequiresEditMode(KRiPadPrintConfigurationViewController *, qint64 mode) override;
    void iPadPrintConfigurationViewControllerDidUpdateTabBar(KRiPadPrintConfigurationViewController *) override;

    // What the settings screen reads of the preview (its data source).
    KRPrintConfigurationViewControllerDataSource *settingsDataSource() const;
    // The holder's preview placement, identity when it has none.
    QTransform settingsPreviewTransform() const;
    // The holder's preview picture, null when it has none.
    QImage settingsPreviewImage() const;

    // Toolbar.
    void contentPreviewToolbarControllerRequiresPrint(KRContentPreviewToolbarController *) override;
    void contentPreviewToolbarControllerRequiresPrinterSelection(KRContentPreviewToolbarController *) override;

    // Print progress screen.
    void printProgressControllerDidFinish(KRPrintProgressController *controller, const QVariantMap &resultInfo) override;

    // Holder callbacks.
    void previewHolderControllerWillLoadContent(KRPreviewHolderController *holder) override;
    void previewHolderControllerDidLoadContent(KRPreviewHolderController *holder) override;
    void previewHolderControllerDidFailLoadContent(KRPreviewHolderController *, const platform::ErrorPtr &) override;
    void previewHolderControllerDocumentTypeDidChange(
        KRPreviewHolderController *holder, const KRDocumentInfoPtr &documentInfo) override;
    void previewHolderControllerDidChangeAttributes(KRPreviewHolderController *holder) override;
    void previewHolderControllerDidChangeContent(KRPreviewHolderController *holder) override;
    void previewHolderControllerShouldClose(KRPreviewHolderController *holder) override;
    void previewHolderControllerWantToShowController(
        KRPreviewHolderController *, const std::shared_ptr<platform::ui::ViewController> &controller) override;

private:
    void installHolderView();
    void holderAreaFrameChanged(const QRectF &frame);
    void giveSettingsPrintInfo(const GBPrintInfo::Ptr &printInfo);

    class SettingsDataSource;

    std::unique_ptr<SettingsDataSource> m_settingsDataSource;
    std::shared_ptr<KRiPadPrintConfigurationViewController> m_configurationController;
    std::shared_ptr<KRiPadContentPreviewToolbarController> m_toolbarController;
    bool m_printing = false;
    QSet<QString> m_currentHintNames;
    QSizeF m_holderAreaSize;
    QMetaObject::Connection m_holderAreaObservation;
};
