/*
 * Runs the screen of one note: a document loader fetches the rendered page, the web view shows it,
 * and the body and attachment files become rows that can be printed. Loader results enter through
 * documentLoaderDidFinishLoadingDocument(), which passes them on or parks an error until
 * viewWillAppear(). Changes of the note enter through storageItemDidUpdate(), which refreshes the
 * header and starts a new rendering if the old one is gone. The row cache, the visibility flag and
 * the parked error are the state these paths share.
 */
#include "KREvernoteMessageViewController.h"

#include "KREvernoteDocumentInfo.h"

#include "Sources/ui/KRInterfaceConditions.h"
#include "Sources/ui/ViewControllerNavigationAdditions.h"
#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorage.h"
#include "foundation/KRError.h"
#include "foundation/KRGATracker.h"
#include "foundation/MIMETypeStringExtension.h"
#include "platform/Bundle.h"
#include "platform/web/WebView.h"

KREvernoteMessageViewController::KREvernoteMessageViewController(const MPEvernotePtr &evernote)
    : m_evernote(evernote)
    , m_documentInfo(std::make_shared<KRStorageContentPreviewDocumentInfo>(evernote))
{
    KRGATracker::trackScreen(AnalyticsScreen);
    if (m_evernote)
        m_evernote->addDelegate(this);
}

KREvernoteMessageViewController::~KREvernoteMessageViewController()
{
    // The note is shared and can outlive this screen, so the plain pointer registered in the
    // constructor has to be withdrawn here.
    if (m_evernote)
        m_evernote->removeDelegate(this);
    if (m_documentLoader) {
        // The delegate is cleared before cancelling, so that a result reported by the cancel
        // cannot reach a screen that is being destroyed.
        m_documentLoader->setDelegate(nullptr);
        m_documentLoader->cancel();
    }
    closeErrorAlert();
}

KRDocumentLoader *KREvernoteMessageViewController::documentLoader()
{
    // Made on first use. A null answer is not remembered, so the next call asks for a loader
    // again.
    if (!m_documentLoader) {
        m_documentLoader = KRDocumentLoader::documentLoaderForDocument(m_documentInfo);
        if (m_documentLoader)
            m_documentLoader->setDelegate(this);
    }
    return m_documentLoader.get();
}

bool KREvernoteMessageViewController::isBodyLoaded() const
{
    const KRFilePtr file = m_evernote ? m_evernote->downloadedFile() : nullptr;
    return file && !file->path().isEmpty();
}

KRMessageDescriptionView *KREvernoteMessageViewController::descriptionView()
{
    // The header is filled once when it is made; later changes of the note reach it through
    // storageItemDidUpdate().
    if (!m_descriptionView) {
        m_descriptionView = KREvernoteMessageDescriptionView::descriptionView();
        m_descriptionView->setDelegate(this);
        if (m_evernote)
            m_descriptionView->updateWithEvernote(*m_evernote);
    }
    return m_descriptionView;
}

bool KREvernoteMessageViewController::shouldShowBodyAsAttachment() const
{
    // A tablet lists the body even when it is the only row; a phone lists it only beside
    // attachments, so a plain note has no rows there.
    return (m_evernote && !m_evernote->attachments().isEmpty()) || isPad();
}

KRMessageAttachmentList KREvernoteMessageViewController::attachments()
{
    // The rows are kept because they carry the user's selection: callers share the same row
    // objects until reloadAttachments() drops them. The body row, if there is one, comes before
    // the files, and the files follow in the note's order, which printAll() relies on.
    if (!m_attachments) {
        KRMessageAttachmentList rows;
        if (shouldShowBodyAsAttachment()) {
            auto body = std::make_shared<KRMessageAttachment>();
            body->setMessageBody(true);
            body->setFileName(platform::localizedString(QStringLiteral("cNoteBody")));
            body->setSelected(shouldInitiallySelectBody());
            rows << body;
        }
        if (m_evernote) {
            for (const MPCloudStorageFilePtr &file : m_evernote->attachments()) {
                auto row = std::make_shared<KRMessageAttachment>();
                row->setFileName(file->humanReadableName());
                row->setDocumentType(MPMIMETypeStringExtension::documentTypeFromMIMEType(file->MIMEType()));
                row->setSize(file->size());
                rows << row;
            }
        }
        m_attachments = rows;
    }
    return *m_attachments;
}

void KREvernoteMessageViewController::reloadAttachments()
{
    // Dropped before the base class reloads, so that a call to attachments() from there builds new
    // rows instead of getting the old ones.
    m_attachments.reset();
    KRMessageViewController::reloadAttachments();
}

void KREvernoteMessageViewController::downloadContent()
{
    KRMessageViewController::downloadContent();
    if (KRDocumentLoader *loader = documentLoader()) {
        loader->loadDocument(m_documentInfo);
        return;
    }
    // Nothing can fetch notes: a failure rather than an endless wait.
    documentLoaderDidFinishLoadingDocument(
        nullptr, m_documentInfo, std::make_shared<KRError>(MPCloudStorage::ErrorDomain, -1));
}

void KREvernoteMessageViewController::documentLoaderDidFinishLoadingDocument(
    KRDocumentLoader *, const KRDocumentInfoPtr &, const platform::ErrorPtr &error)
{
    if (!error) {
        didDownloadContentWithError(nullptr);
        return;
    }
    // Success is passed on whether or not the screen is visible. An error that arrives while it is
    // hidden waits for viewWillAppear(), and a later one replaces it.
    if (m_visible)
        didDownloadContentWithError(error);
    else
        m_pendingError = error;
}

void KREvernoteMessageViewController::didDownloadContentWithError(const platform::ErrorPtr &error)
{
    if (error)
        showErrorAllert(error);
    KRMessageViewController::didDownloadContentWithError(error);
}

void KREvernoteMessageViewController::showErrorAllert(const platform::ErrorPtr &)
{
    // Closes an alert that is still open, so that at most one is tracked and none is left with
    // this screen as its delegate.
    closeErrorAlert();
    auto *alert = new KRDismissableAlertView(platform::localizedString(QStringLiteral("cCouldntDownloadThisFileTitle")),
        platform::localizedString(QStringLiteral("Please try again.")), this,
        platform::localizedString(QStringLiteral("cOK")), {});
    m_errorAlertView = alert;
    alert->show();
}

void KREvernoteMessageViewController::closeErrorAlert()
{
    if (KRDismissableAlertView *alert = m_errorAlertView) {
        // The member and the delegate are cleared before the dismissal, so that closing the alert
        // from code does not run alertViewDidDismissWithButtonIndex(), which would pop the screen
        // on a phone.
        m_errorAlertView = nullptr;
        alert->setDelegate(nullptr);
        alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
    }
}

void KREvernoteMessageViewController::alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alertView, int)
{
    if (alertView) {
        alertView->setDelegate(nullptr);
        // Kept until this pass of the loop ends.
        alertView->deleteLater();
    }
    // An older alert that reports late must not clear the pointer to a newer one.
    if (alertView == m_errorAlertView)
        m_errorAlertView = nullptr;
    // A phone leaves the note after a failed load, whichever button was pressed; a tablet keeps
    // the screen.
    if (!isPad())
        ViewControllerNavigationAdditions::popViewControllerAnimated(this, true);
}

void KREvernoteMessageViewController::viewWillAppear(bool animated)
{
    KRMessageViewController::viewWillAppear(animated);
    m_visible = true;
    // The exchange empties the member before the error is handled, so the same failure is not
    // shown again at the next appearance.
    if (const platform::ErrorPtr error = std::exchange(m_pendingError, nullptr))
        didDownloadContentWithError(error);
    setupPrintButton();
}

void KREvernoteMessageViewController::viewDidDisappear(bool animated)
{
    m_visible = false;
    KRMessageViewController::viewDidDisappear(animated);
}

void KREvernoteMessageViewController::displayContent()
{
    // Without a rendered page nothing is loaded and the web view stays as it is.
    const KRFilePtr page = m_documentInfo ? m_documentInfo->file() : nullptr;
    if (page && !page->URL().isEmpty())
        webView()->loadRequest(page->URL());
}

void KREvernoteMessageViewController::didDisplayContent()
{
    KRMessageViewController::didDisplayContent();
    setupPrintButton();
}

void KREvernoteMessageViewController::storageItemDidUpdate(MPCloudStorageItem *item)
{
    // Only this note counts. The test for a running download further down keeps several updates in
    // a row from each starting another rendering.
    if (!m_evernote || item != m_evernote.get())
        return;
    if (m_descriptionView) {
        m_descriptionView->updateWithEvernote(*m_evernote);
        if (isViewLoaded())
            layoutViews();
    }
    // A changed note has dropped its rendering: render it again.
    if (!m_evernote->downloadedFile() && !isDownloadingContent())
        downloadContent();
}

QObject *KREvernoteMessageViewController::printableWebView() const
{
    return webView() ? webView()->printableWebView() : nullptr;
}

void KREvernoteMessageViewController::printContent()
{
    // Also covers a missing note, since isBodyLoaded() is false without one.
    if (!isBodyLoaded())
        return;
    const KRDocumentInfoPtr info = EvernoteDocumentInfoAdditions::documentInfoForEvernote(m_evernote, printableWebView());
    if (const KRContentPreviewControllerPtr preview = KRContentPreviewController::contentPreviewWithDocumentInfo(info)) {
        preview->setSource(PreviewSource);
        presentContentPreviewController(preview);
    }
}

void KREvernoteMessageViewController::printAll()
{
    // Collects the selected rows into one preview. File rows hold no link to their file, so they
    // are matched by position among the note's attachments.
    const KRMessageAttachmentList rows = attachments();
    if (rows.isEmpty()) {
        printContent();
        return;
    }
    if (!isBodyLoaded())
        return;
    // The note is not null here, because isBodyLoaded() has just answered true.
    const QList<MPCloudStorageFilePtr> files = m_evernote->attachments();
    QList<KRDocumentInfoPtr> infos;
    bool onlyBody = false;
    qsizetype index = 0;
    for (const KRMessageAttachmentPtr &row : rows) {
        if (row->isMessageBody()) {
            if (row->isSelected()) {
                infos << EvernoteDocumentInfoAdditions::documentInfoForEvernote(m_evernote, printableWebView());
                // Stays true only while the body is the sole document; any file added later clears
                // it.
                onlyBody = infos.size() == 1;
            }
            continue;
        }
        // The bound matters because the rows are cached while the files are read anew, so there
        // can be more rows than files.
        if (row->isSelected() && index < files.size()) {
            infos << std::make_shared<KRStorageContentPreviewDocumentInfo>(files.at(index));
            onlyBody = false;
        }
        // Counts every file row, selected or not, but not the body row. With rows body, A, B and
        // only B selected, A moves the index from 0 to 1 and B takes files.at(1).
        ++index;
    }
    // A lone body is previewed as a single document. A lone file, several documents or an empty
    // selection go through the list call.
    const KRContentPreviewControllerPtr preview = infos.size() == 1 && onlyBody
        ? KRContentPreviewController::contentPreviewWithDocumentInfo(infos.first())
        : KRContentPreviewController::contentPreviewWithDocumentInfos(infos);
    if (preview) {
        preview->setSource(PreviewSource);
        presentContentPreviewController(preview);
    }
}

void KREvernoteMessageViewController::presentContentPreviewController(const KRContentPreviewControllerPtr &preview)
{
    ViewControllerNavigationAdditions::pushViewController(this, preview, true);
}

void KREvernoteMessageViewController::messageAttachmentsViewControllerDidSelectAttachment(
    KRMessageAttachmentsViewController *, const KRMessageAttachmentPtr &attachment)
{
    // On a phone a tap only changes what the print button would print; printing waits for that
    // button.
    if (!isPad()) {
        setupPrintButton();
        return;
    }
    if (!attachment)
        return;
    // The tapped row prints at once, with any other chosen rows.
    attachment->setSelected(true);
    // printAll() reads the selection from the cached rows, so the row has to stay selected until
    // it returns. Afterwards the row is deselected, even if it was selected before the tap.
    printAll();
    attachment->setSelected(false);
}
