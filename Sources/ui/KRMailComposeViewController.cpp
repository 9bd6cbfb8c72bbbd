/*
 * Builds a mailto URL from the recipients, subject and body, has the application open it, and
 * reports the outcome to the delegate. Appearing schedules send() for the next scheduler turn, and
 * send() can also be called directly. m_finished limits the hand-off to one, while m_pendingSend
 * keeps the waiting call cancellable.
 */
#include "KRMailComposeViewController.h"

#include "platform/ui/Application.h"

#include <QtCore/QUrl>

KRMailComposeViewController::KRMailComposeViewController() = default;

KRMailComposeViewController::~KRMailComposeViewController()
{
    // The scheduled lambda captures this, so it must not run after destruction.
    if (m_pendingSend)
        platform::Scheduler::current().cancel(m_pendingSend);
}

bool KRMailComposeViewController::canSendMail()
{
    return platform::ui::Application::shared().canOpenURL(QUrl(QStringLiteral("mailto:")));
}

void KRMailComposeViewController::setMessageBody(const QString &body, bool isHTML)
{
    Q_UNUSED(isHTML); // a mail handler takes the body as text
    m_messageBody = body;
}

QUrl KRMailComposeViewController::mailtoURL() const
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(m_toRecipients.join(QLatin1Char(',')));
    // Every field is percent-encoded, so nothing in it can add a field of its own.
    QStringList fields;
    // Empty fields are left out; a subject "A&B" becomes subject=A%26B.
    if (!m_subject.isEmpty())
        fields << QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(m_subject));
    if (!m_messageBody.isEmpty())
        fields << QStringLiteral("body=") + QString::fromLatin1(QUrl::toPercentEncoding(m_messageBody));
    if (!fields.isEmpty())
        url.setQuery(fields.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

void KRMailComposeViewController::viewDidAppear(bool animated)
{
    KRViewController::viewDidAppear(animated);
    if (m_finished || m_pendingSend)
        return;
    // On the next turn, so that the presentation has settled before the handler takes over.
    m_pendingSend = platform::Scheduler::current().schedule(std::chrono::milliseconds(0), this, [this] {
        m_pendingSend = 0;
        send();
    });
}

void KRMailComposeViewController::send()
{
    if (m_finished)
        return;
    // Set before any outside call, so that a nested send() returns at once.
    m_finished = true;
    const bool opened = platform::ui::Application::shared().openURL(mailtoURL());
    // Keeps a shared controller alive until the delegate call returns, even if the delegate drops
    // its own reference while dismissing it.
    const auto keep = weak_from_this().lock();
    if (m_mailComposeDelegate)
        m_mailComposeDelegate->mailComposeControllerDidFinish(this,
            opened ? KRMailComposeResult::Sent : KRMailComposeResult::Failed,
            opened ? nullptr : platform::makeError(QStringLiteral("KRMailComposeErrorDomain"), 1));
}
