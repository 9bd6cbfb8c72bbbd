#include "KREmailMessagesScreenFactory.h"

namespace {

KREmailMessagesScreenFactory::Factory &emailMessagesFactorySlot()
{
    static KREmailMessagesScreenFactory::Factory slot;
    return slot;
}

} // namespace

void KREmailMessagesScreenFactory::setFactory(Factory factory)
{
    emailMessagesFactorySlot() = std::move(factory);
}

std::shared_ptr<platform::ui::ViewController> KREmailMessagesScreenFactory::emailMessagesViewController(
    const KREmailClientPtr &client, const KREmailBoxBasePtr &box)
{
    if (const Factory &factory = emailMessagesFactorySlot())
        if (auto made = factory(client, box))
            return made;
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
