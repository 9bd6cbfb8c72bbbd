/*
 * Adds a printer's e-mail contact or removes it, and supplies the texts, the brief overlay and the
 * access hint that go with that. A caller starts with toggle; its callback gets the flag that
 * confirmationMessage takes and the error that accessSuggestionForError takes. Nothing is stored
 * here: whether a printer is mapped is asked of the manager, and the overlay is handed back to the
 * caller.
 */
#include "KRPrinterContactsActions.h"

#include "Sources/ui/KRActivityViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRSuggestionWithStepsViewController.h"
#include "Sources/ui/MPUIBuilder.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"

namespace KRPrinterContactsActions {

void toggle(KRPrintersAddressBookManager &manager, const GBPrinter::Ptr &printer,
    std::function<void(const platform::ErrorPtr &error, bool removed)> finished)
{
    const bool tablet = MPUIBuilder::isTablet();
    if (!tablet)
        KRGATracker::trackScreen(QStringLiteral("/print-settings/contacts-access-request"));
    // Read before the manager is called, because a successful add or removal has already changed
    // the map when done runs.
    const bool removing = manager.printerAddedToAddressBook(printer);
    auto done = [tablet, removing, finished](const platform::ErrorPtr &error) {
        if (!error) {
            const QString what = removing ? QStringLiteral("removed") : QStringLiteral("added");
            // A removal on a tablet reports "/preview/email/removed", an addition on a phone
            // "/print-settings/email/added".
            KRGATracker::trackScreen(
                (tablet ? QStringLiteral("/preview/email/") : QStringLiteral("/print-settings/email/")) + what);
        }
        if (finished)
            finished(error, removing);
        // The error's own handling comes first.
        if (error && !tablet)
            KRGATracker::trackScreen(removing ? QStringLiteral("/print-settings/error-removing-email")
                                              : QStringLiteral("/print-settings/error-adding-email"));
    };
    // The error that either call returns can be ignored, since the manager also passes it to done.
    if (removing)
        manager.removePrinterFromAddressBook(printer, done);
    else
        manager.addPrinterToAddressBook(printer, done);
}

QString confirmationMessage(bool removed)
{
    return platform::localizedString(
        removed ? QStringLiteral("cEmailAddressRemoved") : QStringLiteral("cEmailAddressAdded"));
}

std::shared_ptr<KRActivityViewController> showMessage(
    const std::shared_ptr<KRActivityViewController> &current, const QString &message, const QString &title)
{
    if (current)
        current->dismiss();
    auto overlay = std::make_shared<KRActivityViewController>();
    overlay->setTitle(title);
    overlay->setMessage(message);
    overlay->show();
    overlay->dismissAfterTimeInterval(1.0);
    // The caller keeps the overlay and passes it as current next time, so that a new message
    // replaces the old one.
    return overlay;
}

std::shared_ptr<platform::ui::ViewController> accessSuggestionForError(const platform::ErrorPtr &error)
{
    // An error code has meaning only within its domain, so both must match. A null error, which
    // stands for success, gives null too.
    if (!error || error->domain() != KRAddressBook::ErrorDomain || error->code() != KRAddressBook::NoAccessErrorCode)
        return nullptr;
    KRGATracker::trackScreen(MPUIBuilder::isTablet() ? QStringLiteral("/preview/contacts-access-request")
                                                     : QStringLiteral("/print-settings/contacts-no-access"));
    auto suggestion = std::make_shared<KRSuggestionWithStepsViewController>(KRStepsSetContacts);
    suggestion->setHeader(platform::localizedString(QStringLiteral("cNoAccessToContacts")));
    suggestion->setText(platform::localizedString(QStringLiteral("cEnableAccess")));
    return std::make_shared<KRNavigationController>(suggestion);
}

QString toggleTitle(bool mapped)
{
    return platform::localizedString(mapped ? QStringLiteral("cRemoveFromContacts") : QStringLiteral("cAddToContacts"));
}

} // namespace KRPrinterContactsActions
