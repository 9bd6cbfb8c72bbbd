/*
 * Shows a text in a scrolling page made of one wrapping label inside a scroll view, and measures
 * that text so the scrollable area fits it. viewDidLoad builds both views and runs the first
 * layout, and layoutViews derives the sizes again from the scroll view's current width.
 * viewWillAppear decides from the navigation stack whether the screen needs its own way out, and
 * closeNavigation then asks the presenter to take the whole stack down.
 */
#include "KRLegalPrivacyViewController.h"

#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"

using namespace platform::ui;

namespace {
constexpr qreal kLegalTextInset = 15;
} // namespace

std::shared_ptr<ViewController> KRLegalPrivacyViewController::legalPrivacyViewController()
{
    return std::make_shared<KRNavigationController>(std::make_shared<KRLegalPrivacyViewController>());
}

KRLegalPrivacyViewController::KRLegalPrivacyViewController()
{
    setTitle(platform::localizedString(QStringLiteral("cLegalAndPrivacy")));
}

KRLegalPrivacyViewController::~KRLegalPrivacyViewController() = default;

void KRLegalPrivacyViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    m_textView = new ScrollView(view()->bounds());
    m_textView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_textView->setAlwaysBounceVertical(true);
    m_textView->setBackgroundColor(Qt::white);
    m_textLabel = new Label();
    m_textLabel->setNumberOfLines(0);
    m_textLabel->setLineBreakMode(LineBreakMode::WordWrap);
    m_textLabel->setText(platform::localizedString(QStringLiteral("cLegalAndPrivacy")));
    UIBuilderOrPlain(this)->setupDescriptionLabel(m_textLabel);
    m_textView->addSubview(m_textLabel);
    view()->addSubview(m_textView);
    // Comes last because layoutViews returns early unless both views exist, and it measures the
    // text set above.
    layoutViews();
}

void KRLegalPrivacyViewController::viewWillAppear(bool animated)
{
    KRViewController::viewWillAppear(animated);
    NavigationController *navigation = navigationController();
    // With more than one controller on the stack there is a screen to go back to. The test for an
    // existing right item keeps a repeated appearance from building a second button.
    if (!navigation || navigation->viewControllers().size() != 1 || navigationItem()->rightBarButtonItem())
        return;
    // The button's action can outlive this screen, so it captures a QPointer, which turns null on
    // destruction, rather than a raw this.
    QPointer<KRLegalPrivacyViewController> guard(this);
    auto close = std::make_shared<BarButtonItem>(platform::localizedString(QStringLiteral("cClose")),
        BarButtonItem::Style::Bordered, [guard](BarButtonItem *) {
            if (guard)
                guard->closeNavigation();
        });
    navigationItem()->setRightBarButtonItem(
        UIBuilderOrPlain(this)->setupNavigationBarButtonItem(close, MPUIBuilder::PositionRight));
}

void KRLegalPrivacyViewController::layoutViews()
{
    if (!m_textView || !m_textLabel)
        return;
    // Clamped at zero for a view narrower than the two insets together. At a width of 320 the
    // label gets 320 - 30 = 290; if the text then needs a height of 400, the content size becomes
    // 320 by 430.
    const qreal width = std::max<qreal>(0, m_textView->bounds().width() - 2 * kLegalTextInset);
    const QSizeF fitted = m_textLabel->sizeThatFits(QSizeF(width, 0));
    m_textLabel->setFrame(QRectF(kLegalTextInset, kLegalTextInset, width, fitted.height()));
    m_textView->setContentSize(QSizeF(m_textView->bounds().width(), fitted.height() + 2 * kLegalTextInset));
}

void KRLegalPrivacyViewController::closeNavigation()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    // A navigation controller that nobody presented has no presenter, and the call then does
    // nothing.
    if (ViewController *presenter = navigation->presentingViewController())
        presenter->dismissViewControllerAnimated(true);
}
