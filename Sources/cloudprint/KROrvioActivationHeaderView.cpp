/*
 * Lays out an icon, a wrapping explanation and a button, and passes a tap on the button to the
 * handler given at construction. Measuring and layout share contentInsets(), iconSize() and
 * textRectForWidth(), so the height reported for a width matches the frames set later at that
 * width. The button is sized to its title before its height is used in either path.
 */
#include "KROrvioActivationHeaderView.h"

#include "MPOAuth1Center.h"

#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "foundation/GBSystemVersion.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <limits>

using namespace platform::ui;

KROrvioActivationHeaderView::KROrvioActivationHeaderView(std::function<void()> activationHandler)
    : m_activationHandler(std::move(activationHandler))
    , m_activateButton(new Button(Button::Type::Custom))
    , m_textLabel(new Label)
    , m_logoImageView(new ImageView)
{
    const auto builder = MPUIManager::sharedManager().UIBuilderForClass(metaObject());
    m_activateButton->setTitle(MPOAuthCenter::defaultCenter().preferredActivationTitle(), Control::Normal);
    m_activateButton->setAutoresizingMask(
        FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
    // The button's action holds a guarded pointer, so a tap delivered after this view is gone does
    // nothing.
    QPointer<KROrvioActivationHeaderView> guard(this);
    m_activateButton->addTarget(
        [guard](Control *) {
            if (guard)
                guard->activate();
        },
        Control::TouchUpInside);
    // The cast gives null for a missing builder as well as for one of another class; the button
    // then keeps its plain look.
    if (auto *styled = qobject_cast<KRUIBuilder *>(builder.get()))
        styled->setupButton(m_activateButton, 1);

    // Zero lines means no limit, so the text wraps as far as the width demands; textRectForWidth()
    // passes this value on when measuring.
    m_textLabel->setNumberOfLines(0);
    m_textLabel->setLineBreakMode(LineBreakMode::WordWrap);
    m_textLabel->setText(platform::localizedString(QStringLiteral("cUnlockEnhanced")));
    if (builder) {
        m_textLabel->setFont(builder->defaultFontOfSize(16));
        m_textLabel->setTextColor(builder->labelTextDefaultColor());
    }
    m_textLabel->setBackgroundColor(Qt::transparent);

    m_logoImageView->setImage(KRUIBuilder::image(QStringLiteral("InfoIcon")));
    m_logoImageView->setContentMode(ContentMode::Top);

    addSubview(m_activateButton);
    addSubview(m_textLabel);
    addSubview(m_logoImageView);
    if (builder)
        builder->setupHolderView(this);
}

// The side inset applies only to system versions below 70000: 30 on a tablet, 9 on other devices.
// From 70000 on it is 0, while the top stays 12 and the bottom 0.
EdgeInsets KROrvioActivationHeaderView::contentInsets() const
{
    qreal side = 0;
    if (GBSystemVersion::version() < 70000)
        side = platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad ? 30 : 9;
    return EdgeInsets(side, 12, side, 0);
}

QSizeF KROrvioActivationHeaderView::iconSize() const
{
    // Size in layout units, not pixels: a 48 pixel wide image with a device pixel ratio of 2
    // counts as 24.
    return m_logoImageView->image().image.deviceIndependentSize();
}

void KROrvioActivationHeaderView::activate()
{
    if (m_activationHandler)
        m_activationHandler();
}

QRectF KROrvioActivationHeaderView::textRectForWidth(qreal width) const
{
    const EdgeInsets insets = contentInsets();
    const QSizeF icon = iconSize();
    // With width 320, side insets of 9 and an icon 24 wide, the text gets 320 - 9 - 9 - 24 - 12 =
    // 266 and starts at x = 45, ending at 311. A width too small for the icon and margins gives 0,
    // not a negative width.
    const qreal textWidth = qMax<qreal>(0, width - insets.left() - insets.right() - icon.width() - TextSpacing);
    const QRectF text = m_textLabel->textRectForBounds(
        QRectF(0, 0, textWidth, std::numeric_limits<float>::max()), m_textLabel->numberOfLines());
    return QRectF(icon.width() + insets.left() + TextSpacing, insets.top(), textWidth, text.height());
}

qreal KROrvioActivationHeaderView::heightForWidth(qreal width) const
{
    m_activateButton->sizeToFit();
    const EdgeInsets insets = contentInsets();
    // The taller of the text column and the icon counts. Text of 40 and a button of 30 give 40 +
    // 10 + 30 = 80; with an icon of 24 the result is 80 + 12 + 0 = 92. Any change here needs its
    // match in layoutSubviews().
    const qreal content = qMax(
        textRectForWidth(width).height() + ButtonSpacing + m_activateButton->frame().height(), iconSize().height());
    return content + insets.top() + insets.bottom();
}

void KROrvioActivationHeaderView::layoutSubviews()
{
    View::layoutSubviews();
    const EdgeInsets insets = contentInsets();
    m_logoImageView->setFrame(QRectF(QPointF(insets.left(), insets.top()), iconSize()));
    const QRectF text = textRectForWidth(frame().width());
    m_textLabel->setFrame(text);
    m_activateButton->sizeToFit();
    QRectF button = m_activateButton->frame();
    // The button lines up with the text, not the icon. Text from 12 to 52 puts its top at 62, so a
    // button 30 high ends at 92, the height that heightForWidth() reports.
    button.moveTopLeft(QPointF(text.left(), text.bottom() + ButtonSpacing));
    m_activateButton->setFrame(button);
}
