#pragma once

#include "KRPreviewHolderWebViewController.h"

#include "documents/Spooling/KRDocumentSpoolGenerator.h"

class KRAutoremovableFile;
class KRPreviewRequiredController;
namespace platform {
class OfficeDocumentConverter;
}

// One document that is not a photo, shown through its preview spool: a PDF spool page by page in
// the PDF holder, any other spool in the web view, and a document only the cloud service can
// render behind the preview-required screen until the user asks for it.
class KRPreviewHolderSpooledDocumentController : public KRPreviewHolderWebViewController,
                                                 public KRDocumentSpoolGeneratorDelegate
{
    Q_OBJECT

public:
    // The holder class that shows PDF pages, found by name.
    static inline const QString PDFHolderClassName = QStringLiteral("KRPreviewHolderPDFController");

    KRPreviewHolderSpooledDocumentController(
        const KRDocumentInfoList &documentInfos, const GBPrintInfo::Ptr &printInfo);
    KRPreviewHolderSpooledDocumentController(const KRDocumentInfoList &documentInfos,
        const KRDocumentInfoList &presentingDocumentInfos, const GBPrintInfo::Ptr &printInfo);
    ~KRPreviewHolderSpooledDocumentController() override;

    // Null for an encrypted document, which gets the unknown holder's password message instead.
    static std::shared_ptr<KRPreviewHolderSpooledDocumentController> create(
        const KRDocumentInfoList &documentInfos, const GBPrintInfo::Ptr &printInfo);

    std::shared_ptr<KRDocumentSpoolGenerator> documentSpoolGenerator() const { return m_documentSpoolGenerator; }
    void setDocumentSpoolGenerator(const std::shared_ptr<KRDocumentSpoolGenerator> &generator);
    KRPreviewRequiredController *previewRequiredController() const { return m_previewRequiredController.get(); }
    KRPreviewHolderControllerPtr PDFHolderController() const { return m_PDFHolderController; }
    bool isPDFViewInstalled() const;

    bool canBeOverlapped() const override { return false; }
    bool canZoom() const override;
    bool canGoToFullScreen() const override;
    bool canSwipePages() const override { return isPDFViewInstalled(); }
    int numberOfDocuments() const override { return 1; }
    bool isPrintingAllowed() const override { return true; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void update() override;
    // Renders the preview; the preview-required screen's button.
    void preview();
    // Renders after a short delay, so that an update that is followed at once by another costs nothing.
    void localPreview();
    void installPreviewRequired();
    void uninstallPreviewRequired();
    void installSpooledDocument(const KRDocumentInfoPtr &documentInfo);
    void uninstallSpooledDocument();
    bool loadPDFDocumentInfo(const KRDocumentInfoPtr &documentInfo, platform::ErrorPtr *error = nullptr);
    void uninstallPDFView();
    void installProgressFullScreen(bool fullScreen) override;
    void goToFullScreenMode(bool fullScreen) override;
    void onDidFinishLoadingWithError(const platform::ErrorPtr &error) override;
    void applyPrintInfo(const GBPrintInfo::Ptr &printInfo) override;
    void resetData() override;

    void spoolGenerationStateDidChange(KRDocumentSpoolGenerator *generator) override;
    void spoolGeneratorDidCompleteWithError(
        KRDocumentSpoolGenerator *generator, const platform::ErrorPtr &error) override;

private:
    void setupSpooledDocumentHolder();
    // The preview button works only with the printer there and the cloud account signed in.
    void updatePreviewRequiredButton();
    void cancelHolderCalls();
    void cancelLocalPreview();
    void cancelGeneratorCalls();
    QString renderingMessage() const;
    // An office document the web view cannot show: the office suite turns it into PDF pages, with
    // the progress shown until it is done.
    void installOfficeDocument(const KRDocumentInfoPtr &documentInfo);
    void cancelOfficeConversion();

    std::shared_ptr<KRDocumentSpoolGenerator> m_documentSpoolGenerator;
    std::shared_ptr<KRPreviewRequiredController> m_previewRequiredController;
    KRPreviewHolderControllerPtr m_PDFHolderController;
    platform::Scheduler::TimerId m_localPreviewCall = 0;
    platform::Scheduler::TimerId m_generatorCall = 0;
    std::unique_ptr<platform::OfficeDocumentConverter> m_officeConverter;
    std::shared_ptr<KRAutoremovableFile> m_officeFolder;
    // The office document being converted or shown converted.
    KRDocumentInfoPtr m_officeDocument;
    // The spool last handed to the web view.
    KRDocumentInfoPtr m_webSpool;
};
