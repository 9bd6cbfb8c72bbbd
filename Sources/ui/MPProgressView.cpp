/*
 * Draws a busy overlay and arranges its spinner, title and message as one centred block, with an
 * optional cancel button and panel around it. Layout depends on the label texts and on whether the
 * spinner is animating, so code that changes these from outside has to ask for a new layout. The
 * button and its panel are built together on the first setCancelTitle(), and later steps take one
 * as proof of the other. Touches are decided in hitTest(), where the button comes before the
 * blocking of everything else.
 */
#include "MPProgressView.h"

#include "KRActivityIndicatorView.h"
#include "MPUIManager.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

using namespace platform::ui;

// Gives the subviews no position: layoutSubviews() places them once the view has a size. Zero as
// the number of lines lets both labels wrap. Without a UI builder the labels keep the fonts they
// were created with.
MPProgressView::MPProgressView(const QRectF &frame)
    : View(frame)
{
    auto builder = MPUIManager::sharedManager().defaultUIBuilder();
    m_titleLabel = new Label();
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setOpaque(false);
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setNumberOfLines(0);
    m_messageLabel = new Label();
    m_messageLabel->setTextColor(QColor(0, 0, 0, 128));
    m_messageLabel->setOpaque(false);
    m_messageLabel->setBackgroundColor(Qt::transparent);
    m_messageLabel->setTextAlignment(TextAlignment::Center);
    m_messageLabel->setNumberOfLines(0);
    if (builder) {
        m_titleLabel->setFont(builder->defaultFontOfSize(16));
        m_messageLabel->setFont(builder->defaultFontOfSize(17));
    }
    m_activityIndicator = new KRActivityIndicatorView();
    m_activityIndicator->setHidesWhenStopped(true);
    m_activityIndicator->setOpaque(false);
    // A dark backing, as the Cancel button's, keeps the light spinner visible over light rows.
    m_activityIndicator->setBackgroundColor(QColor(0, 0, 0, 190));
    m_activityIndicator->setCornerRadius(8);
    addSubview(m_titleLabel);
    addSubview(m_messageLabel);
    addSubview(m_activityIndicator);
    setAutoresizingMask(FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin | FlexibleTopMargin | FlexibleHeight
        | FlexibleBottomMargin);
}

MPProgressView *MPProgressView::createWithActivityIndicatorViewStyle(int style)
{
    auto *view = new MPProgressView();
    view->setActivityStyle(style);
    return view;
}

void MPProgressView::setCancelTitle(const QString &title)
{
    // Later calls reuse the button and change just its title, so targets already added to it stay
    // in place and are not doubled.
    if (!m_cancelButton) {
        // A button of its own shape, readable over whatever the dimmed screen shows beneath.
        m_cancelButton = new Button(Button::Type::Custom);
        m_cancelButton->setTitleColor(Qt::white);
        m_cancelButton->setTitleColor(QColor(255, 255, 255, 160), Control::Highlighted);
        m_cancelButton->setBackgroundColor(QColor(0, 0, 0, 190));
        m_cancelButton->setCornerRadius(10);
        m_cancelButton->setBorderWidth(1);
        m_cancelButton->setBorderColor(QColor(255, 255, 255, 200));
        if (auto builder = MPUIManager::sharedManager().defaultUIBuilder())
            m_cancelButton->titleLabel()->setFont(builder->boldDefaultFontOfSize(17));
        addSubview(m_cancelButton);
        // One panel behind the spinner and the button: they read as one thing, apart from the
        // rows beneath.
        m_cancelPanel = new View();
        // Opaque: the rows beneath do not show through around the spinner.
        m_cancelPanel->setBackgroundColor(QColor(34, 34, 34));
        m_cancelPanel->setCornerRadius(14);
        m_cancelPanel->setUserInteractionEnabled(false);
        // Index 0 puts the panel behind the labels, spinner and button, which were all added
        // before it.
        insertSubview(m_cancelPanel, 0);
        // The panel now supplies the dark ground, so the spinner gives up its own.
        m_activityIndicator->setBackgroundColor(Qt::transparent);
    }
    m_cancelButton->setTitle(title);
    layoutSubviews();
}

void MPProgressView::setContentInsets(const QMarginsF &insets)
{
    m_contentInsets = insets;
    setNeedsLayout();
}

void MPProgressView::setFrame(const QRectF &frame)
{
    View::setFrame(frame);
    // Lays out at once, so the children match the new frame as soon as this returns.
    layoutSubviews();
}

// Example: bounds 320x480 with insets of 20 leave 280x440. A 100x20 title, a 200x40 message and a
// running spinner 40 high make a block 200 wide and 120 high at (60, 180). The spinner is then at
// y 180, the title at 230 and the message at 260, ending at 300; a button would start at 320.
void MPProgressView::layoutSubviews()
{
    const QRectF b = bounds();
    // With no area there is nothing to centre in, so the children keep their earlier frames.
    if (b.isNull() || b.isEmpty())
        return;
    const QRectF content = b.marginsRemoved(m_contentInsets);
    const bool hasTitle = !m_titleLabel->text().isEmpty();
    const bool hasMessage = !m_messageLabel->text().isEmpty();
    // An empty label counts as zero size and its frame is left alone, so stale text bounds do not
    // widen the block.
    const QSizeF title = hasTitle ? m_titleLabel->sizeThatFits(content.size()) : QSizeF(0, 0);
    const QSizeF message = hasMessage ? m_messageLabel->sizeThatFits(content.size()) : QSizeF(0, 0);
    const bool spinning = m_activityIndicator->isAnimating();
    const double spinnerHeight = m_activityIndicator->frame().height();

    const double blockWidth = title.width() >= message.width() ? title.width() : message.width();
    const double blockX = m_contentInsets.left() + roundHalfAway((content.width() - blockWidth) * 0.5);
    // With spinner, title and message all present, the 20 stands for the two gaps of 10 between
    // them.
    const double blockHeight = title.height() + message.height() + (spinning ? spinnerHeight : 0) + (hasTitle ? 20 : 0);
    const double blockY = m_contentInsets.top() + roundHalfAway((content.height() - blockHeight) * 0.5);

    double offset = 0;
    if (spinning) {
        QRectF spinner = m_activityIndicator->frame();
        spinner.moveTopLeft(QPointF(blockX + (blockWidth - spinner.width()) * 0.5, blockY));
        m_activityIndicator->setFrame(spinner);
        offset = spinner.height() + 10;
    }
    if (hasTitle)
        m_titleLabel->setFrame(QRectF(blockX, blockY + offset, blockWidth, title.height()));
    if (hasMessage)
        m_messageLabel->setFrame(
            QRectF(blockX, blockY + offset + (hasTitle ? title.height() + 10 : 0), blockWidth, message.height()));
    if (m_cancelButton) {
        const QSizeF fits = m_cancelButton->sizeThatFits(content.size());
        // A button that fits in 60x30 becomes 120x44, as 60 + 24 is still below the minimum width;
        // one that needs 150 becomes 174 wide.
        const QSizeF size(std::max(fits.width() + 24, 120.0), std::max(fits.height(), 44.0));
        m_cancelButton->setFrame(QRectF(roundHalfAway(b.center().x() - size.width() * 0.5),
            blockY + blockHeight + 20, size.width(), size.height()));
        // Grows from the button over the parts shown now, so the panel shrinks again when the
        // spinner stops or a text is cleared.
        QRectF around = m_cancelButton->frame();
        if (spinning)
            around |= m_activityIndicator->frame();
        if (hasTitle)
            around |= m_titleLabel->frame();
        if (hasMessage)
            around |= m_messageLabel->frame();
        m_cancelPanel->setFrame(around.adjusted(-20, -20, 20, 20));
    }
}

// The button is tested first, because the overlay normally has interaction off and the next test
// would swallow its touches too. The point is in this view's coordinates, the same as the button's
// frame.
View *MPProgressView::hitTest(const QPointF &point)
{
    if (m_cancelButton && !isHidden() && !m_cancelButton->isHidden()
        && m_cancelButton->frame().contains(point))
        return m_cancelButton;
    // Answering with the window ends the search here, so views beneath never get the touch. A
    // hidden overlay skips both tests and blocks nothing this way.
    if (!isUserInteractionEnabled() && !isHidden())
        return window();
    return View::hitTest(point);
}
