/*
 * Creates welcome pages by class name and gives them their common behaviour. A page supplies its
 * labels and records; this base styles the labels on load, asks for the records when the page is
 * about to appear, and then feeds each record the horizontal offset. Requests to lock, unlock or
 * leave the flow go to the delegate, and nothing happens when none is set.
 */
#include "KRWelcomeBaseViewController.h"

#include "KRGeneralWelcomeViewController.h"
#include "KRMSRWelcomeViewController.h"
#include "KRWelcomeScreenController.h"
#include "KRiPadGeneralWelcomeViewController.h"
#include "KRiPadMSRWelcomeViewController.h"
#include "MPUIManager.h"

#include "foundation/KRGATracker.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QtCore/QHash>

using platform::ui::Label;
using platform::ui::View;

namespace {

using WelcomePageFactory = std::function<std::shared_ptr<KRWelcomeBaseViewController>()>;

// Pairs a name with a function that makes a page of type T, so a page is built only when it is
// asked for.
template <typename T> std::pair<QString, WelcomePageFactory> welcomePageClass(const char *name)
{
    return { QString::fromLatin1(name), [] { return std::make_shared<T>(); } };
}

const QHash<QString, WelcomePageFactory> &welcomePageClasses()
{
    static const QHash<QString, WelcomePageFactory> classes {
        welcomePageClass<KRGeneralWelcomeViewController>("KRGeneralWelcomeViewController"),
        welcomePageClass<KRMSRWelcomeViewController>("KRMSRWelcomeViewController"),
        welcomePageClass<KRiPadGeneralWelcomeViewController>("KRiPadGeneralWelcomeViewController"),
        welcomePageClass<KRiPadMSRWelcomeViewController>("KRiPadMSRWelcomeViewController"),
    };
    return classes;
}

} // namespace

std::shared_ptr<KRWelcomeBaseViewController> KRWelcomeBaseViewController::pageWithClassName(const QString &className)
{
    // An unknown name yields an empty function, which tests false and becomes a null page.
    const auto factory = welcomePageClasses().value(className);
    return factory ? factory() : nullptr;
}

bool KRWelcomeBaseViewController::hasPageClass(const QString &className)
{
    return welcomePageClasses().contains(className);
}

KRWelcomeBaseViewController::KRWelcomeBaseViewController() = default;
KRWelcomeBaseViewController::~KRWelcomeBaseViewController() = default;

// A subclass has to set its title and message labels before calling this, since a label that is
// still null here is left unstyled.
void KRWelcomeBaseViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    view()->setBackgroundColor(Qt::transparent);
    const auto builder = UIBuilderOrPlain(this);
    const QColor text = QColor::fromRgbF(0.2f, 0.2f, 0.2f);
    if (m_welcomeScreenTitle) {
        m_welcomeScreenTitle->setTextColor(text);
        m_welcomeScreenTitle->setFont(builder->boldDefaultFontOfSize(16));
    }
    if (m_welcomeScreenMessage) {
        m_welcomeScreenMessage->setTextColor(text);
        m_welcomeScreenMessage->setFont(builder->defaultFontOfSize(16));
    }
}

void KRWelcomeBaseViewController::viewWillAppear(bool animated)
{
    KRViewController::viewWillAppear(animated);
    // Records are made once and kept when the page appears again. A page that adds none has
    // setupAnimatableViews() called on each appearance.
    if (m_animableViews.empty())
        setupAnimatableViews();
}

void KRWelcomeBaseViewController::viewDidAppear(bool animated)
{
    KRViewController::viewDidAppear(animated);
    const QString screen = GANScreenName();
    if (!screen.isEmpty())
        KRGATracker::trackScreen(screen);
}

// Half the size is rounded before it is subtracted, which keeps the edges whole for a whole anchor
// point. A 101 x 50 picture anchored at (200, 100) gets left 200 - 51 = 149 and top 100 - 25 = 75.
void KRWelcomeBaseViewController::addAnimableView(const Record &record, const QSizeF &size, const QPointF &anchorPoint)
{
    View *picture = record->view();
    if (picture) {
        const double left = anchorPoint.x() - platform::ui::roundHalfAway(size.width() / 2);
        const double top = anchorPoint.y() - platform::ui::roundHalfAway(size.height() / 2);
        picture->setFrame(QRectF(left, top, size.width(), size.height()));
        if (!picture->superview())
            animableViewsHolder()->addSubview(picture);
    }
    // A record without a view is kept too and still receives offsets.
    m_animableViews.push_back(record);
}

void KRWelcomeBaseViewController::setupLabel(Label *label)
{
    if (!label)
        return;
    label->setBackgroundColor(Qt::transparent);
    // sizeToFit() may change the width as well, so the old position and width are put back and
    // only the new height is used. A label going from 20 to 60 high moves the views below by 40;
    // one that shrinks moves them up.
    const QRectF before = label->frame();
    label->sizeToFit();
    const double height = label->frame().height();
    label->setFrame(QRectF(before.left(), before.top(), before.width(), height));
    setupView(label, height - before.height());
}

void KRWelcomeBaseViewController::setupView(View *view, double offset)
{
    if (!view || !view->superview())
        return;
    // Siblings are compared with the view's top, not its bottom, and setupLabel() leaves that top
    // unchanged. With a top of 100 and an offset of 40, a sibling at 150 moves to 190, while one
    // at 100 stays put.
    const double top = view->frame().top();
    for (View *sibling : view->superview()->subviews()) {
        if (sibling != view && sibling->frame().top() > top)
            sibling->setFrame(sibling->frame().translated(0, offset));
    }
}

void KRWelcomeBaseViewController::updateWithContentOffset(const QPointF &offset)
{
    for (const Record &record : m_animableViews)
        record->updateWithOffset(offset.x());
}

void KRWelcomeBaseViewController::notifyDelegateRequiresToLockScreen()
{
    if (m_delegate)
        m_delegate->welcomeViewControllerRequiresToLockScreen(this);
}

void KRWelcomeBaseViewController::notifyDelegateRequiresToUnLockScreen()
{
    if (m_delegate)
        m_delegate->welcomeViewControllerRequiresToUnLockScreen(this);
}

void KRWelcomeBaseViewController::notifyDelegateRequiresToDismissScreen()
{
    if (m_delegate)
        m_delegate->welcomeViewControllerRequiresWelcomeScreenDismissal(this);
}

void KRWelcomeBaseViewController::skip()
{
    notifyDelegateRequiresToDismissScreen();
}

QString KRWelcomeBaseViewController::screenNameForPage(const QString &page)
{
    return (KRWelcomeScreenController::skipWelcomeScreen() ? QStringLiteral("/settings/view-intro-again/")
                                                           : QStringLiteral("/welcome/"))
        + page;
}

// The travel is set before the record is added, and the start point is also the anchor, so the
// picture's centre begins exactly there.
void KRWelcomeBaseViewController::addRecord(const Record &record, const QPointF &startPoint, const QPointF &endPoint,
    double startOffset, double endOffset, double startAlpha, const QSizeF &size)
{
    record->setStartPoint(startPoint);
    record->setEndPoint(endPoint);
    record->setStartOffset(startOffset);
    record->setEndOffset(endOffset);
    record->setStartAlpha(startAlpha);
    addAnimableView(record, size, startPoint);
}

KRWelcomeBaseViewController::Record KRWelcomeBaseViewController::imageRecord(const QString &imageName)
{
    auto *picture = new platform::ui::ImageView;
    picture->setImage(platform::NamedImageCache::imageNamed(imageName));
    // Sizing follows setImage() because the size is taken from the image. The view has no
    // superview yet; addAnimableView() gives it one.
    picture->sizeToFit();
    picture->setObjectName(imageName);
    return std::make_shared<KRWelcomeSubViewHolder>(picture);
}
