/*
 * Downloads, shows and prints the body of one message. downloadContent() registers the controller
 * as the client's delegate and starts the fetch; progress, success and failure come back through
 * the client callbacks, and the last two end in didDownloadContentWithError(), which drops the
 * cached attachment rows. Registration follows visibility: viewWillAppear() joins and
 * viewWillDisappear() leaves, with m_joinedClient keeping the two balanced. A fetch interrupted by
 * the background sets a flag that applicationWillEnterForeground() consumes to start again. An
 * error raises an alert whose dismissal either retries or, off the pad, leaves the screen.
 */
#include "KREmailMessageViewController.h"

#include "KREmailMessagePrintAdditions.h"
#include "KREmailMessageRepresentationBase.h"
#include "KRErrorEmailClientError.h"
#include "KRErrorEmailClientErrorUIAdditions.h"

#include "Sources/ui/KRAlertController.h"
#include "Sources/ui/KRInterfaceConditions.h"
#include "Sources/ui/MPActivityView.h"
#include "Sources/ui/ViewControllerFinderAdditions.h"
#include "Sources/ui/ViewControllerNavigationAdditions.h"
#include "documents/Types/KRUTI.h"
#include "foundation/KRGATracker.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/ui/NavigationController.h"
#include "platform/web/WebView.h"
#include "Sources/ui/KRColumnViewController.h"

#include <cmath>

namespace {

// The accounts list: the holder of the accounts, or its list, or a column holding one of them.
bool isEmailAccountsListController(const platform::ui::ViewController *controller)
{
    if (!controller)
        return false;
    const QMetaObject *meta = controller->metaObject();
    // Class names are compared up the inheritance chain, so a subclass of either controller
    // matches too, and neither header has to be included here.
    for (; meta; meta = meta->superClass()) {
        const QLatin1String name(meta->className());
        if (name == QLatin1String("KREmailAccountsHolderController") || name == QLatin1String("KREmailClientsViewController"))
            return true;
    }
    for (const auto &child : controller->childViewControllers())
        if (isEmailAccountsListController(child.get()))
            return true;
    return false;
}

} // namespace

KREmailMessageViewController::KREmailMessageViewController(
    const KREmailMessageBasePtr &emailMessage, const KREmailClientPtr &client)
    : m_emailClient(client)
    , m_emailMessage(emailMessage)
{
    joinClient();
    m_foregroundConnection = QObject::connect(platform::Application::shared(),
        &platform::Application::willEnterForeground, &m_deferredContext, [this] { applicationWillEnterForeground(); });
    if (m_emailMessage)
        setTitle(m_emailMessage->subject());
}

KREmailMessageViewController::~KREmailMessageViewController()
{
    // Disconnected by hand because m_deferredContext, the connection's context object, is
    // destroyed only after this body has run.
    QObject::disconnect(m_foregroundConnection);
    leaveClient();
    closeErrorAlert();
}

void KREmailMessageViewController::joinClient()
{
    // The constructor, viewWillAppear() and downloadContent() all come through here; the flag
    // keeps the delegate from being added twice before leaveClient() clears it.
    if (m_emailClient && !m_joinedClient) {
        m_emailClient->addDelegate(this);
        m_joinedClient = true;
    }
}

void KREmailMessageViewController::leaveClient()
{
    if (m_emailClient && m_joinedClient)
        m_emailClient->removeDelegate(this);
    m_joinedClient = false;
}

void KREmailMessageViewController::closeErrorAlert()
{
    if (KRDismissableAlertView *alert = m_errorAlertView) {
        // The pointer and the delegate are cleared before the dismissal, so it cannot come back
        // into alertViewDidDismissWithButtonIndex() and pop the screen.
        m_errorAlertView = nullptr;
        alert->setDelegate(nullptr);
        alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
    }
}

bool KREmailMessageViewController::isBodyLoaded() const
{
    return m_emailMessage && m_emailMessage->didLoadBody();
}

KRMessageDescriptionView *KREmailMessageViewController::descriptionView()
{
    // Created on first use. The QPointer turns null when the view is destroyed elsewhere, and the
    // next call then builds a new one.
    if (!m_descriptionView) {
        m_descriptionView = KREmailMessageDescriptionView::descriptionViewWithEmailMessage(m_emailMessage);
        m_descriptionView->setDelegate(this);
    }
    return m_descriptionView;
}

bool KREmailMessageViewController::shouldShowBodyAsAttachment() const
{
    // Off the pad, a message without attachments gets no body row, so attachments() is empty and
    // printAll() goes straight to printContent().
    return (m_emailMessage && !m_emailMessage->attachments().isEmpty()) || isPad();
}

KRMessageAttachmentList KREmailMessageViewController::attachments()
{
    // The rows are built once and kept because their selected flags hold the user's choice;
    // resetting m_attachments discards it. The body row comes first, then one row for each part in
    // the message's order, which printAll() relies on to find the part behind a row.
    if (!m_attachments) {
        KRMessageAttachmentList rows;
        if (shouldShowBodyAsAttachment()) {
            auto body = std::make_shared<KRMessageAttachment>();
            body->setMessageBody(true);
            body->setFileName(platform::localizedString(QStringLiteral("cEmailBody")));
            body->setSelected(shouldInitiallySelectBody());
            rows << body;
        }
        if (m_emailMessage) {
            for (const KREmailMessageBodyPartBasePtr &part : m_emailMessage->attachments()) {
                auto row = std::make_shared<KRMessageAttachment>();
                row->setFileName(part->fileName());
                row->setDocumentType(part->documentType());
                row->setSize(part->size());
                rows << row;
            }
        }
        m_attachments = rows;
    }
    return *m_attachments;
}

void KREmailMessageViewController::viewWillAppear(bool animated)
{
    KRGATracker::trackScreen(AnalyticsScreen);
    KRMessageViewController::viewWillAppear(animated);
    // Joins again when the screen returns after viewWillDisappear() left the client, for example
    // from a pushed print preview.
    joinClient();
    setupPrintButton();
}

void KREmailMessageViewController::viewWillDisappear(bool animated)
{
    KRMessageViewController::viewWillDisappear(animated);
    leaveClient();
}

QString KREmailMessageViewController::progressText(double progress)
{
    // The fraction becomes a whole percentage: 0.456 gives 45.6 and shows as 46.
    const float percent = float(progress * 100.0);
    return platform::localizedString(QStringLiteral("cDownloadingPercent")).arg(qint64(std::round(percent)));
}

void KREmailMessageViewController::downloadContent()
{
    KRMessageViewController::downloadContent();
    updateWithProgressMessage(platform::localizedString(QStringLiteral("cDownloading")));
    // Joined before the fetch starts, since its outcome arrives through the delegate callbacks; a
    // resume from the background can get here while the client is left.
    joinClient();
    if (!m_emailClient)
        return;
    // The list's pending page loads and details wait behind the body otherwise.
    m_emailClient->abort();
    m_emailClient->fetchEmailMessageBody(m_emailMessage);
}

void KREmailMessageViewController::didDownloadContentWithError(const platform::ErrorPtr &error)
{
    if (error)
        showErrorAllert(error);
    // Dropped before the base class continues, so rows asked for from here on are rebuilt from the
    // message as it now stands.
    m_attachments.reset();
    KRMessageViewController::didDownloadContentWithError(error);
}

void KREmailMessageViewController::displayContent()
{
    if (!m_emailMessage)
        return;
    // With a web engine the representation loads itself. Without one the view gets a file to open,
    // and the HTML case is tested first so that such a body opens through its root file rather
    // than through file().
    if (const KREmailMessageRepresentationPtr representation = m_emailMessage->representation()) {
        if (platform::WebView *engine = webView()->printableWebView()) {
            representation->loadToWebView(engine);
        } else if (auto *html = dynamic_cast<KREmailMessageHTMLRepresentation *>(representation.get())) {
            webView()->loadRequest(QUrl::fromLocalFile(html->HTMLInfo()->rootFilePath()));
        } else if (auto *base = dynamic_cast<KREmailMessageRepresentationBase *>(representation.get()); base && base->file()) {
            webView()->loadRequest(base->file()->URL());
        }
    }
    if (m_descriptionView)
        m_descriptionView->update();
}

void KREmailMessageViewController::didDisplayContent()
{
    adjustBodyFontSizeIfNeded();
}

bool KREmailMessageViewController::isEmailMessageRepresentationPlain() const
{
    if (!m_emailMessage)
        return false;
    // A missing representation, or one of another class, gives a null base and counts as not
    // plain.
    auto *base = dynamic_cast<KREmailMessageRepresentationBase *>(m_emailMessage->representation().get());
    const KRUTIPtr uti = base ? KRUTI::UTIWithMIMEType(base->MIMEType()) : nullptr;
    return uti && uti->isPlainTextUTI();
}

void KREmailMessageViewController::adjustBodyFontSizeIfNeded()
{
    platform::WebView *engine = webView() ? webView()->printableWebView() : nullptr;
    if (!engine || !isEmailMessageRepresentationPlain())
        return;
    // The footnote size of the system's text styles.
    constexpr long footnotePointSize = 13;
    // The script answers later, when the controller may be gone; the QPointer then makes the
    // callback do nothing. The layout is redone because another font size changes the height of
    // the text.
    QPointer<KREmailMessageViewController> guard(this);
    engine->evaluateJavaScript(
        QStringLiteral("document.body.style.fontSize = '%1'").arg(footnotePointSize), [guard](const QString &) {
            if (guard)
                guard->layoutContent();
        });
}

void KREmailMessageViewController::reloadAttachments()
{
    const KRMessageAttachmentList rows = attachments();
    // Rows that are empty or hold just the body may date from before the attachments were known,
    // so they are dropped and the next attachments() reads the message afresh. Rows with real
    // attachments stay, and the user's selection with them.
    if (rows.isEmpty() || (rows.size() == 1 && shouldShowBodyAsAttachment()))
        m_attachments.reset();
    KRMessageViewController::reloadAttachments();
}

void KREmailMessageViewController::printAll()
{
    const KRMessageAttachmentList rows = attachments();
    // Without rows there is no choice to honour, and the body is printed alone.
    if (rows.isEmpty()) {
        printContent();
        return;
    }
    if (!isBodyLoaded() || !m_emailMessage)
        return;
    const QList<KREmailMessageBodyPartBasePtr> parts = m_emailMessage->attachments();
    bool printBody = false;
    QList<KREmailMessageBodyPartBasePtr> chosen;
    // Counts attachment rows alone, since the body row has no part behind it. With the rows body,
    // a.pdf and b.pdf and only b.pdf selected, the body is skipped, a.pdf moves index to 1, and
    // parts.at(1) is chosen. The bounds test covers rows given through setAttachments() that
    // outnumber the parts.
    qsizetype index = 0;
    for (const KRMessageAttachmentPtr &row : rows) {
        if (row->isMessageBody()) {
            printBody = printBody || row->isSelected();
            continue;
        }
        if (row->isSelected() && index < parts.size())
            chosen << parts.at(index);
        ++index;
    }
    // Null has two meanings here: the body is not selected, or its view has no engine. The test of
    // printBody below tells them apart.
    platform::WebView *engine = printBody && webView() ? webView()->printableWebView() : nullptr;
    KRContentPreviewControllerPtr preview;
    if (printBody && !engine) {
        // No engine behind the body's view: the body goes as its representation's document.
        QList<KRDocumentInfoPtr> infos;
        if (const KRDocumentInfoPtr body
            = KREmailMessagePrintAdditions::documentInfoForRepresentation(m_emailMessage->representation(), nullptr))
            infos << body;
        infos << KREmailMessagePrintAdditions::documentInfosForMessage(m_emailMessage, nullptr, chosen, m_emailClient);
        if (!infos.isEmpty())
            preview = KRContentPreviewController::contentPreviewWithDocumentInfos(infos);
    } else {
        preview
            = KREmailMessagePrintAdditions::contentPreviewControllerForMessage(m_emailMessage, engine, chosen, m_emailClient);
    }
    if (preview) {
        preview->setSource(PreviewSource);
        presentContentPreviewController(preview);
    }
}

void KREmailMessageViewController::printContent()
{
    if (!isBodyLoaded() || !m_emailMessage)
        return;
    platform::WebView *engine = webView() ? webView()->printableWebView() : nullptr;
    const KRContentPreviewControllerPtr preview
        = KREmailMessagePrintAdditions::contentPreviewControllerForRepresentation(m_emailMessage->representation(), engine);
    if (preview) {
        preview->setSource(PreviewSource);
        presentContentPreviewController(preview);
    }
}

void KREmailMessageViewController::presentContentPreviewController(const KRContentPreviewControllerPtr &preview)
{
    ViewControllerNavigationAdditions::pushViewController(this, preview, true);
}

void KREmailMessageViewController::dismiss()
{
    // The client is gone or must be verified again: back to the accounts list.
    leaveClient();
    // The columns are searched before the navigation stack, each from its first entry. When
    // neither holds the accounts list, just this screen is popped, provided there is a navigation
    // controller.
    if (KRColumnViewController *columns = ViewControllerFinderAdditions::columnViewController(this)) {
        for (const auto &column : columns->viewControllers()) {
            if (isEmailAccountsListController(column.get())) {
                columns->popToViewController(column.get(), true);
                return;
            }
        }
    }
    if (platform::ui::NavigationController *navigation = navigationController()) {
        for (const auto &screen : navigation->viewControllers()) {
            if (isEmailAccountsListController(screen.get())) {
                navigation->popToViewController(screen.get(), true);
                return;
            }
        }
        ViewControllerNavigationAdditions::popViewControllerAnimated(this, true);
    }
}

void KREmailMessageViewController::messageAttachmentsViewControllerDidSelectAttachment(
    KRMessageAttachmentsViewController *, const KRMessageAttachmentPtr &attachment)
{
    // On a pad a tap prints the row at once; elsewhere it is a change of selection, and the print
    // button is set up again.
    if (isPad()) {
        if (!attachment)
            return;
        // The tapped row alone.
        const KRMessageAttachmentList rows = attachments();
        // printAll() reads the choice from the rows themselves, so the flags are saved, the tapped
        // row is selected alone for the call, and the others are then restored. With the body
        // selected and b.pdf tapped, only b.pdf is printed; afterwards the body is selected again
        // and b.pdf is not.
        QList<bool> selected;
        for (const KRMessageAttachmentPtr &row : rows) {
            selected << row->isSelected();
            row->setSelected(row == attachment);
        }
        printAll();
        for (qsizetype i = 0; i < rows.size(); ++i)
            rows.at(i)->setSelected(i < selected.size() && selected.at(i) && rows.at(i) != attachment);
        // Covers a tapped row that is not among the current rows; the loop has already cleared one
        // that is.
        attachment->setSelected(false);
        return;
    }
    setupPrintButton();
}

void KREmailMessageViewController::showErrorAllert(const platform::ErrorPtr &error)
{
    // One error alert at a time: an earlier one closes without reaching the delegate, so it
    // triggers neither a retry nor a pop.
    closeErrorAlert();
    // A certificate that is not trusted, or a secure connection the server offered and did not
    // start, stays so: no retry, the alert that says why (Dismiss).
    if (error && EmailClientError::isEmailClientError(error.get())
        && (error->code() == EmailClientError::ServerCertificateNotTrustedError
            || error->code() == EmailClientError::SecureConnectionNotStartedError)) {
        // When no alert comes back for the error, the code falls through to the general one with
        // Retry.
        if (KRDismissableAlertView *alert = EmailClientErrorUIAdditions::alertViewForKnownError(*error)) {
            alert->setDelegate(this);
            m_errorAlertView = alert;
            alert->show();
            return;
        }
    }
    auto *alert = new KRDismissableAlertView(platform::localizedString(QStringLiteral("cCouldntDownloadThisFileTitle")),
        platform::localizedString(QStringLiteral("Please try again.")), this,
        platform::localizedString(QStringLiteral("cCancel")), { platform::localizedString(QStringLiteral("cRetry")) });
    m_errorAlertView = alert;
    alert->show();
}

void KREmailMessageViewController::alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alertView, int index)
{
    const bool retry = alertView && index != alertView->cancelButtonIndex();
    if (alertView) {
        alertView->setDelegate(nullptr);
        // Kept until this pass of the loop ends.
        alertView->deleteLater();
    }
    // By now the member may point to a newer alert, so it is cleared only if it is the one
    // dismissed.
    if (alertView == m_errorAlertView)
        m_errorAlertView = nullptr;
    QPointer<KREmailMessageViewController> guard(this);
    if (retry) {
        // Put off to a later pass of the loop, so that a retry, which may fail and show another
        // alert, does not start inside this one's dismissal.
        platform::Scheduler::current().schedule(std::chrono::milliseconds(0), &m_deferredContext, [guard] {
            if (guard)
                guard->downloadContent();
        });
    } else if (!isPad()) {
        // Cancelled off the pad: there is no body to show, so the screen is left. On a pad it
        // stays.
        ViewControllerNavigationAdditions::popViewControllerAnimated(this, true);
    }
}

void KREmailMessageViewController::applicationWillEnterForeground()
{
    if (!m_shouldResumeDownloadInForeground)
        return;
    // Cleared before the download, so one interruption leads to one restart and a new interruption
    // can set it again.
    m_shouldResumeDownloadInForeground = false;
    downloadContent();
}

void KREmailMessageViewController::emailClientFetchingEmailMessageBody(
    KREmailClient *, const KREmailMessageBasePtr &, double progress, qint64)
{
    updateWithProgressMessage(progressText(progress));
}

void KREmailMessageViewController::emailClientDidFetchEmailMessageBody(KREmailClient *, const KREmailMessageBasePtr &)
{
    // Comes first, so the print button is set up after the stale rows are gone.
    didDownloadContentWithError(nullptr);
    setupPrintButton();
}

void KREmailMessageViewController::emailClientDidFailWithError(KREmailClient *, const KRErrorPtr &error)
{
    // The client does other work as well, so an error counts only while this body is being
    // downloaded.
    if (isDownloadingContent())
        didDownloadContentWithError(error);
}

void KREmailMessageViewController::emailClientDidBecomeInvalid(KREmailClient *)
{
    dismiss();
}

void KREmailMessageViewController::emailClientDidUpdateEmailAccount(KREmailClient *client)
{
    // Other account changes leave the screen open.
    if (client && client->isVerificationRequired())
        dismiss();
}

void KREmailMessageViewController::emailClientDidInterruptWithError(KREmailClient *, const KRErrorPtr &error)
{
    // No error is shown for this interruption: the flag alone is set, and
    // applicationWillEnterForeground() requests the body anew. Other interruptions are ignored
    // here.
    if (error && error->domain() == EmailClientError::EmailClientErrorDomain
        && error->code() == EmailClientError::InterruptedByBackgroundError && isDownloadingContent())
        m_shouldResumeDownloadInForeground = true;
}
