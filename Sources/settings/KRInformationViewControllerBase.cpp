/*
 * Builds the legal and privacy screen in code and opens its web addresses. The base viewDidLoad
 * makes the views, fills them and reports the screen; the phone and tablet classes then restyle
 * what it made. Frames are set later, when viewWillAppear calls the virtual layoutViews, which
 * stacks the views from top to bottom, placing each from the measured end of the one before.
 * Images keep the size they got at load, so a layout can be run again for a new width.
 */
#include "KRInformationViewControllerBase.h"

#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "foundation/GBInfoDictionaryExtension.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <cmath>

using platform::ui::ImageView;
using platform::ui::Label;

const QString KRInformationViewControllerBase::screenName = QStringLiteral("/settings/legal-privacy");

namespace {
constexpr qreal kInformationSystemFontSize = 14;

// Takes a level from 0 (black) to 1 (white) and gives an opaque grey: 0.2 is about 51 of 255 in
// each channel.
QColor informationWhite(qreal level)
{
    return QColor::fromRgbF(level, level, level);
}
} // namespace

void KRInformationViewControllerBase::installDeviceVariants()
{
    // The device is asked each time the factory runs, not when it is installed.
    GBInformationViewController::setFactory([]() -> std::shared_ptr<GBInformationViewController> {
        if (MPUIBuilder::isTablet())
            return std::make_shared<KRiPadInformationViewController>();
        return std::make_shared<KRiPhoneInformationViewController>();
    });
}

KRInformationViewControllerBase::KRInformationViewControllerBase()
{
    setTitle(platform::localizedString(QStringLiteral("cLegalAndPrivacy")));
}

// The localized text must hold a %1 for the version; without one, arg() returns the text
// unchanged.
QString KRInformationViewControllerBase::appNameString() const
{
    return platform::localizedString(QStringLiteral("cAppVersion")).arg(GBInfoDictionaryExtension::gb_version());
}

QImage KRInformationViewControllerBase::applicationIcon() const
{
    return platform::NamedImageCache::imageNamed(QStringLiteral("InfoIcon"));
}

// Opens nothing when the address is empty or malformed.
void KRInformationViewControllerBase::privacy()
{
    const QUrl url = GBInfoDictionaryExtension::gb_privacyStatementURL();
    if (url.isValid() && !url.isEmpty())
        platform::ui::Application::shared().openURL(url);
}

// Works as privacy() does, on the additional information address. The link made in viewDidLoad
// calls privacy(), not this.
void KRInformationViewControllerBase::moreInfo()
{
    const QUrl url = GBInfoDictionaryExtension::gb_additionalInfoURL();
    if (url.isValid() && !url.isEmpty())
        platform::ui::Application::shared().openURL(url);
}

void KRInformationViewControllerBase::viewDidLoad()
{
    GBInformationViewController::viewDidLoad();
    const auto builder = UIBuilderOrPlain(this);
    // What the interface file holds: a scroll view over the whole screen with the views in it.
    m_scrollView = new platform::ui::ScrollView(view()->bounds());
    // Keeps the scroll view filling the screen when its parent changes size; the views inside move
    // only when layoutViews runs.
    m_scrollView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    m_scrollView->setBackgroundColor(Qt::transparent);
    view()->addSubview(m_scrollView);
    m_applicationImageView = new ImageView;
    m_logoImageView = new ImageView;
    m_applicationNameLabel = new Label;
    m_copyrightLabel = new Label;
    m_diagnosticsNoteTitle = new Label;
    m_diagnosticsNoteMessage = new Label;
    // The link label is not in this list because setupLinkLabel adds it to the scroll view.
    for (platform::ui::View *subview :
        std::initializer_list<platform::ui::View *> { m_applicationImageView, m_logoImageView, m_applicationNameLabel,
            m_copyrightLabel, m_diagnosticsNoteTitle, m_diagnosticsNoteMessage }) {
        subview->setBackgroundColor(Qt::transparent);
        m_scrollView->addSubview(subview);
    }

    // The image must be set before sizeToFit, and the size found here is final: layoutViews reads
    // it back and only moves the view.
    m_applicationImageView->setImage(applicationIcon());
    m_applicationImageView->sizeToFit();
    m_logoImageView->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("NQ Logo")));
    m_logoImageView->sizeToFit();

    m_applicationNameLabel->setText(appNameString());
    m_applicationNameLabel->setFont(builder->boldDefaultFontOfSize(14));
    m_copyrightLabel->setText(GBInfoDictionaryExtension::gb_copyright());
    m_copyrightLabel->setFont(builder->defaultFontOfSize(11));
    // Zero lifts the line limit, as in UIKit, so a long text wraps and its fitted height grows.
    m_copyrightLabel->setNumberOfLines(0);

    m_moreInfoLink = new KRLinkLabel;
    // The action holds the controller weakly: the pointer turns null when the controller is
    // destroyed, and a later click does nothing.
    QPointer<KRInformationViewControllerBase> guard(this);
    m_moreInfoLink->setAction([guard](KRClickableAttributedLabel *) {
        if (guard)
            guard->privacy();
    });
    m_moreInfoLink->setTextAlignment(platform::ui::TextAlignment::Left);
    m_moreInfoLink->setLineBreakMode(platform::ui::LineBreakMode::WordWrap);
    m_moreInfoLink->setNumberOfLines(0);
    m_moreInfoLink->setLinkText(platform::localizedString(QStringLiteral("cNQOnlinePrivacyStatement")));
    setupLinkLabel(m_moreInfoLink);

    m_diagnosticsNoteTitle->setText(platform::localizedString(QStringLiteral("cNoteOnDiagnosticsAndUsage")));
    m_diagnosticsNoteMessage->setText(platform::localizedString(QStringLiteral("cNoteOnDiagnosticsAndUsageText")));
    for (Label *note : { m_diagnosticsNoteTitle.data(), m_diagnosticsNoteMessage.data() }) {
        note->setFont(builder->defaultFontOfSize(13));
        note->setNumberOfLines(0);
        builder->setupDescriptionLabel(note);
    }
    // Reported at load, so showing an already loaded screen again adds no hit from here.
    KRGATracker::trackScreen(screenName);
}

// Needs m_scrollView, so it can be called only once viewDidLoad has made it.
void KRInformationViewControllerBase::setupLinkLabel(KRLinkLabel *label)
{
    label->setFont(UIBuilderOrPlain(this)->defaultFontOfSize(kInformationSystemFontSize));
    label->setBackgroundColor(Qt::transparent);
    label->setTarget(this);
    m_scrollView->addSubview(label);
}

void KRInformationViewControllerBase::viewWillAppear(bool animated)
{
    GBInformationViewController::viewWillAppear(animated);
    // Laying out here uses the bounds the view has when it is about to show, and runs the tablet's
    // version on a tablet.
    layoutViews();
}

// A narrow view can make the text width negative, so it is clamped: -8 is measured as 0. The
// height of 10000 is just a bound large enough not to cut the text.
qreal KRInformationViewControllerBase::fittedHeight(platform::ui::View *view, qreal width)
{
    return view->sizeThatFits(QSizeF(std::max<qreal>(width, 0), 10000)).height();
}

void KRInformationViewControllerBase::layoutViews()
{
    // Before viewDidLoad there are no views to place.
    if (!m_scrollView)
        return;
    const qreal width = view()->bounds().width();
    const QSizeF icon = m_applicationImageView->frame().size();
    m_applicationImageView->setFrame(QRectF(QPointF(14, 14), icon));
    // With an icon 60 wide in a view 320 wide, the icon ends at 74, the text starts at 88 and is
    // 218 wide, which leaves 14 on the right.
    const qreal x = m_applicationImageView->frame().right() + 14;
    const qreal textWidth = width - x - 14;
    m_applicationNameLabel->setFrame(QRectF(x, 14, textWidth, fittedHeight(m_applicationNameLabel, textWidth)));
    m_copyrightLabel->setFrame(
        QRectF(x, m_applicationNameLabel->frame().bottom() + 8, textWidth, fittedHeight(m_copyrightLabel, textWidth)));
    m_moreInfoLink->setFrame(
        QRectF(x, m_copyrightLabel->frame().bottom() + 8, textWidth, fittedHeight(m_moreInfoLink, textWidth)));
    const qreal noteWidth = width - 28;
    // The notes span both columns, so they start below the taller one: an icon ending at 74 beside
    // a link ending at 100 puts them at 108.
    const qreal noteTop = std::max(m_moreInfoLink->frame().bottom(), m_applicationImageView->frame().bottom()) + 8;
    m_diagnosticsNoteTitle->setFrame(QRectF(14, noteTop, noteWidth, fittedHeight(m_diagnosticsNoteTitle, noteWidth)));
    m_diagnosticsNoteMessage->setFrame(QRectF(
        14, m_diagnosticsNoteTitle->frame().bottom(), noteWidth, fittedHeight(m_diagnosticsNoteMessage, noteWidth)));
    const QSizeF logo = m_logoImageView->frame().size();
    // Right-aligned with a margin of 14: a logo 100 wide in a view 320 wide starts at 206.
    m_logoImageView->setFrame(
        QRectF(QPointF(width - logo.width() - 14, m_diagnosticsNoteMessage->frame().bottom() + 8), logo));
    // The logo is the lowest view, so its end gives the height that can be scrolled.
    m_scrollView->setContentSize(QSizeF(width, m_logoImageView->frame().bottom() + 8));
}

void KRiPhoneInformationViewController::viewDidLoad()
{
    // The base call must come first, since it makes the labels coloured below. Name and note title
    // are darker than the text under them.
    KRInformationViewControllerBase::viewDidLoad();
    m_applicationNameLabel->setTextColor(informationWhite(0.2));
    m_diagnosticsNoteTitle->setTextColor(informationWhite(0.2));
    m_copyrightLabel->setTextColor(informationWhite(0.55));
    m_diagnosticsNoteMessage->setTextColor(informationWhite(0.55));
}

void KRiPadInformationViewController::viewDidLoad()
{
    KRInformationViewControllerBase::viewDidLoad();
    const auto builder = UIBuilderOrPlain(this);
    // Replaces the bold 14 set by the base; the larger text takes effect in the layout, which
    // measures it later.
    m_applicationNameLabel->setFont(builder->defaultFontOfSize(24));
    m_applicationNameLabel->setTextAlignment(platform::ui::TextAlignment::Left);
    m_applicationNameLabel->setTextColor(builder->greyTextColor());
    m_logoImageView->setContentMode(platform::ui::ContentMode::Center);
}

void KRiPadInformationViewController::layoutViews()
{
    if (!m_scrollView)
        return;
    const QRectF bounds = view()->bounds();
    const qreal width = bounds.width();
    m_applicationImageView->setFrame(QRectF(QPointF(35, 16), m_applicationImageView->frame().size()));
    const qreal imageRight = m_applicationImageView->frame().right();
    const qreal x = imageRight + 16;
    // Leaves 35 on the right, like the left margin. With an icon 60 wide in a view 768 wide,
    // imageRight is 95, x is 111 and the width 622, so the text ends at 733.
    const qreal textWidth = width - imageRight - 35 - 16;
    m_applicationNameLabel->setFrame(QRectF(x, 16, textWidth, fittedHeight(m_applicationNameLabel, textWidth)));
    m_copyrightLabel->setFrame(
        QRectF(x, m_applicationNameLabel->frame().bottom() + 8, textWidth, fittedHeight(m_copyrightLabel, textWidth)));
    // Unlike on the phone, the link gets its own fitted width as well as height, not the full
    // column.
    const QSizeF link = m_moreInfoLink->sizeThatFits(QSizeF(textWidth, 10000));
    m_moreInfoLink->setFrame(QRectF(QPointF(x, m_copyrightLabel->frame().bottom()), link));

    const qreal noteTop = std::max(m_moreInfoLink->frame().bottom(), m_applicationImageView->frame().bottom()) + 8;
    const qreal noteWidth = width - 70;
    m_diagnosticsNoteTitle->setFrame(QRectF(35, noteTop, noteWidth, fittedHeight(m_diagnosticsNoteTitle, noteWidth)));
    m_diagnosticsNoteMessage->setFrame(QRectF(35, m_diagnosticsNoteTitle->frame().bottom() + 8, noteWidth,
        fittedHeight(m_diagnosticsNoteMessage, noteWidth)));

    const QSizeF logo = m_logoImageView->frame().size();
    QRectF logoFrame(QPointF(bounds.right() - logo.width() - 30, m_diagnosticsNoteMessage->frame().bottom()), logo);
    // A short text leaves room, so the logo drops to 30 above the bottom edge: in a view 1024
    // high, a logo 50 high ending at 650 moves its top to 944. With 30 or less to spare it stays
    // under the note. moveTop keeps the size.
    if (bounds.height() - logoFrame.bottom() > 30)
        logoFrame.moveTop(bounds.height() - 30 - logo.height());
    m_logoImageView->setFrame(logoFrame);
    // At least the view's height, and more when the text pushes the logo past the bottom edge.
    m_scrollView->setContentSize(QSizeF(width, std::max(logoFrame.bottom(), bounds.height())));
}
