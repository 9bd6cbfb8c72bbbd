/*
 * Fills one welcome page with its texts and registers the pictures that move on it. loadView()
 * adds the labels, viewDidLoad() gives them their texts, and setupAnimatableViews() registers the
 * title and each picture with two points and a size.
 */
#include "KRGeneralWelcomeViewController.h"

#include "KRWelcomePageLayout.h"

#include "platform/Bundle.h"
#include "platform/ui/Label.h"

KRGeneralWelcomeViewController::KRGeneralWelcomeViewController() = default;

QString KRGeneralWelcomeViewController::GANScreenName() const
{
    return screenNameForPage(QStringLiteral("orvio"));
}

void KRGeneralWelcomeViewController::loadView()
{
    KRWelcomeBaseViewController::loadView();
    KRWelcomePageLayout::addPhoneLabels(this);
}

void KRGeneralWelcomeViewController::viewDidLoad()
{
    KRWelcomeBaseViewController::viewDidLoad();
    welcomeScreenTitle()->setText(platform::localizedString(QStringLiteral("cNQOrvio")));
    welcomeScreenMessage()->setText(platform::localizedString(QStringLiteral("cNQOrvioDescription")));
    setupLabel(welcomeScreenTitle());
    setupLabel(welcomeScreenMessage());
}

void KRGeneralWelcomeViewController::setupAnimatableViews()
{
    platform::ui::Label *title = welcomeScreenTitle();
    // Both points come from where the title lies when this runs, so it must be in place by then. A
    // centre of (160, 60) gives (0, 60) as the second point.
    const QPointF centre = title->center();
    addRecord(std::make_shared<KRWelcomeSubViewHolder>(title), centre, centre - QPointF(160, 0), 0, 320, 1,
        title->frame().size());
    // The second point lies 102 points to the right, exactly the width given for the phone.
    addRecord(imageRecord(QStringLiteral("welcome-phone")), { 160, 200 }, { 262, 200 }, 0, 320, 1, { 102, 214 });
    // Each document keeps its y in both points, so the two differ only sideways.
    addRecord(imageRecord(QStringLiteral("welcome-files-xls-icon")), { 60, 208 }, { 700, 208 }, 0, 320, 1, { 34, 45 });
    addRecord(imageRecord(QStringLiteral("welcome-files-img-icon")), { 100, 140 }, { 731, 140 }, 0, 200, 1, { 48, 63 });
    addRecord(imageRecord(QStringLiteral("welcome-files-doc-icon")), { 218, 230 }, { 670, 230 }, 0, 220, 1, { 42, 55 });
    addRecord(imageRecord(QStringLiteral("welcome-files-pdf-icon")), { 262, 170 }, { 660, 170 }, 0, 260, 1, { 29, 39 });
    const Record other = imageRecord(QStringLiteral("welcome-files-other-icon"));
    addRecord(other, { 214, 125 }, { 680, 125 }, 0, 320, 1, { 24, 31 });
    // Puts this picture behind the view's other subviews, although it is registered last.
    view()->sendSubviewToBack(other->view());
}
