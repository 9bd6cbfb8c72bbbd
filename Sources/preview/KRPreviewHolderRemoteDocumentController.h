#pragma once

#include "KRPreviewHolderControllerBase.h"

#include "documents/Loaders/KRDocumentLoader.h"
#include "platform/ui/AlertView.h"

#include <QtCore/QPointer>

class KRDismissableAlertView;

// One remote document not yet on the device: downloads it under a progress overlay, offers a
// retry when the download fails, and asks its host for the holder of the loaded document.
class KRPreviewHolderRemoteDocumentController : public KRPreviewHolderControllerBase,
                                                public KRDocumentLoaderDelegate,
                                                public platform::ui::AlertViewDelegate
{
    Q_OBJECT

public:
    using KRPreviewHolderControllerBase::KRPreviewHolderControllerBase;
    ~KRPreviewHolderRemoteDocumentController() override;

    // The loader that accepts the document, made on first use; null when none does.
    std::shared_ptr<KRDocumentLoader> documentLoader();
    bool isVisible() const { return m_visible; }
    platform::ErrorPtr pendingError() const { return m_pendingError; }
    KRDismissableAlertView *errorAlertView() const;
    QString downloadingMessage() const;
    // The overlay text for a progress fraction of a total byte count; the plain downloading text
    // for an unknown total.
    QString progressMessageFor(float progress, qint64 size) const;

    bool canBeOverlapped() const override { return false; }
    QColor progressBackgroundColorForFullScreen(bool fullScreen) const override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Starts, retries or finishes the download.
    void downloadDocument();
    void showErrorAllert(const platform::ErrorPtr &error);

    void documentLoaderDidChangeProgress(
        KRDocumentLoader *, float progress, qint64 size, const KRDocumentInfoPtr &) override;
    void documentLoaderDidFinishLoadingDocument(
        KRDocumentLoader *, const KRDocumentInfoPtr &, const platform::ErrorPtr &error) override;
    void alertViewWillDismissWithButtonIndex(platform::ui::AlertView *alertView, int buttonIndex) override;

private:
    std::shared_ptr<KRDocumentLoader> m_documentLoader;
    bool m_loaderLookedUp = false;
    bool m_visible = false;
    platform::ErrorPtr m_pendingError;
    QPointer<platform::ui::AlertView> m_errorAlertView;
};
