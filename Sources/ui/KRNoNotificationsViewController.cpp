/*
 * Dresses the suggestion screen for an empty notifications list and records a screen view when it
 * is about to appear.
 */
#include "KRNoNotificationsViewController.h"

#include "MPUIBuilder.h"
#include "ViewControllerUIAdditions.h"

#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Label.h"

void KRNoNotificationsViewController::viewDidLoad()
{
    // The base runs first so that the settings below have the last word.
    KRSuggestionViewController::viewDidLoad();
    setContentAlignment(KRSuggestionAlignmentCenter);
    setIcon(platform::NamedImageCache::imageNamed("No-notifications-icon"));
    setHeader(platform::localizedString("cThereAreNoNotifications"));
    view()->setBackgroundColor(Qt::transparent);
}

void KRNoNotificationsViewController::viewWillAppear(bool animated)
{
    KRSuggestionViewController::viewWillAppear(animated);
    // Sent here and not in viewDidLoad(), so coming back to the screen counts again.
    KRGATracker::trackScreen("/notifications?notifications=0");
}

QColor KRNoNotificationsViewController::textColor()
{
    return QColor(77, 77, 77);
}

void KRNoNotificationsViewController::setupHeaderLabel(platform::ui::Label *label)
{
    KRSuggestionViewController::setupHeaderLabel(label);
    // Replaces whatever font the base set, so it must follow the base call.
    label->setFont(builder()->listFontOfSize(16));
}
