/*
 * Builds the screen shown when no print location was found near the user, with a button that
 * repeats the near search. Every appearance and every change of the print-location user runs
 * setup(), which replaces the button and restyles the labels. The controller is the account
 * manager's delegate only between appearing and disappearing.
 */
#include "KRMSRPrintersListSuggestionViewController.h"

#include "Sources/printers/KRPrintLocationServices.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "foundation/KRGATracker.h"
#include "foundation/MPNetworkTasksManager.h"
#include "platform/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

using platform::ui::Button;
using platform::ui::Control;

KRMSRPrintersListSuggestionViewController::KRMSRPrintersListSuggestionViewController() = default;

KRMSRPrintersListSuggestionViewController::~KRMSRPrintersListSuggestionViewController()
{
    // The manager was given a plain pointer to this object, so it has to be withdrawn even if the
    // view never reported disappearing.
    leaveAccountManager();
}

void KRMSRPrintersListSuggestionViewController::viewWillAppear(bool animated)
{
    KRSuggestionViewController::viewWillAppear(animated);
    setup();
    // Leaves first, so that two appearances in a row do not register twice or stay registered with
    // a former default manager.
    leaveAccountManager();
    m_accountManager = KRPrintServicesAccountManagerBinding::defaultManager();
    if (m_accountManager)
        m_accountManager->addDelegate(this);
}

void KRMSRPrintersListSuggestionViewController::viewDidDisappear(bool animated)
{
    KRSuggestionViewController::viewDidDisappear(animated);
    leaveAccountManager();
}

void KRMSRPrintersListSuggestionViewController::leaveAccountManager()
{
    // The member is emptied before the removal, so further calls do nothing. The removal goes to
    // the manager that was joined, even if the default one has changed since.
    if (const auto accounts = std::exchange(m_accountManager, nullptr))
        accounts->removeDelegate(this);
}

QSizeF KRMSRPrintersListSuggestionViewController::contentViewMaxSize()
{
    // On tablets the content is 320 wide and as tall as the view; elsewhere the base class
    // decides.
    if (MPUIBuilder::isTablet())
        return QSizeF(320, view()->frame().height());
    return KRSuggestionViewController::contentViewMaxSize();
}

void KRMSRPrintersListSuggestionViewController::printServicesAccountManagerDidChangeMSRUser(
    KRPrintServicesAccountManagerBinding *)
{
    setup();
}

void KRMSRPrintersListSuggestionViewController::setup()
{
    view();
    setContentAlignment(KRSuggestionAlignmentCenter);
    // Tracked on every setup(), so a user change on screen is reported as well as an appearance.
    KRGATracker::trackScreen(QStringLiteral("/printers/locations/activated/empty"));
    setHeader(platform::localizedString(QStringLiteral("cNQOrvioNotDetectedLocationsInYourArea")));
    setText(platform::localizedString(QStringLiteral("cYouCanSearchForLocation")));

    auto *button = new Button(Button::Type::Custom);
    button->setTitle(platform::localizedString(QStringLiteral("cRefresh")), Control::Normal);
    button->addTarget([this](Control *) { refreshAction(); }, Control::TouchUpInside);
    const auto uiBuilder = builder();
    // Only KRUIBuilder offers the grey style; another builder applies its standard button look.
    if (auto *styled = dynamic_cast<KRUIBuilder *>(uiBuilder.get()))
        styled->setupButton(button, KRUIBuilder::ButtonStyleGrey);
    else
        uiBuilder->setupButton(button);
    setActionViewHeader(QString());
    // The button of the last setup leaves with it.
    if (Button *old = std::exchange(m_refreshButton, button)) {
        // Taken out of its parent before it is deleted, so the view is not left with a dangling
        // child. The member already points to the new button, and on the first setup there is no
        // old one.
        old->removeFromSuperview();
        delete old;
    }
    setActionView(button);

    platform::ui::Label *header = headerLabel();
    platform::ui::Label *text = textLabel();
    // Tablets keep each label's point size and change only the font, while other devices get fixed
    // sizes of 18 and 15 and set colours. Either label may be null.
    if (MPUIBuilder::isTablet()) {
        if (header)
            header->setFont(uiBuilder->boldListFontOfSize(platform::ui::Font::pointSize(header->font())));
        if (text)
            text->setFont(uiBuilder->listFontOfSize(platform::ui::Font::pointSize(text->font())));
    } else {
        if (header) {
            header->setTextColor(Qt::black);
            header->setFont(uiBuilder->defaultFontOfSize(18));
        }
        if (text) {
            text->setTextColor(uiBuilder->labelTextDefaultColor());
            text->setFont(uiBuilder->defaultFontOfSize(15));
        }
    }
    // Comes last because the layout has to reflect the new texts, fonts and button.
    layoutViews();
}

void KRMSRPrintersListSuggestionViewController::refreshAction()
{
    // Set before the search starts, so that it is already in force when the search begins.
    MPNetworkTasksManager::sharedInternetTasksManager().setForceConnectionRequired(true);
    KRPrintLocationServices::shared().searchForNearMSRServices(GBPrintersManager::defaultManager());
}
