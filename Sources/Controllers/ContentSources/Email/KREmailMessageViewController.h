#pragma once

#include "KREmailClient.h"
#include "KREmailMessageBase.h"
#include "KREmailMessageDescriptionView.h"

#include "Sources/Controllers/ContentSources/Message/KRMessageViewController.h"
#include "Sources/preview/KRContentPreviewController.h"
#include "platform/ui/AlertView.h"
#include "Sources/ui/KRAlertController.h"

#include <QtCore/QPointer>


// One e-mail message on the shared message screen: the body is downloaded through the client
// with progress and a retry alert, resumed after the application returns from the background,
// and printed with the chosen attachments through the content preview.
class KREmailMessageViewController : public KRMessageViewController,
                                     public KREmailClientDelegate,
                                     public platform::ui::AlertViewDelegate
{
    Q_OBJECT

public:
    static inline const QString AnalyticsScreen = QStringLiteral("/email/folder/detail");
    static inline const QString PreviewSource = QStringLiteral("Email");

    KREmailMessageViewController(const KREmailMessageBasePtr &emailMessage, const KREmailClientPtr &client);
    ~KREmailMessageViewController() override;

    const KREmailClientPtr &emailClient() const { return m_emailClient; }
    const KREmailMessageBasePtr &emailMessage() const { return m_emailMessage; }
    KRDismissableAlertView *errorAlertView() const { return m_errorAlertView; }
    bool shouldResumeDownloadInForeground() const { return m_shouldResumeDownloadInForeground; }
    void setShouldResumeDownloadInForeground(bool resume) { m_shouldResumeDownloadInForeground = resume; }
    void setAttachments(const KRMessageAttachmentList &rows) { m_attachments = rows; }

    bool isBodyLoaded() const override;
    KRMessageDescriptionView *descriptionView() override;
    KRMessageAttachmentList attachments() override;
    bool shouldShowBodyAsAttachment() const override;
    void downloadContent() override;
    void didDownloadContentWithError(const platform::ErrorPtr &error) override;
    void displayContent() override;
    void didDisplayContent() override;
    void reloadAttachments() override;
    void printAll() override;
    void printContent() override;
    void dismiss() override;

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void showErrorAllert(const platform::ErrorPtr &error);
    void applicationWillEnterForeground();
    // The preview's text size for plain bodies; nothing for other bodies.
    void adjustBodyFontSizeIfNeded();
    bool isEmailMessageRepresentationPlain() const;

    bool respondsToDidSelectAttachment() const override { return true; }
    void messageAttachmentsViewControllerDidSelectAttachment(
        KRMessageAttachmentsViewController *, const KRMessageAttachmentPtr &attachment) override;
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alertView, int index) override;

    void emailClientFetchingEmailMessageBody(
        KREmailClient *, const KREmailMessageBasePtr &, double progress, qint64 size) override;
    void emailClientDidFetchEmailMessageBody(KREmailClient *, const KREmailMessageBasePtr &) override;
    void emailClientDidFailWithError(KREmailClient *, const KRErrorPtr &error) override;
    void emailClientDidBecomeInvalid(KREmailClient *) override;
    void emailClientDidUpdateEmailAccount(KREmailClient *client) override;
    void emailClientDidInterruptWithError(KREmailClient *, const KRErrorPtr &error) override;

    // The activity text for a download progress (a fraction 0 to 1).
    static QString progressText(double progress);

protected:
    // Pushes the preview; tests read what was handed over.
    virtual void presentContentPreviewController(const KRContentPreviewControllerPtr &preview);

private:
    void joinClient();
    void leaveClient();
    void closeErrorAlert();

    KREmailClientPtr m_emailClient;
    KREmailMessageBasePtr m_emailMessage;
    QPointer<KREmailMessageDescriptionView> m_descriptionView;
    QPointer<KRDismissableAlertView> m_errorAlertView;
    std::optional<KRMessageAttachmentList> m_attachments;
    bool m_shouldResumeDownloadInForeground = false;
    bool m_joinedClient = false;
    QMetaObject::Connection m_foregroundConnection;
    // Context of the deferred calls: none runs after the screen is gone.
    QObject m_deferredContext;
};
