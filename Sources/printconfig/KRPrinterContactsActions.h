#pragma once

#include "KRPrintersAddressBookManager.h"

#include "platform/Error.h"

#include <functional>
#include <memory>

namespace platform::ui {
class ViewController;
}
class KRActivityViewController;

// What the phone e-mail section and the tablet contacts item share: one tap adds the printer's
// address to the contacts or removes it, with the analytics screens, the confirmation and the
// access suggestion.
namespace KRPrinterContactsActions {

// Adds an unmapped printer, removes a mapped one; `finished` runs once with the outcome, after
// the success or failure screens are reported.
void toggle(KRPrintersAddressBookManager &manager, const GBPrinter::Ptr &printer,
    std::function<void(const platform::ErrorPtr &error, bool removed)> finished);

// The confirmation text of a finished add or removal.
QString confirmationMessage(bool removed);
// Dismisses the overlay shown and shows a new one with the title and message for one second.
std::shared_ptr<KRActivityViewController> showMessage(
    const std::shared_ptr<KRActivityViewController> &current, const QString &message, const QString &title);

// The access suggestion in a navigation controller for a no-access error, with its analytics
// screen; null for any other error.
std::shared_ptr<platform::ui::ViewController> accessSuggestionForError(const platform::ErrorPtr &error);

// "cRemoveFromContacts" or "cAddToContacts", localised.
QString toggleTitle(bool mapped);

} // namespace KRPrinterContactsActions
