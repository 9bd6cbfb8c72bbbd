/*
 * Shows and removes a progress overlay and passes texts, colours and insets on to it. The view is
 * made in loadView() with interaction off, which is what makes its hit test hold back touches.
 * Showing sets the frame, starts the spinner and lays out before the overlay joins its host;
 * dismiss() stops the spinner and takes it out. A cancel handler adds a button that is created
 * once and afterwards just shown or hidden.
 */
#include "MPProgressViewController.h"

#include "KRActivityIndicatorView.h"
#include "MPProgressView.h"

#include "platform/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

MPProgressViewController::MPProgressViewController(int activityStyle)
    : m_activityStyle(activityStyle)
{ }

void MPProgressViewController::loadView()
{
    auto *view = MPProgressView::createWithActivityIndicatorViewStyle(m_activityStyle);
    view->setUserInteractionEnabled(false);
    setView(view);
}

void MPProgressViewController::setCancelHandler(std::function<void()> handler)
{
    // Read before the new handler is stored, so the button gets one target in its lifetime.
    // Setting f, then null, then g creates, hides and shows the same button, and a tap runs g
    // once. A first call with null still creates the button, hidden.
    const bool first = !m_cancelHandler && !progressView()->cancelButton();
    m_cancelHandler = std::move(handler);
    if (first) {
        progressView()->setCancelTitle(platform::localizedString(QStringLiteral("cCancel")));
        progressView()->cancelButton()->addTarget(
            [this](Control *) {
                // Later: the handler may dismiss and release this overlay and its button.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        // Reads the handler when the queued call runs, so one cleared after the
                        // tap is not called. The local copy keeps it alive if it replaces or
                        // clears itself while running.
                        if (const auto handler = m_cancelHandler)
                            handler();
                    },
                    Qt::QueuedConnection);
            },
            Control::TouchUpInside);
    }
    // A hidden button is also skipped by the overlay's hit test.
    if (progressView()->cancelButton())
        progressView()->cancelButton()->setHidden(!m_cancelHandler);
}

MPProgressView *MPProgressViewController::progressView()
{
    // The cast holds because loadView() installs an MPProgressView; a subclass that loads another
    // kind of view would break every call made through here.
    return static_cast<MPProgressView *>(view());
}

void MPProgressViewController::showInView(View *host)
{
    if (host)
        showInView(host, host->bounds());
}

void MPProgressViewController::showInView(View *host, const QRectF &frame)
{
    MPProgressView *overlay = progressView();
    // When the overlay is already in this host, the new frame is ignored as well.
    if (!host || overlay->superview() == host)
        return;
    overlay->setFrame(frame);
    overlay->activityIndicator()->startAnimating();
    // Needed after the spinner starts: the layout done by setFrame() may have run with it stopped
    // and left no room for it.
    overlay->layoutSubviews();
    host->addSubview(overlay);
    host->bringSubviewToFront(overlay);
}

void MPProgressViewController::dismiss()
{
    if (!isViewLoaded())
        return;
    progressView()->activityIndicator()->stopAnimating();
    progressView()->removeFromSuperview();
}

QString MPProgressViewController::title() const
{
    return ViewController::title();
}

void MPProgressViewController::setTitle(const QString &title)
{
    ViewController::setTitle(title);
    progressView()->titleLabel()->setText(title);
    // The block is sized by its texts, so a new title moves the message and the button too.
    progressView()->layoutSubviews();
}

QString MPProgressViewController::message() const
{
    // Answers with a null string instead of reaching for a view that is not loaded; the cast is
    // there because progressView() is not const.
    return isViewLoaded() ? const_cast<MPProgressViewController *>(this)->progressView()->messageLabel()->text()
                          : QString();
}

void MPProgressViewController::setMessage(const QString &message)
{
    progressView()->messageLabel()->setText(message);
    progressView()->layoutSubviews();
}

QColor MPProgressViewController::textColor()
{
    return progressView()->messageLabel()->textColor();
}

// Applies to the message alone; the title keeps its own colour.
void MPProgressViewController::setTextColor(const QColor &color)
{
    progressView()->messageLabel()->setTextColor(color);
}

QFont MPProgressViewController::textFont()
{
    return progressView()->messageLabel()->font();
}

void MPProgressViewController::setTextFont(const QFont &font)
{
    progressView()->messageLabel()->setFont(font);
}

QMarginsF MPProgressViewController::contentInsets()
{
    return progressView()->contentInsets();
}

void MPProgressViewController::setContentInsets(const QMarginsF &insets)
{
    progressView()->setContentInsets(insets);
    // The view's own setter just marks it for layout; this applies the insets at once.
    progressView()->layoutSubviews();
}

bool MPProgressViewController::showActivity()
{
    return progressView()->activityIndicator()->isAnimating();
}

void MPProgressViewController::setShowActivity(bool show)
{
    if (show)
        progressView()->activityIndicator()->startAnimating();
    else
        progressView()->activityIndicator()->stopAnimating();
}
