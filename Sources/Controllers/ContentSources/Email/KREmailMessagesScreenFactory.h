#pragma once

#include "KREmailBoxBase.h"
#include "KREmailClient.h"

#include "platform/ui/ViewController.h"

#include <memory>

// The messages list of a mailbox, for the screens built before it.
namespace KREmailMessagesScreenFactory {

std::shared_ptr<platform::ui::ViewController> emailMessagesViewController(
    const KREmailClientPtr &client, const KREmailBoxBasePtr &box);

} // namespace KREmailMessagesScreenFactory
