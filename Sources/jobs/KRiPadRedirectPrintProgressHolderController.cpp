/*
 * Announces a pending redirect on the tablet, counts down to it and tells the delegate how it
 * ended. viewDidLoad creates the views; viewWillAppear then starts the countdown from the full
 * interval, so the views have to exist by that time. The countdown calls back into showCount,
 * which rewrites the button title, and into countdownEnded, which asks the delegate to redirect. A
 * tap on the button stops the countdown and asks the delegate to close instead. layoutViews
 * positions the title and the button from the current bounds, on appearance, after a layout pass
 * and once the title is hidden.
 */
#include "KRiPadRedirectPrintProgressHolderController.h"

#include "KRUIBuilder.h"
#include "MPUIManager.h"

#include "platform/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {

constexpr qreal kRedirectButtonMinimumWidth = 170;
constexpr qreal kRedirectButtonMinimumHeight = 40;

} // namespace

KRiPadRedirectPrintProgressHolderController::KRiPadRedirectPrintProgressHolderController()
    : m_countdown([this](int count) { showCount(count); }, [this] { countdownEnded(); })
{ }

KRiPadRedirectPrintProgressHolderController::~KRiPadRedirectPrintProgressHolderController() = default;

void KRiPadRedirectPrintProgressHolderController::viewDidLoad()
{
    KRPrintProgressHolderController::viewDidLoad();
    const auto builder = UIBuilderOrPlain(this);

    m_titleLabel = new Label();
    m_titleLabel->setFont(builder->boldDefaultFontOfSize(14));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setAutoresizingMask(FlexibleWidth);
    // The interval is read here once, at load. setRedirectTimeInterval has to be called before
    // that for this text and the countdown to name the same number.
    m_titleLabel->setText(platform::localizedString(QStringLiteral("cRedirectCrossPromo")).arg(m_redirectTimeInterval));

    m_toLabel = new Label();
    m_toLabel->setFont(builder->defaultFontOfSize(12));
    m_toLabel->setTextAlignment(TextAlignment::Center);
    m_toLabel->setBackgroundColor(Qt::transparent);
    m_toLabel->setAutoresizingMask(FlexibleWidth);
    m_toLabel->setText(platform::localizedString(QStringLiteral("cToLowerCase")));
    m_toLabel->setHidden(true);

    m_returnToPreviewButton = new Button();
    // Only KRUIBuilder takes a style number; a plain builder gives the button its single default
    // look.
    if (auto *styled = dynamic_cast<KRUIBuilder *>(builder.get()))
        styled->setupButton(m_returnToPreviewButton, 1);
    else
        builder->setupButton(m_returnToPreviewButton);
    m_returnToPreviewButton->addTarget([this](Control *) { returnToPreview(); }, Control::TouchUpInside);
    m_returnToPreviewButton->setFrame(QRectF(0, 0, 40, kRedirectButtonMinimumHeight));

    view()->addSubview(m_titleLabel);
    view()->addSubview(m_toLabel);
    view()->addSubview(m_returnToPreviewButton);
}

void KRiPadRedirectPrintProgressHolderController::viewWillAppear(bool animated)
{
    KRPrintProgressHolderController::viewWillAppear(animated);
    // Shown again: the countdown starts over from the full length.
    m_titleLabel->setHidden(false);
    // The title must be set before layoutViews below, because the button is sized to its text.
    showCount(m_redirectTimeInterval);
    m_countdown.start(m_redirectTimeInterval);
    layoutViews();
}

void KRiPadRedirectPrintProgressHolderController::viewDidLayoutSubviews()
{
    KRPrintProgressHolderController::viewDidLayoutSubviews();
    layoutViews();
}

void KRiPadRedirectPrintProgressHolderController::showCount(int count)
{
    m_returnToPreviewButton->setTitle(platform::localizedString(QStringLiteral("cCancelAndComeBack")).arg(count));
}

void KRiPadRedirectPrintProgressHolderController::countdownEnded()
{
    m_returnToPreviewButton->setTitle(platform::localizedString(QStringLiteral("cDone")));
    // Hiding the title before layoutViews makes it take the branch that centres the button alone.
    m_titleLabel->setHidden(true);
    layoutViews();
    if (KRPrintProgressHolderControllerDelegate *d = delegate())
        d->printProgressHolderControllerWantToRedirect(this);
}

void KRiPadRedirectPrintProgressHolderController::returnToPreview()
{
    // Stopped first, so that countdownEnded does not ask for a redirect after the close was
    // requested.
    m_countdown.stop();
    if (KRPrintProgressHolderControllerDelegate *d = delegate())
        d->printProgressHolderControllerWantToClose(this);
}

void KRiPadRedirectPrintProgressHolderController::layoutViews()
{
    // The button is null until viewDidLoad has made it, and a layout call may come earlier.
    if (!m_returnToPreviewButton)
        return;
    const QRectF bounds = view()->bounds();
    const bool landscape = bounds.width() > bounds.height();
    const qreal margin = landscape ? 36 : 20;

    m_returnToPreviewButton->sizeToFit();
    QRectF button = m_returnToPreviewButton->frame();
    // The fitted size is only raised to the minimum: 120 by 30 becomes 170 by 40, while a width of
    // 200 stays.
    button.setWidth(std::max(button.width(), kRedirectButtonMinimumWidth));
    button.setHeight(std::max(button.height(), kRedirectButtonMinimumHeight));
    button.moveLeft(bounds.right() - margin - button.width());
    const qreal middle = bounds.center().y();
    if (m_titleLabel->isHidden()) {
        button.moveTop(middle - button.height() / 2);
        m_returnToPreviewButton->setFrame(button);
        return;
    }
    // Title and button keep 4 points each from the middle. In a panel 300 high the title ends at
    // 146 and the button starts at 154.
    button.moveTop(middle + 4);
    m_returnToPreviewButton->setFrame(button);
    if (landscape) {
        m_titleLabel->setNumberOfLines(1);
        m_titleLabel->sizeToFit();
        QRectF title = m_titleLabel->frame();
        title.moveLeft(bounds.right() - margin - title.width());
        title.moveBottom(middle - 4);
        m_titleLabel->setFrame(title);
    } else {
        // Upright, the title wraps to the button's width and grows upwards. With the middle at 200
        // and a fitted height of 34 it spans 162 to 196.
        m_titleLabel->setNumberOfLines(0);
        m_titleLabel->setTextAlignment(TextAlignment::Left);
        const QSizeF fits = m_titleLabel->sizeThatFits(QSizeF(button.width(), bounds.height()));
        m_titleLabel->setFrame(QRectF(button.left(), middle - 4 - fits.height(), button.width(), fits.height()));
    }
}
