/*
 * Builds the page's moving picture by handing the title, a map, pins and their shadows to the base
 * class as records, each with a start and an end point. The load and appearance methods call the
 * base first and then add to it: labels, texts, and the page's place among its siblings.
 */
#include "KRMSRWelcomeViewController.h"

#include "KRWelcomePageLayout.h"

#include "platform/Bundle.h"
#include "platform/ui/Label.h"

KRMSRWelcomeViewController::KRMSRWelcomeViewController() = default;

QString KRMSRWelcomeViewController::GANScreenName() const
{
    return screenNameForPage(QStringLiteral("msv"));
}

void KRMSRWelcomeViewController::loadView()
{
    KRWelcomeBaseViewController::loadView();
    KRWelcomePageLayout::addPhoneLabels(this);
}

void KRMSRWelcomeViewController::viewDidLoad()
{
    KRWelcomeBaseViewController::viewDidLoad();
    welcomeScreenTitle()->setText(platform::localizedString(QStringLiteral("cNQPublicPrintLocation")));
    welcomeScreenMessage()->setText(platform::localizedString(QStringLiteral("cNQPublicPrintLocationsDescription")));
    setupLabel(welcomeScreenTitle());
    setupLabel(welcomeScreenMessage());
}

void KRMSRWelcomeViewController::viewDidAppear(bool animated)
{
    KRWelcomeBaseViewController::viewDidAppear(animated);
    // The page goes behind its sibling views; one that has no superview is left as it is.
    if (platform::ui::View *superview = view()->superview())
        superview->sendSubviewToBack(view());
}

void KRMSRWelcomeViewController::setupAnimatableViews()
{
    platform::ui::Label *title = welcomeScreenTitle();
    // The title keeps its own y and slides only sideways, from x 250 to 160.
    const double y = title->center().y();
    addRecord(
        std::make_shared<KRWelcomeSubViewHolder>(title), { 250, y }, { 160, y }, 0, 320, 1, title->frame().size());
    const Record map = imageRecord(QStringLiteral("welcome-map"));
    addRecord(map, { 320, 211 }, { 160, 211 }, 160, 320, 0, { 300, 133 });
    // At the back, the map cannot cover the labels and pins.
    view()->sendSubviewToBack(map->view());

    // Each pin drops onto its place on the map, its shadow sliding in below it.
    struct Pin
    {
        const char *image;
        QPointF shadowStart, shadowEnd;
        double shadowStartOffset;
        QPointF start, end;
        double startOffset;
    };
    // A pin and its shadow end at the same x, with the shadow about half a pin lower: the hotel
    // pin is 65 high and ends at y 187, its shadow at 220. Each shadow starts later than its pin,
    // here 280 against 240.
    static const Pin msrWelcomePins[] = {
        { "welcome-hotel", { 41, 220 }, { 81, 220 }, 280, { 1, 115 }, { 81, 187 }, 240 },
        { "welcome-printer", { 76, 260 }, { 136, 260 }, 260, { 16, 108 }, { 136, 228 }, 200 },
        { "welcome-airport", { 136, 190 }, { 166, 190 }, 290, { 106, 98 }, { 166, 158 }, 260 },
        { "welcome-shop", { 193, 242 }, { 243, 242 }, 270, { 143, 110 }, { 243, 210 }, 220 },
    };
    for (const Pin &pin : msrWelcomePins) {
        addRecord(imageRecord(QStringLiteral("pin-shadow")), pin.shadowStart, pin.shadowEnd, pin.shadowStartOffset, 320,
            0, { 28, 15 });
        addRecord(imageRecord(QString::fromLatin1(pin.image)), pin.start, pin.end, pin.startOffset, 320, 0, { 39, 65 });
    }
}
