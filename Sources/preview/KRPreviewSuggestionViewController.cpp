/*
 * Lays out a small message card by hand. The constructor creates only the parts that have content,
 * so a null pointer means a part is absent, and the layout code tests for that throughout.
 * calculateFrames() is the single source of geometry: viewWillAppear() applies its result and
 * preferredContentSizeForSize() measures it without moving anything. Closing and following the
 * link are passed to the delegate, which decides what happens.
 */
#include "KRPreviewSuggestionViewController.h"

#include "KRLinkLabel.h"
#include "KRUIBuilder.h"
#include "MPUIManager.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <cmath>

using namespace platform::ui;

namespace {

// Gap between the title, the message and the link.
constexpr qreal kPreviewSuggestionGap = 9;
constexpr qreal kPreviewSuggestionCloseTop = 4;
constexpr qreal kPreviewSuggestionCloseRight = 3;

QColor previewSuggestionGrey(qreal whiteLevel)
{
    return QColor::fromRgbF(float(whiteLevel), float(whiteLevel), float(whiteLevel));
}

} // namespace

KRPreviewSuggestionViewController::KRPreviewSuggestionViewController(
    const QString &title, const QString &message, const QString &linkText, const QUrl &linkURL)
{
    View *root = view();
    const auto builder = UIBuilderOrPlain(this);
    if (!title.isEmpty()) {
        m_titleLabel = new Label();
        m_titleLabel->setText(title);
        m_titleLabel->setFont(builder->defaultFontOfSize(16));
        m_titleLabel->setTextColor(previewSuggestionGrey(0.2));
        m_titleLabel->setBackgroundColor(Qt::transparent);
        m_titleLabel->setNumberOfLines(2);
        m_titleLabel->setLineBreakMode(LineBreakMode::WordWrap);
        root->addSubview(m_titleLabel);
    }
    if (!message.isEmpty()) {
        m_messageLabel = new Label();
        m_messageLabel->setText(message);
        m_messageLabel->setFont(builder->defaultFontOfSize(14));
        m_messageLabel->setTextColor(previewSuggestionGrey(0.55));
        m_messageLabel->setBackgroundColor(Qt::transparent);
        m_messageLabel->setNumberOfLines(0);
        m_messageLabel->setLineBreakMode(LineBreakMode::WordWrap);
        root->addSubview(m_messageLabel);
    }
    if (!linkText.isEmpty() && linkURL.isValid()) {
        m_link = linkURL;
        m_linkButton = new KRLinkLabel();
        m_linkButton->setLinkText(linkText);
        m_linkButton->setFont(builder->defaultFontOfSize(14));
        m_linkButton->setTextColor(builder->lightBlueTextColor());
        m_linkButton->setNumberOfLines(2);
        m_linkButton->setLineBreakMode(LineBreakMode::WordWrap);
        m_linkButton->setTextAlignment(TextAlignment::Center);
        m_linkButton->setTarget(this);
        m_linkButton->setAction([this](KRClickableAttributedLabel *) { openLink(); });
        root->addSubview(m_linkButton);
    }
    const QImage closeImage = KRUIBuilder::image(QStringLiteral("CloseIcon"));
    m_closeButton = new Button(Button::Type::Custom);
    m_closeButton->setImage(closeImage, Control::Normal);
    m_closeButton->setImage(KRUIBuilder::image(QStringLiteral("CloseIcon_pressed")), Control::Highlighted);
    m_closeButton->addTarget([this](Control *) { close(); }, Control::TouchUpInside);
    // The image's size becomes the button's size here, and calculateFrames() later reads it back
    // from the frame; only the position is recomputed.
    m_closeButton->setFrame(QRectF(QPointF(0, kPreviewSuggestionCloseTop), closeImage.deviceIndependentSize()));
    root->addSubview(m_closeButton);
    m_contentInsets = EdgeInsets(7, 6, 12, 7);
}

KRPreviewSuggestionViewController::~KRPreviewSuggestionViewController() = default;

// Stacks title, message and link from the top inset down, skipping absent parts. For a width of
// 300, a 20 by 20 close button, a left inset of 6 and a right inset of 7, the button starts at 300
// - 20 - 3 = 277, the narrow width is 277 - 6 = 271 and the full width is 300 - 6 - 7 = 287.
KRPreviewSuggestionViewController::Frames KRPreviewSuggestionViewController::calculateFrames(
    const QSizeF &contentSize) const
{
    Frames frames;
    const qreal W = contentSize.width();
    const qreal H = contentSize.height();
    const QSizeF closeSize = m_closeButton->frame().size();
    frames.closeButton
        = QRectF(QPointF(W - closeSize.width() - kPreviewSuggestionCloseRight, kPreviewSuggestionCloseTop), closeSize);

    const qreal left = m_contentInsets.left();
    const qreal top = m_contentInsets.top();
    // Held at zero, since a card narrower than its insets and button would give a negative width.
    const qreal narrowWidth = std::max<qreal>(0, frames.closeButton.left() - left);
    const qreal fullWidth = std::max<qreal>(0, W - left - m_contentInsets.right());
    // The huge height leaves only the width as a limit, so the label reports the height its
    // wrapped text takes.
    auto fittingHeight = [](Label *label, qreal width) { return label->sizeThatFits(QSizeF(width, 1e6)).height(); };

    // The topmost text sits beside the close button and must stop short of it. A title takes that
    // place and frees the full width for what follows; without a title, the message and the link
    // both stay narrow.
    qreal width = narrowWidth;
    if (m_titleLabel) {
        frames.title = QRectF(left, top, narrowWidth, fittingHeight(m_titleLabel, narrowWidth));
        width = fullWidth;
    }
    if (m_messageLabel) {
        const qreal y = m_titleLabel ? frames.title.bottom() + kPreviewSuggestionGap : top;
        frames.message = QRectF(left, y, width, std::round(fittingHeight(m_messageLabel, width)));
    }
    if (m_linkButton) {
        qreal y = top;
        if (m_messageLabel)
            y = frames.message.bottom() + kPreviewSuggestionGap;
        else if (m_titleLabel)
            y = frames.title.bottom() + kPreviewSuggestionGap;
        frames.linkButton = QRectF(left, y, width, fittingHeight(m_linkButton, width));
        // A link that would end below the card is pulled up to its bottom edge, and the message
        // gives up the same height. With a height of 100 and a link ending at 130, the link moves
        // up 30 and the message gets 30 shorter, which keeps the gap between them unless the
        // message has less than 30 to give.
        const qreal overflow = frames.linkButton.bottom() - H;
        if (overflow > 0) {
            frames.linkButton.translate(0, -overflow);
            if (m_messageLabel)
                frames.message.setHeight(std::max<qreal>(0, frames.message.height() - overflow));
        }
    }
    return frames;
}

QSizeF KRPreviewSuggestionViewController::preferredContentSizeForSize(const QSizeF &size) const
{
    const Frames frames = calculateFrames(size);
    qreal bottom = 0;
    // Absent parts have empty frames whose bottom is 0, so they never decide the height. The close
    // button is counted too, so a card with little text still has room for it.
    for (const QRectF &frame : { frames.closeButton, frames.title, frames.message, frames.linkButton })
        bottom = std::max(bottom, frame.bottom());
    return QSizeF(size.width(), bottom + m_contentInsets.bottom());
}

void KRPreviewSuggestionViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The labels and the link get their frames here, because the constructor does not yet know the
    // card's size.
    const Frames frames = calculateFrames(view()->frame().size());
    m_closeButton->setFrame(frames.closeButton);
    if (m_titleLabel)
        m_titleLabel->setFrame(frames.title);
    if (m_messageLabel)
        m_messageLabel->setFrame(frames.message);
    if (m_linkButton)
        m_linkButton->setFrame(frames.linkButton);
}

void KRPreviewSuggestionViewController::close()
{
    // The card does not remove itself. The delegate is a plain pointer, so it must outlive the
    // card or be cleared first.
    if (m_delegate)
        m_delegate->previewSuggestionViewControllerShouldDismiss(this);
}

void KRPreviewSuggestionViewController::openLink()
{
    // The link label exists only when a valid address was stored, so a tap passes on a valid one;
    // a direct call on a card without a link passes an empty one.
    if (m_delegate)
        m_delegate->previewSuggestionViewControllerShouldOpenURL(this, m_link);
}
