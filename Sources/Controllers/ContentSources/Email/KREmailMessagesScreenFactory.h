#pragma once

#include "KREmailBoxBase.h"
#include "KREmailClient.h"

#include "Sources/ui/KRViewController.h"

#include <memory>

// The messages list of a mailbox. Until the messages screens exist, a plain screen titled with
// the mailbox's name stands in.
namespace KREmailMessagesScreenFactory {

std::shared_ptr<platform::ui::ViewController> emailMessagesViewController(
    const KREmailClientPtr &client, const KREmailBoxBasePtr &box);

} // namespace KREmailMessagesScreenFactory

// The stand-in: remembers what it was made for.
class KREmailMessagesPlaceholderViewController : public KRViewController
{
    Q_OBJECT

public:
    KREmailMessagesPlaceholderViewController(const KREmailClientPtr &client, const KREmailBoxBasePtr &box);

    const KREmailClientPtr &emailClient() const { return m_emailClient; }
    const KREmailBoxBasePtr &emailBox() const { return m_emailBox; }

private:
    KREmailClientPtr m_emailClient;
    KREmailBoxBasePtr m_emailBox;
};
