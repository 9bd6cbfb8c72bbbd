#pragma once

#include "KREmailBoxBase.h"
#include "KREmailClient.h"

#include "Sources/ui/KRViewController.h"

#include <functional>
#include <memory>

// The messages list of a mailbox, made through a slot the messages screens fill; until they do,
// a plain screen titled with the mailbox's name stands in.
namespace KREmailMessagesScreenFactory {

using Factory = std::function<std::shared_ptr<platform::ui::ViewController>(
    const KREmailClientPtr &client, const KREmailBoxBasePtr &box)>;

// An empty factory brings back the stand-in.
void setFactory(Factory factory);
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
