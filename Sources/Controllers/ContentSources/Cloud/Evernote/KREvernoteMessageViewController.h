/*
 * Declares the screen of a single note, which is at once the delegate of the note, the document
 * loader, the attachment rows and the error alert. It shares ownership of the note, the document
 * info and the loader, but only watches the header and the alert, which can be destroyed
 * elsewhere. Since the delegates are plain pointers, the destructor has to undo the registrations
 * with the note, the loader and the alert.
 */
#pragma once

#include "KREvernoteMessageDescriptionView.h"
#include "MPEvernote.h"

#include "Sources/Controllers/ContentSources/Cloud/KRStorageContentPreviewDocumentInfo.h"
#include "Sources/Controllers/ContentSources/Cloud/KRStorageViewControllerPresentation.h"
#include "Sources/Controllers/ContentSources/Message/KRMessageViewController.h"
#include "Sources/preview/KRContentPreviewController.h"
#include "Sources/ui/KRAlertController.h"
#include "documents/Loaders/KRDocumentLoader.h"
#include "platform/ui/AlertView.h"

#include <QtCore/QPointer>

#include <optional>

// One note on the shared message screen: the rendered note in the web view, its title and time
// above, and rows for the body and the note's attachment files. The body is rendered through the
// storage on opening and again whenever the note changes; a failure is shown once, when the
// screen is visible.
class KREvernoteMessageViewController : public KRMessageViewController,
                                        public KRDocumentLoaderDelegate,
                                        public KRStorageItemViewController,
                                        public MPStorageItemDelegate,
                                        public platform::ui::AlertViewDelegate
{
    Q_OBJECT

public:
    static inline const QString AnalyticsScreen = QStringLiteral("/cloud/Evernote/detail");
    static inline const QString PreviewSource = QStringLiteral("Evernote");

    explicit KREvernoteMessageViewController(const MPEvernotePtr &evernote);
    ~KREvernoteMessageViewController() override;

    const MPEvernotePtr &evernote() const { return m_evernote; }
    const std::shared_ptr<KRStorageContentPreviewDocumentInfo> &documentInfo() const { return m_documentInfo; }
    // Creates the loader on the first call. The screen keeps ownership, and the result is null if
    // no loader takes the document.
    KRDocumentLoader *documentLoader();
    // The failure of a load that ended while the screen was hidden; null again once
    // viewWillAppear() has taken it.
    const platform::ErrorPtr &pendingError() const { return m_pendingError; }
    bool isVisible() const { return m_visible; }
    KRDismissableAlertView *errorAlertView() const { return m_errorAlertView; }

    // The storage screen's view of this screen.
    MPCloudStorageItemPtr rootItem() const override { return m_evernote; }
    MPCloudStorageItemPtr storageItem() const { return m_evernote; }
    KRStorageViewControllerPresentation *presentation() const override { return m_presentation; }
    // Kept as a plain pointer without ownership, so it has to stay valid for as long as it is set.
    void setPresentation(KRStorageViewControllerPresentation *presentation) override { m_presentation = presentation; }

    // True once the note has a downloaded file with a path; false again after the note changes,
    // until it is rendered anew.
    bool isBodyLoaded() const override;
    KRMessageDescriptionView *descriptionView() override;
    // Builds the rows on the first call and then answers the cached ones, so selecting a returned
    // row changes what printAll() prints.
    KRMessageAttachmentList attachments() override;
    bool shouldShowBodyAsAttachment() const override;
    void downloadContent() override;
    // Shows the alert for an error, then lets the base class handle the result in either case.
    void didDownloadContentWithError(const platform::ErrorPtr &error) override;
    void displayContent() override;
    void didDisplayContent() override;
    void reloadAttachments() override;
    // Prints the selected rows, or the body alone through printContent() if there are no rows.
    void printAll() override;
    void printContent() override;

    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Replaces an open alert. The text is fixed and does not depend on the error.
    void showErrorAllert(const platform::ErrorPtr &error);

    bool respondsToDidSelectAttachment() const override { return true; }
    void messageAttachmentsViewControllerDidSelectAttachment(
        KRMessageAttachmentsViewController *, const KRMessageAttachmentPtr &attachment) override;
    // Releases the alert and, on a phone, leaves the screen; the button index is ignored.
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alertView, int index) override;
    void documentLoaderDidFinishLoadingDocument(
        KRDocumentLoader *loader, const KRDocumentInfoPtr &document, const platform::ErrorPtr &error) override;
    // The note's metadata or its rendering changed.
    void storageItemDidUpdate(MPCloudStorageItem *item) override;

protected:
    // Pushes the preview; tests read what was handed over.
    virtual void presentContentPreviewController(const KRContentPreviewControllerPtr &preview);

private:
    // Closes the alert without the callback that leaves the screen.
    void closeErrorAlert();
    QObject *printableWebView() const;

    MPEvernotePtr m_evernote;
    std::shared_ptr<KRStorageContentPreviewDocumentInfo> m_documentInfo;
    std::shared_ptr<KRDocumentLoader> m_documentLoader;
    // Becomes null if the view is destroyed elsewhere, and descriptionView() then makes a new one.
    QPointer<KREvernoteMessageDescriptionView> m_descriptionView;
    // Unset means not built yet; an empty list is a finished answer and is not built again.
    std::optional<KRMessageAttachmentList> m_attachments;
    platform::ErrorPtr m_pendingError;
    // True from viewWillAppear() to viewDidDisappear(); decides whether a load error is shown or
    // parked.
    bool m_visible = false;
    KRStorageViewControllerPresentation *m_presentation = nullptr;
    QPointer<KRDismissableAlertView> m_errorAlertView;
};
