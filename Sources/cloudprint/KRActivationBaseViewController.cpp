/*
 * Builds the common frame of a sign-in step: loading creates a navigation bar and a scroll view, a
 * second pass adjusts and styles them, and the keyboard handlers shorten and restore the scroll
 * view. The bar item exists from construction on, so title and buttons can be set before the view
 * loads. Content is laid out by fitting labels one after another, each pushing down what lies
 * below it.
 */
#include "KRActivationBaseViewController.h"

#include "MPOAuth1Center.h"

#include "Sources/ui/KRBarButtonItem.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/ViewControllerUIAdditions.h"
#include "foundation/GBSystemVersion.h"
#include "foundation/MPBackgroundTaskManager.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"

#include <limits>

using namespace platform::ui;

KRActivationBaseViewController::KRActivationBaseViewController()
    : m_barItem(std::make_unique<NavigationItem>())
{
    if (MPBackgroundTaskManager *manager = MPBackgroundTaskManager::sharedManager())
        manager->addBackgroundTask(this);
}

KRActivationBaseViewController::~KRActivationBaseViewController()
{
    // The manager is given a bare pointer to this step, so it has to be withdrawn before the
    // object goes away.
    if (MPBackgroundTaskManager *manager = MPBackgroundTaskManager::sharedManager())
        manager->removeBackgroundTask(this);
    // This class does not add itself to the center; the removal covers derived steps that did.
    center().removeDelegate(this);
    // The bar must not outlive the item it shows.
    if (m_navigationBar)
        m_navigationBar->setItems({});
}

MPOAuthCenter &KRActivationBaseViewController::center()
{
    return MPOAuthCenter::defaultCenter();
}

void KRActivationBaseViewController::setBarItemEnabled(BarButtonItem *item, bool enabled)
{
    // A null item fails the cast and the second test, so it is ignored.
    if (auto *styled = qobject_cast<KRBarButtonItem *>(item))
        styled->setEnabled(enabled);
    else if (item)
        item->setEnabled(enabled);
}

std::pair<std::shared_ptr<BarButtonItem>, std::shared_ptr<BarButtonItem>>
KRActivationBaseViewController::installCancelAndActivateButtons(
    std::function<void()> cancel, std::function<void()> activate)
{
    // The items are shared and can outlive the step. The guarded pointer turns null when the step
    // is destroyed, and a late tap then does nothing.
    QPointer<KRActivationBaseViewController> guard(this);
    auto left = std::make_shared<BarButtonItem>(platform::localizedString(QStringLiteral("cCancel")),
        BarButtonItem::Style::Bordered, [guard, cancel = std::move(cancel)](BarButtonItem *) {
            if (guard)
                cancel();
        });
    auto right = std::make_shared<BarButtonItem>(platform::localizedString(QStringLiteral("cActivate")),
        BarButtonItem::Style::Done, [guard, activate = std::move(activate)](BarButtonItem *) {
            if (guard)
                activate();
        });
    if (auto *builder = qobject_cast<KRUIBuilder *>(ViewControllerUIAdditions::UIBuilder(this).get())) {
        // The builder may hand back a different item, so the bar and the caller both get its
        // result, not the one created above.
        left = builder->setupNavigationBarButtonItem(left, 3, MPUIBuilder::PositionLeft);
        right = builder->setupNavigationBarButtonItem(right, 1, MPUIBuilder::PositionRight);
    }
    barItem()->setLeftBarButtonItem(left);
    barItem()->setRightBarButtonItem(right);
    return { left, right };
}

void KRActivationBaseViewController::tellBackgroundTaskFinished()
{
    if (m_backgroundTaskDelegate)
        m_backgroundTaskDelegate->backgroundTaskDidFinish(this);
}

void KRActivationBaseViewController::setTitle(const QString &title)
{
    KRViewController::setTitle(title);
    m_barItem->setTitle(title);
}

void KRActivationBaseViewController::loadView()
{
    KRViewController::loadView();
    View *root = view();
    const QRectF bounds = root->bounds();
    root->setBackgroundColor(Qt::white);
    m_navigationBar = new NavigationBar(QRectF(0, 0, bounds.width(), NavigationBar::defaultHeight()));
    m_navigationBar->setAutoresizingMask(FlexibleWidth | FlexibleBottomMargin);
    m_navigationBar->setItems({ m_barItem.get() });
    // The height is clamped at zero for a root view shorter than the bar.
    m_scrollView = new ScrollView(QRectF(0, m_navigationBar->frame().bottom(), bounds.width(),
        qMax<qreal>(0, bounds.height() - m_navigationBar->frame().bottom())));
    m_scrollView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    root->addSubview(m_scrollView);
    root->addSubview(m_navigationBar);
}

void KRActivationBaseViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    m_scrollView->setAlwaysBounceVertical(true);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    const bool phone = platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Phone;
    if (phone && GBSystemVersion::version() >= 70000) {
        // Room for the status bar above the bar's content.
        QRectF bar = m_navigationBar->frame();
        bar.setHeight(64);
        m_navigationBar->setFrame(bar);
        QRectF scroll = m_scrollView->frame();
        // Moving the top edge keeps the bottom in place, so the height shrinks by 20. With a bar
        // 44 high in a view of 480, the scroll view goes from top 44 and height 436 to top 64 and
        // height 416, level with the taller bar.
        scroll.setTop(scroll.top() + 20);
        m_scrollView->setFrame(scroll);
    }
    if (const auto builder = ViewControllerUIAdditions::UIBuilder(this)) {
        builder->setupNavigationBar(m_navigationBar);
        builder->setupHolderView(m_scrollView);
    }
}

void KRActivationBaseViewController::setupLabel(Label *label)
{
    if (!label)
        return;
    const QRectF old = label->frame();
    // The width stays fixed while the height is unbounded, so the text wraps to its full height. A
    // label 20 high that needs 50 moves the views below by 30; one that needs less pulls them up.
    const QSizeF fitted = label->sizeThatFits(QSizeF(old.width(), std::numeric_limits<float>::max()));
    label->setFrame(QRectF(old.topLeft(), QSizeF(old.width(), fitted.height())));
    setupView(label, fitted.height() - old.height());
}

void KRActivationBaseViewController::setupView(View *view, qreal offset)
{
    if (!view)
        return;
    const qreal top = view->frame().top();
    if (View *parent = view->superview()) {
        for (View *sibling : parent->subviews()) {
            // Only siblings that start strictly lower move, so views on the same row stay aligned.
            // With tops 40, 40 and 90 and an offset of 30, fitting a view at 40 moves just the
            // last one, to 120.
            if (sibling == view || sibling->frame().top() <= top)
                continue;
            sibling->setFrame(sibling->frame().translated(0, offset));
        }
    }
    if (m_scrollView)
        m_scrollView->setContentSize(QSizeF(m_scrollView->frame().width(), view->frame().bottom()));
}

void KRActivationBaseViewController::keyboardDidShow(const QVariantMap &userInfo)
{
    const QRectF keyboard = userInfo.value(KeyboardFrameEndUserInfoKey).toRectF();
    if (m_scrollView) {
        const QRectF inScroll = m_scrollView->convertRectFromView(keyboard, nullptr);
        // Converted coordinates include the scrolled distance, so it is subtracted to get the
        // visible height above the keyboard: a keyboard top at 400 with an offset of 100 leaves
        // 300.
        const qreal height = inScroll.top() - m_scrollView->contentOffset().y();
        if (height > 0) {
            QRectF frame = m_scrollView->frame();
            frame.setHeight(height);
            m_scrollView->setFrame(frame);
        }
    }
    // Set even when the frame was left alone; hiding recomputes the height without relying on a
    // saved one.
    m_didHandleKeyboardNotification = true;
}

void KRActivationBaseViewController::keyboardWillHide(const QVariantMap &)
{
    if (!m_didHandleKeyboardNotification)
        return;
    if (m_scrollView && m_scrollView->superview()) {
        // Taken from the superview's present size, so a resize while the keyboard was up is
        // respected: 480 high with the top at 64 gives 416.
        const qreal height = m_scrollView->superview()->frame().height() - m_scrollView->frame().top();
        if (height > 0) {
            QRectF frame = m_scrollView->frame();
            frame.setHeight(height);
            m_scrollView->setFrame(frame);
        }
    }
    m_didHandleKeyboardNotification = false;
}
