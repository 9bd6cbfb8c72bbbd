#pragma once

#include "KRContentPreviewControllerBase.h"
#include "KRTabSelectionViewController.h"

#include "Spoolcraft/PrintService/core/GBPrintersManager.h"

// The preview of one document: the print preview of the idiom, with a first step for workbooks
// printed to a printer that takes a sheet choice (not a mobile print location), where the user
// picks the sheet to print. The wrapper follows the current printer, so that a change of printer
// adds or removes that step. The idiom forms place the two screens.
class KRComplexContentPreviewController : public KRContentPreviewController,
                                          public KRContentPreviewControllerBaseDelegate,
                                          public KRTabSelectionViewControllerDelegate,
                                          public GBPrintersManagerDelegate
{
    Q_OBJECT

public:
    // Whether the documents take the sheet choice with this printer: exactly one valid document
    // (a remote one downloaded), of the spreadsheet group, and a current printer that is not a
    // mobile print location.
    static bool tabSelectionApplies(const QList<KRDocumentInfoPtr> &documentInfos, const GBPrinter::Ptr &printer);

    explicit KRComplexContentPreviewController(
        const QList<KRDocumentInfoPtr> &documentInfos, int type = 0, const GBPrintInfo::Ptr &printInfo = nullptr);
    ~KRComplexContentPreviewController() override;

    QList<KRDocumentInfoPtr> documentInfos() const override { return m_documentInfos; }
    int type() const { return m_type; }
    GBPrintInfo::Ptr printInfo() const { return m_printInfo; }
    KRContentPreviewControllerDelegate *delegate() const override { return m_delegate; }
    void setDelegate(KRContentPreviewControllerDelegate *delegate) override { m_delegate = delegate; }
    bool disableUIRotation() const override { return m_disableUIRotation; }
    void setDisableUIRotation(bool disable) override { m_disableUIRotation = disable; }

    // The tab-selection screen, once made, and the print preview, once made.
    std::shared_ptr<KRContentPreviewHolderController> contentPreviewController() const { return m_contentPreviewController; }
    void setContentPreviewController(const std::shared_ptr<KRContentPreviewHolderController> &controller);
    std::shared_ptr<KRContentPreviewHolderController> printPreviewController() const { return m_printPreviewController; }
    void setPrintPreviewController(const std::shared_ptr<KRContentPreviewHolderController> &controller);
    bool didSelectTab() const { return m_didSelectTab; }
    bool isVisible() const { return m_visible; }
    GBPrinter::Ptr currentPrinter() const;

    // A new tab-selection screen when the sheet choice applies, else null.
    std::shared_ptr<KRTabSelectionViewController> contentPreviewControllerForDocumentInfos(
        const QList<KRDocumentInfoPtr> &documentInfos);
    virtual std::shared_ptr<KRTabSelectionViewController> tabSelectionControllerForDocumentInfos(
        const QList<KRDocumentInfoPtr> &) { return nullptr; }
    virtual std::shared_ptr<KRContentPreviewHolderController> printPreviewControllerForDocumentInfos(
        const QList<KRDocumentInfoPtr> &documentInfos);

    void setupController() { setupControllerForce(false); }
    virtual void setupControllerForce(bool) { }
    void updatePrintPreview();

    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;
    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;
    void willRotateToInterfaceOrientation(int orientation, double duration) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;

    // From the inner screens.
    void contentPreviewControllerShouldClose(KRContentPreviewController *controller) override;
    std::optional<KRPreviewHolderControllerPtr> contentPreviewControllerWillShowHolderController(
        KRContentPreviewHolderController *controller, const KRPreviewHolderControllerPtr &holder) override;
    void tabSelectionViewControllerDidFinish(KRTabSelectionViewController *controller) override;

    // Printers manager.
    void printersManagerCurrentPrinterDidChange(
        GBPrintersManager *manager, const GBPrinter::Ptr &printer, const GBPrinter::Ptr &oldPrinter, qint32 reason) override;
    void printersManagerPrinterAvailabilityDidChange(GBPrintersManager *manager, const GBPrinter::Ptr &printer, qint32) override;
    void printersManagerPrinterAttributesDidChange(
        GBPrintersManager *manager, const GBPrinter::Ptr &printer, const std::optional<QVariantMap> &) override;

protected:
    bool tabSelectionApplies() const { return tabSelectionApplies(m_documentInfos, currentPrinter()); }
    // The delegate pointers the inner screens are given.
    KRContentPreviewControllerDelegate *asPreviewDelegate()
    {
        return static_cast<KRContentPreviewControllerBaseDelegate *>(this);
    }
    KRContentPreviewControllerDelegate *asTabSelectionDelegate()
    {
        return static_cast<KRTabSelectionViewControllerDelegate *>(this);
    }
    void setDidSelectTab(bool selected) { m_didSelectTab = selected; }
    // Runs on the main loop after the current call, unless the wrapper is gone by then.
    void performOnMainQueue(std::function<void(KRComplexContentPreviewController *)> work);

private:
    void joinPrintersManager(bool join);

    QList<KRDocumentInfoPtr> m_documentInfos;
    int m_type = 0;
    GBPrintInfo::Ptr m_printInfo;
    KRContentPreviewControllerDelegate *m_delegate = nullptr;
    bool m_disableUIRotation = false;
    std::shared_ptr<KRContentPreviewHolderController> m_contentPreviewController;
    std::shared_ptr<KRContentPreviewHolderController> m_printPreviewController;
    bool m_didSelectTab = false;
    bool m_visible = false;
    bool m_joinedPrintersManager = false;
};
