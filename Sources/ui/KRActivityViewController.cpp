/*
 * Shows a small box with a title, a message and a spinner or checkmark over a host view, and takes
 * it away on request or after a time. Setters store their value and touch the subviews only once
 * the view is loaded; showInView() puts the box into the host, removes any other box there, then
 * fills, measures and centres it, in that order. Two static lists stand behind this: one owns the
 * boxes made by showCompletitionViewWithMessage() until they are dismissed, the other holds plain
 * pointers to all existing boxes, so that a box to replace can be found.
 */
#include "KRActivityViewController.h"
#include "KRInterfaceConditions.h"

#include "ApplicationAdditions.h"
#include "KRActivityIndicatorView.h"
#include "MPUIBuilder.h"
#include "ViewControllerUIAdditions.h"

#include "platform/Device.h"
#include "platform/NamedImageCache.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Transition.h"
#include "platform/ui/Window.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

using namespace platform::ui;

namespace {

Label *makeLabel(const QRectF &frame)
{
    auto *label = new Label(frame);
    label->setTextColor(Qt::white);
    label->setBackgroundColor(Qt::transparent);
    label->setOpaque(false);
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(0);
    return label;
}

// Finished boxes shown by the class method live until their dismissal has run.
std::vector<std::shared_ptr<KRActivityViewController>> &completingOverlays()
{
    static std::vector<std::shared_ptr<KRActivityViewController>> overlays;
    // Boxes still showing at exit go while the application object exists.
    static const bool releasedAtExit = [] {
        // Registered once, by the static's initialiser. The boxes are moved to a local first, so
        // they are destroyed after the shared list has been emptied and not while it is being
        // changed.
        qAddPostRoutine([] {
            auto leftovers = std::move(completingOverlays());
            completingOverlays().clear();
        });
        return true;
    }();
    Q_UNUSED(releasedAtExit);
    return overlays;
}

// Every box made, so that a new one shown replaces the one on show in the same place.
std::vector<KRActivityViewController *> &liveOverlays()
{
    // The pointers own nothing: the constructor adds a box and the destructor erases it, so none
    // outlives its box.
    static std::vector<KRActivityViewController *> overlays;
    return overlays;
}

} // namespace

KRActivityViewController::KRActivityViewController()
{
    liveOverlays().push_back(this);
}

KRActivityViewController::~KRActivityViewController()
{
    std::erase(liveOverlays(), this);
    stopObserving();
}

std::shared_ptr<KRActivityViewController> KRActivityViewController::showCompletitionViewWithMessage(
    const QString &message)
{
    auto overlay = std::make_shared<KRActivityViewController>();
    overlay->setMessage(message);
    overlay->show();
    // The list keeps the box alive even if the caller drops the returned pointer. Without a key
    // window show() does nothing, yet the box is kept and released on the same schedule.
    completingOverlays().push_back(overlay);
    KRActivityViewController *raw = overlay.get();
    overlay->m_dismissTimer = std::make_unique<platform::Timer>(
        std::chrono::milliseconds(qint64(CompletionDisplaySeconds * 1000)), false,
        [raw] {
            raw->dismiss();
            // Erasing the list's pointer may destroy the box and, with it, the timer whose
            // callback is running, so the erasure waits for the event loop. There the raw pointer
            // is only compared, not followed.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [raw] {
                    auto &list = completingOverlays();
                    list.erase(std::remove_if(list.begin(), list.end(), [raw](const auto &o) { return o.get() == raw; }),
                        list.end());
                },
                Qt::QueuedConnection);
        },
        raw);
    overlay->m_dismissTimer->start();
    return overlay;
}

void KRActivityViewController::loadView()
{
    // The box: background, spinner or checkmark, then the title and the message below.
    auto *box = new View(QRectF(0, 0, 270, 100));
    box->setBackgroundColor(Qt::transparent);
    box->setOpaque(false);
    m_backgroundImageView = new ImageView(QRectF(0, 0, 270, 100));
    m_backgroundImageView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    box->addSubview(m_backgroundImageView);
    // Checkmark and spinner placeholder share the centre (135, 27), in the middle of the 270 wide
    // box: 120 + 30 / 2 and 125 + 20 / 2.
    m_checkmarkImageView = new ImageView(QRectF(120, 12, 30, 30));
    box->addSubview(m_checkmarkImageView);
    // Stands in for the spinner until the image spinner replaces it.
    m_spinnerPlaceholder = new View(QRectF(125, 17, 20, 20));
    box->addSubview(m_spinnerPlaceholder);
    m_titleLabel = makeLabel(QRectF(20, 46, 230, 24));
    box->addSubview(m_titleLabel);
    m_messageLabel = makeLabel(QRectF(20, 74, 230, 20));
    box->addSubview(m_messageLabel);
    setView(box);
}

void KRActivityViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    View *box = view();
    box->setFrame(QRectF(0, 0, 270, 100));

    // The member is cleared as the placeholder is about to be deleted; the local still gives its
    // position and its place in the stacking order.
    View *placeholder = m_spinnerPlaceholder;
    m_spinnerPlaceholder = nullptr;
    m_activityIndicator = new KRActivityIndicatorView(platform::NamedImageCache::imageNamed(QStringLiteral("activity-indicator-white")));
    m_activityIndicator->setHidesWhenStopped(true);
    // The placeholder gives the corner and the image the size, in device-independent units, so a
    // high-density image is not laid out too large.
    m_activityIndicator->setFrame(QRectF(placeholder->frame().topLeft(), m_activityIndicator->image().deviceIndependentSize()));
    box->insertSubviewAbove(m_activityIndicator, placeholder);
    placeholder->removeFromSuperview();
    placeholder->deleteLater();

    m_backgroundImageView->setImage(platform::ResizableImage {
        platform::NamedImageCache::imageNamed(QStringLiteral("Activity_Background")), QMarginsF(10, 50, 10, 50) });
    m_checkmarkImageView->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("Completed_Checkmark")));

    auto builder = ViewControllerUIAdditions::UIBuilder(this);
    if (builder) {
        m_titleLabel->setFont(builder->boldDefaultFontOfSize(20));
        m_messageLabel->setFont(builder->boldDefaultFontOfSize(16));
    }
    layoutSubviews();
    updateSubviews();
    box->setNeedsDisplay();
}

Label *KRActivityViewController::titleLabel()
{
    // Called for its side effect: the subviews exist only once the view has been loaded. The other
    // subview getters do the same.
    view();
    return m_titleLabel;
}

Label *KRActivityViewController::messageLabel()
{
    view();
    return m_messageLabel;
}

KRActivityIndicatorView *KRActivityViewController::activityIndicator()
{
    view();
    return m_activityIndicator;
}

ImageView *KRActivityViewController::checkmarkImageView()
{
    view();
    return m_checkmarkImageView;
}

ImageView *KRActivityViewController::backgroundImageView()
{
    view();
    return m_backgroundImageView;
}

void KRActivityViewController::setProcessing(bool processing)
{
    // Before the view is loaded the value is only stored; viewDidLoad() passes it on through
    // updateSubviews(). The message and the title work alike, so setting them does not load the
    // view.
    m_processing = processing;
    if (isViewLoaded())
        updateSubviews();
}

void KRActivityViewController::setMessage(const QString &message)
{
    m_message = message;
    if (isViewLoaded())
        updateSubviews();
}

void KRActivityViewController::setTitle(const QString &title)
{
    ViewController::setTitle(title);
    if (isViewLoaded())
        updateSubviews();
}

void KRActivityViewController::updateSubviews()
{
    view();
    m_checkmarkImageView->setHidden(m_processing);
    // The spinner hides when stopped, as viewDidLoad() told it to, so either it or the checkmark
    // shows, not both.
    if (m_processing)
        m_activityIndicator->startAnimating();
    else
        m_activityIndicator->stopAnimating();
    m_titleLabel->setText(title());
    m_messageLabel->setHidden(m_message.isEmpty());
    m_messageLabel->setText(m_message);
}

// Moves the siblings that start lower than the view by the offset, to make room for its new
// height. If the title at y 46 grows from 24 to 48, the offset is 24 and the message moves from 74
// to 98, while the background, checkmark and spinner, which start higher, stay. A negative offset
// closes the gap.
void KRActivityViewController::setupView(View *view, double offset)
{
    View *super = view->superview();
    if (!super)
        return;
    for (View *other : super->subviews()) {
        if (other == view || other->frame().y() <= view->frame().y())
            continue;
        QRectF frame = other->frame();
        frame.moveTop(frame.y() + offset);
        other->setFrame(frame);
    }
}

void KRActivityViewController::setupLabel(Label *label)
{
    const double width = view()->frame().width();
    QRectF frame = label->frame();
    const double oldHeight = frame.height();
    // The label gets the full width less 20 on either side first, 230 in a box of 270, so that
    // sizeToFit() wraps long text at that width.
    label->setFrame(QRectF(20, frame.y(), width - 40, oldHeight));
    label->sizeToFit();
    setupView(label, label->frame().height() - oldHeight);
    frame = label->frame();
    // Fitting may have narrowed the label, so it is centred again: a width of 100 in a box of 270
    // gives x = 85.
    frame.moveLeft((width - frame.width()) * 0.5);
    label->setFrame(frame);
}

void KRActivityViewController::layoutSubviews()
{
    View *box = view();
    // The title goes first, as its change of height moves the message. Offsets are differences
    // from the current height, so repeated layouts do not add up.
    setupLabel(m_titleLabel);
    setupLabel(m_messageLabel);
    const Label *last = m_messageLabel ? m_messageLabel : m_titleLabel;
    QRectF frame = box->frame();
    // A message ending at 94 makes the box 114 high. The message label counts even while it is
    // hidden.
    frame.setHeight(last->frame().bottom() + 20);
    box->setFrame(frame);
}

void KRActivityViewController::show()
{
    Window *window = ApplicationAdditions::keyNormalWindow();
    if (!window)
        return;
    showInView(window);
    if (isPad()) {
        // Applied after showInView(), which clears the transform to place the box.
        applyStatusBarTransform();
        // A box may be shown more than once; the flag keeps it to one registration, and
        // stopObserving() ends it. The observer captures this, so the destructor has to call that
        // too.
        if (!m_observing) {
            m_observing = true;
            platform::NotificationCenter::defaultCenter().addObserver(this, StatusBarOrientationDidChangeNotification,
                [this](const platform::Notification &) { applyStatusBarTransform(); });
        }
    }
}

void KRActivityViewController::applyStatusBarTransform()
{
    view()->setTransform(ViewControllerUIAdditions::transformForStatusBarOrientation());
}

void KRActivityViewController::stopObserving()
{
    if (m_observing)
        platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_observing = false;
}

void KRActivityViewController::showInView(View *host)
{
    if (!host)
        return;
    View *box = view();
    // A turn left by an earlier show() is taken off, so that the frame is measured and centred
    // unturned.
    if (isPad())
        box->setTransform(QTransform());
    // One box at a time: a box still on show in the host (one waiting for its timed dismissal)
    // goes as this one comes, never stays under it.
    std::vector<KRActivityViewController *> replaced;
    for (KRActivityViewController *other : liveOverlays())
        if (other != this && other->isViewLoaded() && other->view()->superview() == host)
            replaced.push_back(other);
    Transition::fade(host, FadeDuration, [&] {
        // A replaced box only loses its place on screen and its observer; it is not destroyed
        // here. When its own timer fires later, dismiss() finds no superview and has nothing to
        // fade.
        for (KRActivityViewController *other : replaced) {
            other->view()->removeFromSuperview();
            other->stopObserving();
        }
        host->addSubview(box);
        host->bringSubviewToFront(box);
    });
    // The texts have to be in place before the labels are measured, and the box needs its final
    // height before it can be centred.
    updateSubviews();
    layoutSubviews();
    const QRectF hostBounds = host->bounds();
    QRectF frame = box->frame();
    // For a host of 768 x 1024 and a box of 270 x 114 the corner is (249, 455); halves are rounded
    // so that the box sits on whole coordinates.
    frame.moveTopLeft(QPointF(roundHalfAway((hostBounds.width() - frame.width()) * 0.5),
        roundHalfAway((hostBounds.height() - frame.height()) * 0.5)));
    box->setFrame(frame);
}

void KRActivityViewController::dismiss()
{
    // Without this test view() would load a view merely to dismiss it. Dismissing a box that is
    // already off screen skips the fade, so a repeated call is harmless.
    if (!isViewLoaded())
        return;
    View *box = view();
    if (View *host = box->superview())
        Transition::fade(host, FadeDuration, [box] { box->removeFromSuperview(); });
    stopObserving();
}

void KRActivityViewController::dismissAfterTimeInterval(double seconds)
{
    // The new timer takes the place of any earlier one. Seconds become whole milliseconds, the
    // rest cut off: 1.5 gives 1500.
    m_dismissTimer = std::make_unique<platform::Timer>(
        std::chrono::milliseconds(qint64(seconds * 1000)), false, [this] { dismiss(); }, this);
    m_dismissTimer->start();
}
