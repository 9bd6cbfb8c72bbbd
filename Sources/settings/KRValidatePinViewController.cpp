/*
 * Checks a PIN as it is typed and shows the outcome in the label of the PIN view. Each change
 * arrives in onChangePin(), which waits for the full length, asks the virtual pinIsValid(), and
 * then either tells the delegate or clears the digits and shows the error. The restrictions
 * subclass supplies the real check and the layout for phone and tablet.
 */
#include "KRValidatePinViewController.h"

#include "KRRestrictionsManager.h"

#include "Sources/ui/MPUIBuilder.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Geometry.h"

#include <QtGui/QPainter>

const QString KRValidatePinViewController::wrongPasswordScreen = QStringLiteral("/settings/parental-control/password");

namespace {

// The phone's backdrop behind the PIN boxes: a tiled pattern.
class KRPinPatternView : public platform::ui::View
{
public:
    void drawRect(QPainter &painter, const QRectF &rect) override
    {
        const QImage tile = platform::NamedImageCache::imageNamed(QStringLiteral("pin_view_background"));
        // Without the image nothing is painted and the view stays as it is.
        if (tile.isNull())
            return;
        QImage scaled = tile;
        scaled.setDevicePixelRatio(tile.devicePixelRatio());
        painter.fillRect(rect, QBrush(scaled));
    }
};

} // namespace

void KRValidatePinViewController::reset()
{
    KRPinViewController::reset();
    pinView()->setText(platform::localizedString(QStringLiteral("cTypePassword")));
    pinView()->setTextColor(normalTextColor());
}

void KRValidatePinViewController::onChangePin(const QString &pin)
{
    // An incomplete PIN is not checked. This branch also removes the error after a wrong attempt,
    // since the next digit makes a short PIN again.
    if (unsigned(pin.size()) < pinView()->pinLength()) {
        pinView()->setText(platform::localizedString(QStringLiteral("cTypePassword")));
        pinView()->setTextColor(normalTextColor());
        return;
    }
    if (pinIsValid(pin)) {
        // The cast yields null for no delegate or one of the plain PIN kind; a valid PIN then goes
        // unreported.
        if (auto *validateDelegate = dynamic_cast<KRValidatePinViewControllerDelegate *>(delegate()))
            validateDelegate->pinViewControllerDidValidatePin(this);
        return;
    }
    KRGATracker::trackScreen(wrongPasswordScreen);
    // Cleared before the error is set, so the error text and colour have the last word should
    // clearing report a change through this method.
    pinView()->resetPin();
    pinView()->setText(platform::localizedString(QStringLiteral("cWrongPassword")));
    pinView()->setTextColor(errorTextColor());
}

KRRestrictionsValidatePinViewController::KRRestrictionsValidatePinViewController()
{
    if (MPUIBuilder::isTablet()) {
        setAlignment(AlignmentTop);
        setYOffset(80.0);
    } else {
        setAlignment(AlignmentCenter);
    }
}

void KRRestrictionsValidatePinViewController::viewDidLoad()
{
    KRValidatePinViewController::viewDidLoad();
    if (MPUIBuilder::isTablet())
        return;
    // The frame is set first because the pattern takes its size from the bounds; index 0 puts it
    // behind the other subviews.
    view()->setFrame(QRectF(QPointF(), platform::Device::current().mainScreenSize()));
    auto *pattern = new KRPinPatternView;
    pattern->setFrame(view()->bounds());
    pattern->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    view()->insertSubview(pattern, 0);
}

bool KRRestrictionsValidatePinViewController::pinIsValid(const QString &pin)
{
    return KRRestrictionsManager::sharedRestrictionsManager().checkPasscode(pin);
}
