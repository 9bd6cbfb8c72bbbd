/*
 * Builds the messages list and returns it as a plain view controller, sparing callers its header.
 */
#include "KREmailMessagesScreenFactory.h"

#include "KREmailMessagesViewController.h"

std::shared_ptr<platform::ui::ViewController> KREmailMessagesScreenFactory::emailMessagesViewController(
    const KREmailClientPtr &client, const KREmailBoxBasePtr &box)
{
    return std::make_shared<KREmailMessagesViewController>(client, box);
}
