/*
 * Creates the views that tablet welcome pages share, styles them and places them by arithmetic on
 * the current bounds. viewDidLoad makes the bar, the holder and two labels, then calls the virtual
 * setup, so an overriding page finds its views ready. layoutViews places the bar and holder before
 * the labels, which are measured inside the holder, and then lets the page recompute its animation
 * points. The free layoutView functions do the label placement.
 */
#include "KRiPadWelcomeBaseViewController.h"

#include "KRNavigationBar.h"
#include "KRNavigationItem.h"
#include "MPUIManager.h"

#include "platform/Bundle.h"
#include "platform/ui/Label.h"

using platform::ui::Label;
using platform::ui::View;

namespace {
constexpr double kWelcomeBarHeight = 47;
constexpr double kWelcomeTitleMessageGap = 15;
} // namespace

KRiPadWelcomeBaseViewController::KRiPadWelcomeBaseViewController()
{
    // Set before the view loads, because setup copies title() into the bar's item.
    setTitle(platform::localizedString(QStringLiteral("cWelcome")));
}

KRiPadWelcomeBaseViewController::~KRiPadWelcomeBaseViewController() = default;

std::shared_ptr<KRNavigationItem> KRiPadWelcomeBaseViewController::welcomeScreenNavigationItem()
{
    // setup asks for the item twice and needs the same object both times, or the bar would show an
    // item without the title.
    if (!m_welcomeScreenNavigationItem)
        m_welcomeScreenNavigationItem = std::make_shared<KRNavigationItem>();
    return m_welcomeScreenNavigationItem;
}

void KRiPadWelcomeBaseViewController::viewDidLoad()
{
    KRWelcomeBaseViewController::viewDidLoad();
    // Left, top, right and bottom margins: on a holder 768 wide the labels get 768 - 20 - 20 =
    // 728.
    m_contentInsets = QMarginsF(20, 19, 20, 0);
    m_welcomeNavigationBar = new KRNavigationBar;
    view()->addSubview(m_welcomeNavigationBar);
    m_holderView = new View;
    view()->addSubview(m_holderView);
    m_titleLabel = new Label;
    m_holderView->addSubview(m_titleLabel);
    m_messageLabel = new Label;
    m_holderView->addSubview(m_messageLabel);
    // Comes last because setup uses the bar, the holder and both labels without checking them.
    setup();
}

void KRiPadWelcomeBaseViewController::setup()
{
    const auto builder = UIBuilderOrPlain(this);
    view()->setBackgroundColor(Qt::transparent);
    m_holderView->setBackgroundColor(Qt::white);
    const QColor text = QColor::fromRgbF(0.2f, 0.2f, 0.2f);
    for (Label *label : { m_titleLabel.data(), m_messageLabel.data() }) {
        label->setNumberOfLines(0);
        label->setBackgroundColor(Qt::transparent);
        label->setTextAlignment(platform::ui::TextAlignment::Center);
        label->setTextColor(text);
        label->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleBottomMargin);
    }
    m_titleLabel->setFont(builder->boldDefaultFontOfSize(24));
    m_messageLabel->setFont(builder->defaultFontOfSize(18));
    welcomeScreenNavigationItem()->setTitle(title());
    m_welcomeNavigationBar->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleBottomMargin);
    m_welcomeNavigationBar->setBackgroundColor(Qt::transparent);
    m_welcomeNavigationBar->setTitleTextColor(QColor(59, 147, 213));
    m_welcomeNavigationBar->setTitleFont(builder->boldDefaultFontOfSize(40));
    m_welcomeNavigationBar->setItems({ welcomeScreenNavigationItem() });
}

void KRiPadWelcomeBaseViewController::layoutViews()
{
    KRWelcomeBaseViewController::layoutViews();
    // A layout can arrive before viewDidLoad has made the holder; there is nothing to place then.
    if (!m_holderView)
        return;
    const QRectF bounds = view()->bounds();
    m_welcomeNavigationBar->setFrame(QRectF(0, 0, bounds.width(), kWelcomeBarHeight));
    m_holderView->setFrame(bounds.adjusted(0, kWelcomeBarHeight, 0, 0));
    const QRectF content = m_holderView->bounds().marginsRemoved(m_contentInsets);
    KRiPadWelcomeViewController::layoutView(m_titleLabel, content, true, KRiPadWelcomeViewController::SideCentre);
    // The message starts below the title's measured height. A title 29 high moves the message's
    // top down by 29 + 15 = 44, while the bottom of the content rectangle stays put.
    const double titleSpace = m_titleLabel->frame().height() + kWelcomeTitleMessageGap;
    KRiPadWelcomeViewController::layoutView(
        m_messageLabel, content.adjusted(0, titleSpace, 0, 0), true, KRiPadWelcomeViewController::SideCentre);
    updateAnimatableViews();
}

View *KRiPadWelcomeBaseViewController::animableViewsHolder()
{
    return m_holderView;
}

void KRiPadWelcomeBaseViewController::updateWithContentOffset(const QPointF &offset)
{
    KRWelcomeBaseViewController::updateWithContentOffset(offset);
    m_currentOffset = offset;
}

namespace KRiPadWelcomeViewController {

void layoutView(View *view, const QRectF &contentRect, int side)
{
    if (!view)
        return;
    QRectF frame = view->frame();
    frame.moveTop(contentRect.top());
    // Narrowing comes before the side is applied, as centring and right alignment need the final
    // width.
    frame.setWidth(std::min(frame.width(), contentRect.width()));
    switch (side) {
    case SideCentre:
        // For a rectangle from 20 to 748 and a view 301 wide, 384 - 150.5 gives 233.5, which
        // rounds to 234 and puts the view on a whole point.
        frame.moveLeft(platform::ui::roundHalfAway(contentRect.center().x() - frame.width() / 2));
        break;
    case SideRight:
        frame.moveLeft(contentRect.right() - frame.width());
        break;
    case SideLeft:
        frame.moveLeft(contentRect.left());
        break;
    default:
        frame.moveLeft(contentRect.left());
        frame.setWidth(contentRect.width());
        break;
    }
    view->setFrame(frame);
}

void layoutView(View *view, const QRectF &contentRect, bool sizeToFit, int side)
{
    if (!view)
        return;
    if (sizeToFit) {
        // The rectangle gives the view a width to measure against. The fitted width can be smaller
        // than the rectangle's, so the side still matters afterwards.
        view->setFrame(contentRect);
        view->sizeToFit();
    }
    layoutView(view, contentRect, side);
}

} // namespace KRiPadWelcomeViewController
