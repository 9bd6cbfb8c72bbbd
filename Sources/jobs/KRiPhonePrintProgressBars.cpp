/*
 * Builds the phone's bottom panels for a running request, for its successful end and for the
 * countdown before another application opens. Each creates its views in viewDidLoad from the width
 * its view has at that moment and leaves later width changes to the autoresizing masks. Taps and
 * the end of the countdown are passed on as delegate calls, and the delegate decides what follows.
 * The running and finished bars accept a status before their views exist: the base class keeps it,
 * and viewDidLoad copies it into the label.
 */
#include "KRiPhonePrintProgressBars.h"

#include "KRProgressBar.h"
#include "KRUIBuilder.h"
#include "MPUIManager.h"

#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/Scheduler.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {

// The system font size of labels.
constexpr qreal kPhoneBarSystemFontSize = 17;
const QColor kProgressBarTextColor = QColor::fromRgbF(0.2f, 0.2f, 0.2f);
const QColor kFinishedBarTextColor = QColor::fromRgbF(86 / 255.0f, 86 / 255.0f, 86 / 255.0f);

// A full-width bar button at the bottom of the panel, styled by the builder.
Button *phoneBarButton(const QObject *owner, const QString &title, int style, qreal x, qreal width)
{
    // The top of 75 is also the height that the finished and redirect bars divide among their mark
    // and texts, so the numbers have to change together.
    auto *button = new Button(Button::Type::Custom, QRectF(x, 75, width, 41));
    const auto builder = UIBuilderOrPlain(owner);
    // The style number reaches the button only through KRUIBuilder; a plain builder ignores it.
    if (auto *styled = dynamic_cast<KRUIBuilder *>(builder.get()))
        styled->setupButton(button, style);
    else
        builder->setupButton(button);
    button->setTitle(title);
    button->setAutoresizingMask(FlexibleWidth);
    return button;
}

QFont phoneBarFont(const QObject *owner, qreal size)
{
    return UIBuilderOrPlain(owner)->defaultFontOfSize(size);
}

} // namespace

// Progress bar

KRiPhonePrintProgressBarController::KRiPhonePrintProgressBarController() = default;

KRiPhonePrintProgressBarController::~KRiPhonePrintProgressBarController() = default;

void KRiPhonePrintProgressBarController::viewDidLoad()
{
    KRPrintProgressHolderController::viewDidLoad();
    View *panel = view();
    panel->setBackgroundColor(Qt::transparent);
    // The frames below derive from this width. At 320 the label is 288 wide and the progress view
    // 228, and the masks stretch both if the panel is resized afterwards.
    const qreal width = panel->bounds().width();

    m_statusLabel = new Label(QRectF(16, 2, width - 32, 42));
    m_statusLabel->setTextAlignment(TextAlignment::Center);
    m_statusLabel->setNumberOfLines(2);
    m_statusLabel->setLineBreakMode(LineBreakMode::TruncateTail);
    m_statusLabel->setBackgroundColor(Qt::transparent);
    m_statusLabel->setFont(phoneBarFont(this, kPhoneBarSystemFontSize));
    m_statusLabel->setAdjustsFontSizeToFitWidth(true);
    m_statusLabel->setMinimumScaleFactor(0.5);
    m_statusLabel->setTextColor(kProgressBarTextColor);
    m_statusLabel->setAutoresizingMask(FlexibleWidth);
    // A status that arrived before the view was loaded is shown now; a null one means none has
    // come yet.
    if (!status().isNull())
        m_statusLabel->setText(status());
    panel->addSubview(m_statusLabel);

    m_progressView = new KRProgressBar(QRectF(46, 42, width - 92, 10));
    m_progressView->setAutoresizingMask(FlexibleWidth);
    // Picks up progress reported before the view was loaded.
    m_progressView->setProgress(float(progress()));
    panel->addSubview(m_progressView);

    m_stopButton = new Button();
    m_stopButton->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("Stop-printing")));
    m_stopButton->sizeToFit();
    QRectF stop = m_stopButton->frame();
    // Placed 11 points right of the progress view and centred on it. In a panel 320 wide the
    // progress view ends at 274, so the button starts at 285; its flexible left margin then keeps
    // it at the same distance from the right edge.
    stop.moveLeft(m_progressView->frame().right() + 11);
    stop.moveTop(m_progressView->frame().center().y() - stop.height() / 2);
    m_stopButton->setFrame(stop);
    m_stopButton->setAutoresizingMask(FlexibleLeftMargin);
    // The local rectangle named stop hides the method of that name, so the call needs the explicit
    // this.
    m_stopButton->addTarget([this](Control *) { this->stop(); }, Control::TouchUpInside);
    panel->addSubview(m_stopButton);

    m_printInBackgroundButton
        = phoneBarButton(this, platform::localizedString(QStringLiteral("cPrintingInBackground")), 3, 16, width - 32);
    m_printInBackgroundButton->addTarget([this](Control *) { printInBackground(); }, Control::TouchUpInside);
    panel->addSubview(m_printInBackgroundButton);
    // The enabling flags may have been set before the buttons existed, so they are applied once
    // here.
    applyButtonStates();
}

void KRiPhonePrintProgressBarController::updateWithStatus(const QString &status)
{
    // Returning before the base call keeps the stored status as well as the label's text.
    if (status.isNull())
        return;
    KRPrintProgressHolderController::updateWithStatus(status);
    if (m_statusLabel)
        m_statusLabel->setText(status);
}

void KRiPhonePrintProgressBarController::updateWithStatus(const QString &status, double progress)
{
    // A null text is replaced by the stored one, so the base class can record the progress without
    // losing the status. The single-argument overload then ignores the null and leaves the label
    // alone. After "Page 2", a call with a null text and 0.4 keeps "Page 2" and moves the bar to
    // 0.4.
    KRPrintProgressHolderController::updateWithStatus(status.isNull() ? this->status() : status, progress);
    updateWithStatus(status);
    if (m_progressView)
        m_progressView->setProgress(float(progress));
}

void KRiPhonePrintProgressBarController::setEnableBackgroundPrint(bool enabled)
{
    KRPrintProgressHolderController::setEnableBackgroundPrint(enabled);
    applyButtonStates();
}

void KRiPhonePrintProgressBarController::setButtonsAreEnabled(bool enabled)
{
    KRPrintProgressHolderController::setButtonsAreEnabled(enabled);
    applyButtonStates();
}

// Called from both setters and at the end of viewDidLoad. The buttons are checked for null because
// the setters may run before the view is loaded.
void KRiPhonePrintProgressBarController::applyButtonStates()
{
    if (m_stopButton)
        m_stopButton->setEnabled(buttonsAreEnabled());
    // Printing in the background needs both flags, so turning off enableBackgroundPrint alone
    // leaves the stop button usable.
    if (m_printInBackgroundButton)
        m_printInBackgroundButton->setEnabled(buttonsAreEnabled() && enableBackgroundPrint());
}

void KRiPhonePrintProgressBarController::printInBackground()
{
    if (KRPrintProgressHolderControllerDelegate *d = delegate())
        d->printProgressHolderControllerWantBackgroundPrint(this);
}

void KRiPhonePrintProgressBarController::stop()
{
    if (KRPrintProgressHolderControllerDelegate *d = delegate())
        d->printProgressHolderControllerWantToStop(this);
}

// Finished bar

KRiPhonePrintFinishedBarController::KRiPhonePrintFinishedBarController(const QString &status)
{
    // The labels do not exist yet, so this only stores the status for viewDidLoad. The default
    // null status is ignored. The qualified name shows that a call from the constructor cannot
    // reach an override in a derived class.
    KRiPhonePrintFinishedBarController::updateWithStatus(status);
}

KRiPhonePrintFinishedBarController::~KRiPhonePrintFinishedBarController() = default;

void KRiPhonePrintFinishedBarController::viewDidLoad()
{
    KRPrintProgressHolderController::viewDidLoad();
    View *panel = view();
    panel->setBackgroundColor(Qt::transparent);
    const qreal width = panel->bounds().width();

    m_doneButton = phoneBarButton(this, platform::localizedString(QStringLiteral("cDone")), 1, 16, width - 32);
    m_doneButton->addTarget([this](Control *) { done(); }, Control::TouchUpInside);
    panel->addSubview(m_doneButton);

    // The mark is centred in the space above Done.
    m_statusImageView = new ImageView();
    m_statusImageView->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("printing-success")));
    m_statusImageView->setFrame(QRectF(60, (75 - 36) / 2.0, 36, 36));
    panel->addSubview(m_statusImageView);

    // The mark covers 60 to 96, so the texts start at 112. In a panel 320 wide that leaves them
    // 176 points, with 32 free on the right.
    const qreal textLeft = m_statusImageView->frame().right() + 16;
    const qreal textWidth = width - textLeft - 32;
    m_titleLabel = new Label(QRectF(textLeft, 18, textWidth, 20));
    m_titleLabel->setFont(phoneBarFont(this, 17));
    m_titleLabel->setNumberOfLines(1);
    m_titleLabel->setTextAlignment(TextAlignment::Left);
    m_titleLabel->setLineBreakMode(LineBreakMode::TruncateTail);
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setTextColor(kFinishedBarTextColor);
    m_titleLabel->setText(platform::localizedString(QStringLiteral("cPrintingSuccess")));
    // Only the height comes from the measurement; the width stays the full column. It has to be
    // settled before the status label is placed 5 points below the title.
    const QSizeF titleSize = m_titleLabel->sizeThatFits(QSizeF(textWidth, 100));
    m_titleLabel->setFrame(QRectF(textLeft, 18, textWidth, titleSize.height()));
    panel->addSubview(m_titleLabel);

    // The height of zero is provisional: updateWithStatus below measures the text and sets the
    // real one. With a null status the label stays at zero height.
    m_statusLabel = new Label(QRectF(textLeft, m_titleLabel->frame().bottom() + 5, textWidth, 0));
    m_statusLabel->setFont(phoneBarFont(this, 14));
    m_statusLabel->setNumberOfLines(2);
    m_statusLabel->setTextAlignment(TextAlignment::Left);
    m_statusLabel->setLineBreakMode(LineBreakMode::TruncateTail);
    m_statusLabel->setBackgroundColor(Qt::transparent);
    m_statusLabel->setTextColor(kFinishedBarTextColor);
    panel->addSubview(m_statusLabel);
    // Needs both labels in place, since it returns early without them.
    updateWithStatus(status());

    // Scheduled with no delay instead of called directly, so that viewDidLoad can finish and the
    // caller can add the view to its panel before the mark moves.
    platform::Scheduler::current().schedule(std::chrono::milliseconds(0), this, [this] { setupAnimation(); });
}

void KRiPhonePrintFinishedBarController::updateWithStatus(const QString &status)
{
    if (status.isNull())
        return;
    KRPrintProgressHolderController::updateWithStatus(status);
    // The constructor comes through here before the labels exist; the status is stored by then,
    // which is enough.
    if (!m_statusLabel || !m_titleLabel)
        return;
    m_statusLabel->setText(status);
    const qreal width = m_statusLabel->frame().width();
    // The height of 1000 leaves the text unconstrained, so the limit of two lines decides the
    // result. The top is taken from the title again, so only the height changes with the text.
    const QSizeF fits = m_statusLabel->sizeThatFits(QSizeF(width, 1000));
    m_statusLabel->setFrame(
        QRectF(m_titleLabel->frame().left(), m_titleLabel->frame().bottom() + 5, width, fits.height()));
}

// Lets the mark pop in: from transparent at half size to 1.2 times its size in 0.4 seconds, then
// back to normal in another 0.2.
void KRiPhonePrintFinishedBarController::setupAnimation()
{
    ImageView *image = m_statusImageView;
    if (!image)
        return;
    // The starting state is set outside any animation, otherwise the shrinking itself could be
    // seen.
    Animation::performWithoutAnimation([image] {
        image->setAlpha(0);
        image->setTransform(QTransform::fromScale(0.5, 0.5));
    });
    Animation::animate(
        0.4,
        [image] {
            image->setAlpha(1);
            image->setTransform(QTransform::fromScale(1.2, 1.2));
        },
        [image = QPointer<ImageView>(image)](bool) {
            if (image)
                Animation::animate(0.2, [image] { image->setTransform(QTransform()); });
        });
}

void KRiPhonePrintFinishedBarController::done()
{
    if (KRPrintProgressHolderControllerDelegate *d = delegate())
        d->printProgressHolderControllerWantToHide(this);
}

// Redirect bar

KRiPhonePrintRedirectBarController::KRiPhonePrintRedirectBarController()
    : m_countdown([this](int count) { showCount(count); },
        [this] {
            // The button keeps the count 1.
            if (KRPrintProgressHolderControllerDelegate *d = delegate())
                d->printProgressHolderControllerWantToRedirect(this);
        })
{ }

KRiPhonePrintRedirectBarController::~KRiPhonePrintRedirectBarController() = default;

// Loading the view also starts the countdown, so the delegate should be set before view() is first
// asked for.
void KRiPhonePrintRedirectBarController::viewDidLoad()
{
    KRPrintProgressHolderController::viewDidLoad();
    View *panel = view();
    panel->setBackgroundColor(Qt::transparent);
    const qreal width = panel->bounds().width();

    m_titleLabel = new Label();
    m_titleLabel->setFont(phoneBarFont(this, 17));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setNumberOfLines(0);
    m_titleLabel->setAdjustsFontSizeToFitWidth(true);
    m_titleLabel->setMinimumScaleFactor(0.75);
    m_titleLabel->setAutoresizingMask(FlexibleWidth);
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setTextColor(kFinishedBarTextColor);
    m_titleLabel->setText(platform::localizedString(QStringLiteral("cRedirectCrossPromo")).arg(RedirectTimeInterval));
    const QSizeF fits = m_titleLabel->sizeThatFits(QSizeF(width - 26, 57));
    // The title is centred in a box 57 high that begins at 18 and ends at 75, where the button
    // starts. In a panel 320 wide the box is 294 wide, and a text of 250 by 40 lands at 35, 26.5.
    // Larger measurements are clamped to the box, and the label may shrink its font to 0.75.
    const QSizeF size(std::min(fits.width(), width - 26), std::min(fits.height(), 57.0));
    m_titleLabel->setFrame(
        QRectF((width - size.width()) / 2, 18 + (57 - size.height()) / 2, size.width(), size.height()));
    panel->addSubview(m_titleLabel);

    // Created without a title; showCount fills it in just below.
    m_returnToPreviewButton = phoneBarButton(this, QString(), 3, 13, width - 26);
    m_returnToPreviewButton->addTarget([this](Control *) { returnToPreview(); }, Control::TouchUpInside);
    panel->addSubview(m_returnToPreviewButton);
    showCount(RedirectTimeInterval);

    // Started last because each count is written to the button, which showCount uses without a
    // null check.
    m_countdown.start(RedirectTimeInterval);
}

void KRiPhonePrintRedirectBarController::showCount(int count)
{
    m_returnToPreviewButton->setTitle(platform::localizedString(QStringLiteral("cCancelAndComeBack")).arg(count));
}

void KRiPhonePrintRedirectBarController::returnToPreview()
{
    // Stopped before the delegate is told, so that the countdown cannot ask for a redirect after
    // the close.
    m_countdown.stop();
    if (KRPrintProgressHolderControllerDelegate *d = delegate())
        d->printProgressHolderControllerWantToClose(this);
}
