#pragma once

#include "platform/Error.h"

class KRDismissableAlertView;

// The alert for an e-mail client error. Each function gives a new alert that is not shown yet
// (the caller shows it, or deletes it), or null when no alert applies.
namespace EmailClientErrorUIAdditions {

// Null for errors of other domains; else the known-error alert, else the one for the operation.
KRDismissableAlertView *alertViewForEmailClientError(const platform::Error &error);
// Wrong user name or password, and an additional security step; null for other codes.
KRDismissableAlertView *alertViewForKnownError(const platform::Error &error);
// Chosen by the failed operation's name; null for other operations.
KRDismissableAlertView *alertForUnknownError(const platform::Error &error);

} // namespace EmailClientErrorUIAdditions
