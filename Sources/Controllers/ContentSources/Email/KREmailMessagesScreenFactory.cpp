#include "KREmailMessagesScreenFactory.h"

std::shared_ptr<platform::ui::ViewController> KREmailMessagesScreenFactory::emailMessagesViewController(
    const KREmailClientPtr &client, const KREmailBoxBasePtr &box)
{
    return std::make_shared<KREmailMessagesPlaceholderViewController>(client, box);
}

KREmailMessagesPlaceholderViewController::KREmailMessagesPlaceholderViewController(
    const KREmailClientPtr &client, const KREmailBoxBasePtr &box)
    : m_emailClient(client)
    , m_emailBox(box)
{
    if (box)
        setTitle(box->humanReadableName());
}
