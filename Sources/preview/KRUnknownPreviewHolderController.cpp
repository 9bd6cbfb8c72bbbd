/*
 * Picks the message at each appearance: one for an encrypted document, another for anything else,
 * including no document.
 */
#include "KRUnknownPreviewHolderController.h"

void KRUnknownPreviewHolderController::viewWillAppear(bool animated)
{
    KRPreviewHolderControllerBase::viewWillAppear(animated);
    const auto last = documentInfo();
    if (last && last->isEncrypted())
        installEncryptedContentErrorView();
    else
        installNoPreviewAvailableErrorView();
}
