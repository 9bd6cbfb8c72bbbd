#pragma once

#include "KRViewController.h"

#include "platform/Scheduler.h"

#include <QtCore/QStringList>

class KRMailComposeViewController;

// How a composed mail ended.
enum class KRMailComposeResult { Cancelled, Saved, Sent, Failed };

class KRMailComposeViewControllerDelegate
{
public:
    virtual ~KRMailComposeViewControllerDelegate() = default;
    virtual void mailComposeControllerDidFinish(
        KRMailComposeViewController *controller, KRMailComposeResult result, const platform::ErrorPtr &error)
    {
        Q_UNUSED(controller);
        Q_UNUSED(result);
        Q_UNUSED(error);
    }
};

// A new mail handed to the system's mail handler as a "mailto:" URL once the screen has appeared;
// it then reports the hand-off to its delegate, which dismisses it.
class KRMailComposeViewController : public KRViewController
{
    Q_OBJECT

public:
    KRMailComposeViewController();
    ~KRMailComposeViewController() override;

    // Whether the system has a handler for mail.
    static bool canSendMail();

    KRMailComposeViewControllerDelegate *mailComposeDelegate() const { return m_mailComposeDelegate; }
    void setMailComposeDelegate(KRMailComposeViewControllerDelegate *delegate) { m_mailComposeDelegate = delegate; }

    void setToRecipients(const QStringList &recipients) { m_toRecipients = recipients; }
    void setSubject(const QString &subject) { m_subject = subject; }
    void setMessageBody(const QString &body, bool isHTML);
    QString messageBody() const { return m_messageBody; }

    // The URL the mail is handed over with.
    QUrl mailtoURL() const;

    void viewDidAppear(bool animated) override;
    // Hands the mail over now and tells the delegate.
    void send();

private:
    KRMailComposeViewControllerDelegate *m_mailComposeDelegate = nullptr;
    QStringList m_toRecipients;
    QString m_subject;
    QString m_messageBody;
    bool m_finished = false;
    platform::Scheduler::TimerId m_pendingSend = 0;
};
