/*
 * Shows the state of a print through a status label, a result label, a result image and a progress
 * bar. The setters for texts, image, progress and the hidden flag store their value and call
 * setup(), which adds or removes parts and then lays them out for the kind of device. The bar and
 * the result message exclude each other, and the image appears only beside a message. Parts are
 * made on first use and kept while out of the view. The setters for width, offset, insets and
 * centring only store, so they take effect at the next layout.
 */
#include "KRPrintProgressView.h"

#include "KRInterfaceConditions.h"
#include "KRProgressBar.h"

#include "platform/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>

using namespace platform::ui;

KRPrintProgressView::KRPrintProgressView(const QRectF &frame)
    : View(frame)
{
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
    // All four parts are made here, and the bar is in the view from the start because there is no
    // result message yet. Called from a constructor, setup() runs this class's version even if a
    // subclass overrides it.
    setup();
}

KRPrintProgressView::~KRPrintProgressView()
{
    // Parts out of the view have no parent to delete them.
    const QList<View *> parts { m_statusLabel.data(), m_progressLabel.data(), m_progressImageView.data(),
        m_progressBar.data() };
    // The pointers are null for parts already deleted elsewhere. Parts still in the view are left
    // to it, as deleting them here too would take them away from their owner.
    for (View *part : parts)
        if (part && !part->superview())
            delete part;
}

// Makes the label on first use but does not add it to the view; place() does that. The QPointer
// turns null if the label is deleted elsewhere, and the next call then makes a new one. The other
// part getters work the same way.
Label *KRPrintProgressView::statusLabel()
{
    if (!m_statusLabel) {
        auto *label = new Label();
        label->setTextAlignment(TextAlignment::Center);
        label->setNumberOfLines(0);
        label->setLineBreakMode(LineBreakMode::TruncateTail);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setBackgroundColor(Qt::transparent);
        label->setOpaque(false);
        m_statusLabel = label;
    }
    return m_statusLabel;
}

Label *KRPrintProgressView::progressLabel()
{
    if (!m_progressLabel) {
        auto *label = new Label();
        label->setTextAlignment(TextAlignment::Left);
        label->setNumberOfLines(1);
        label->setLineBreakMode(LineBreakMode::TruncateTail);
        label->setBackgroundColor(Qt::transparent);
        label->setOpaque(false);
        m_progressLabel = label;
    }
    return m_progressLabel;
}

ImageView *KRPrintProgressView::progressImageView()
{
    if (!m_progressImageView) {
        m_progressImageView = new ImageView();
        m_progressImageView->setBackgroundColor(Qt::transparent);
        m_progressImageView->setOpaque(false);
    }
    return m_progressImageView;
}

KRProgressBar *KRPrintProgressView::progressBar()
{
    if (!m_progressBar)
        m_progressBar = new KRProgressBar();
    return m_progressBar;
}

void KRPrintProgressView::setStatusMessage(const QString &message)
{
    // QString treats a null and an empty string as equal, so isNull() is compared as well;
    // otherwise a change from one to the other would not be stored.
    if (message == m_statusMessage && message.isNull() == m_statusMessage.isNull())
        return;
    m_statusMessage = message;
    setup();
}

void KRPrintProgressView::setStatusLabelHidden(bool hidden)
{
    m_statusLabelHidden = hidden;
    setup();
}

void KRPrintProgressView::setProgressMessage(const QString &message)
{
    if (message == m_progressMessage && message.isNull() == m_progressMessage.isNull())
        return;
    m_progressMessage = message;
    setup();
}

void KRPrintProgressView::setProgressImage(const QImage &image)
{
    // QImage compares contents, so an equal picture held in another object causes no new layout.
    if (image == m_progressImage)
        return;
    m_progressImage = image;
    setup();
}

void KRPrintProgressView::setProgress(float progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    setup();
}

// Hidden parts still exist, so visibility is judged by the parent and not by the pointer. A null
// part counts as not shown.
bool KRPrintProgressView::contains(const View *part) const
{
    return part && part->superview() == this;
}

bool KRPrintProgressView::showsStatus() const
{
    return contains(m_statusLabel);
}

bool KRPrintProgressView::showsResultMessage() const
{
    return contains(m_progressLabel);
}

bool KRPrintProgressView::showsResultImage() const
{
    return contains(m_progressImageView);
}

bool KRPrintProgressView::showsProgressBar() const
{
    return contains(m_progressBar);
}

// Does nothing when the part is already where it should be, so repeated setup() calls do not add
// it again. A removed part stays alive through its member and is deleted by the destructor.
void KRPrintProgressView::place(View *part, bool shown)
{
    if (shown && part->superview() != this)
        addSubview(part);
    else if (!shown && part->superview())
        part->removeFromSuperview();
}

// Each getter is called inside place() before the member is used, which guarantees that the member
// is not null on the next line. Texts, image and progress are set on hidden parts too, so they are
// current when shown. Layout comes last because it asks which parts are in the view and measures
// their new contents.
void KRPrintProgressView::setup()
{
    const bool status = !m_statusMessage.isEmpty() && !m_statusLabelHidden;
    place(statusLabel(), status);
    m_statusLabel->setText(m_statusMessage);

    const bool result = !m_progressMessage.isEmpty();
    place(progressLabel(), result);
    m_progressLabel->setText(m_progressMessage);

    place(progressImageView(), !m_progressImage.isNull() && result);
    m_progressImageView->setImage(m_progressImage);

    place(progressBar(), !result);
    m_progressBar->setProgress(m_progress);

    layoutSubviews();
}

QRectF KRPrintProgressView::contentRect() const
{
    return bounds().marginsRemoved(m_contentInsets);
}

void KRPrintProgressView::layoutSubviews()
{
    switch (platform::Device::current().userInterfaceIdiom()) {
    case platform::Device::UserInterfaceIdiom::Pad:
        layoutSubviewsForPad();
        break;
    case platform::Device::UserInterfaceIdiom::Phone:
    case platform::Device::UserInterfaceIdiom::Unspecified:
        layoutSubviewsForPhone();
        break;
    }
}

// Places the bar below top, the lower edge of whatever was laid out above it. FullWidth stands for
// the content width; any other width is centred, so 200 in a content of 300 starts 50 from the
// left. The height offered to the bar is kept from going below zero when the parts above have used
// up the content.
void KRPrintProgressView::layoutProgressBar(qreal top)
{
    if (!showsProgressBar())
        return;
    const QRectF content = contentRect();
    const qreal width = m_progressBarWidth == FullWidth ? content.width() : qreal(m_progressBarWidth);
    const QSizeF fitting = m_progressBar->sizeThatFits(QSizeF(width, std::max<qreal>(content.bottom() - top, 0)));
    m_progressBar->setFrame(QRectF(
        content.left() + (content.width() - width) / 2, top + ProgressBarTopSpacing, width, fitting.height()));
}

// Puts the result row first, then the status text, then the bar, with top moving down past each.
// Without an image its side counts as 0, so the same row formulas serve both cases.
void KRPrintProgressView::layoutSubviewsForPad()
{
    const QRectF content = contentRect();
    qreal top = content.top();
    const bool status = showsStatus();

    if (showsResultMessage()) {
        const bool image = showsResultImage();
        const qreal imageSide = image ? ResultImageSide : 0;
        // The limit is kept at zero or more for narrow views, and the measured width is then
        // capped to it in case the label asks for more.
        const qreal maxMessageWidth = std::max<qreal>(content.width() - imageSide - m_imageXOffset, 0);
        QSizeF message = m_progressLabel->sizeThatFits(QSizeF(maxMessageWidth, content.height()));
        message.setWidth(std::min(message.width(), maxMessageWidth));
        const qreal rowWidth = imageSide + message.width() + m_imageXOffset;
        const qreal rowHeight = std::max(imageSide, message.height());
        const qreal rowLeft = m_shouldCenterContent ? content.left() + (content.width() - rowWidth) / 2 : 0;
        const qreal middle = top + rowHeight / 2;
        const QRectF imageFrame(rowLeft, middle - imageSide / 2, imageSide, imageSide);
        if (image)
            m_progressImageView->setFrame(imageFrame);
        const qreal messageLeft = image ? imageFrame.right() + MessageImageSpacing : rowLeft;
        // With a status text the message ends at the middle of the row and the status starts
        // there. For top 0, a 30 high image and a 12 high message, the middle is 15 and the
        // message runs from 3 to 15; without a status it would run from 9 to 21.
        const qreal messageTop = status ? middle - message.height() : middle - message.height() / 2;
        const QRectF messageFrame(messageLeft, messageTop, message.width(), message.height());
        m_progressLabel->setFrame(messageFrame);
        qreal bottom = top + rowHeight;
        if (status && image) {
            // The status text goes right under the message, from the message's left edge.
            const qreal width = std::max<qreal>(content.right() - messageLeft, 0);
            const QSizeF fitting = m_statusLabel->sizeThatFits(QSizeF(width, content.bottom() - messageFrame.bottom()));
            m_statusLabel->setFrame(
                QRectF(messageLeft, messageFrame.bottom(), std::min(fitting.width(), width), fitting.height()));
            // The status may reach below the image. In a row of 30 with the status running from 15
            // to 35, the bar is measured from 35; with a short status it is measured from 30.
            bottom = std::max(bottom, m_statusLabel->frame().bottom());
            top = bottom;
        } else {
            top = bottom;
            if (status) {
                const QSizeF fitting = m_statusLabel->sizeThatFits(QSizeF(content.width(), content.bottom() - top));
                const qreal width = std::min(fitting.width(), content.width());
                m_statusLabel->setFrame(
                    QRectF(content.left() + (content.width() - width) / 2, top, width, fitting.height()));
                top += fitting.height();
            }
        }
    } else if (status) {
        const QSizeF fitting = m_statusLabel->sizeThatFits(QSizeF(content.width(), content.height()));
        const qreal width = std::min(fitting.width(), content.width());
        m_statusLabel->setFrame(QRectF(content.left() + (content.width() - width) / 2, top, width, fitting.height()));
        top += fitting.height();
    }
    layoutProgressBar(top);
}

// Stacks the result row, the status and the bar as on the pad, but the image keeps its own size,
// the row is centred whatever m_shouldCenterContent says, and the status always has its own line
// under the row.
void KRPrintProgressView::layoutSubviewsForPhone()
{
    const QRectF content = contentRect();
    qreal top = content.top();
    if (showsResultMessage()) {
        const bool image = showsResultImage();
        const QSizeF imageSize = image ? QSizeF(m_progressImage.size()) : QSizeF(0, 0);
        const qreal maxMessageWidth = std::max<qreal>(content.width() - imageSize.width() - m_imageXOffset, 0);
        QSizeF message = m_progressLabel->sizeThatFits(QSizeF(maxMessageWidth, content.height()));
        message.setWidth(std::min(message.width(), maxMessageWidth));
        const qreal rowWidth = imageSize.width() + m_imageXOffset + message.width();
        const qreal rowHeight = std::max(imageSize.height(), message.height());
        const qreal rowLeft = content.left() + (content.width() - rowWidth) / 2;
        if (image)
            m_progressImageView->setFrame(
                QRectF(QPointF(rowLeft, top + (rowHeight - imageSize.height()) / 2), imageSize));
        // The message is set against the right end of the row, which leaves m_imageXOffset between
        // it and the image. In a content 300 wide from 0, an image of 40, an offset of 10 and a
        // message of 100 make a row of 150 starting at 75, with the message at 125.
        m_progressLabel->setFrame(QRectF(rowLeft + rowWidth - message.width(), top + (rowHeight - message.height()) / 2,
            message.width(), message.height()));
        top += rowHeight;
    }
    if (showsStatus()) {
        const QSizeF fitting = m_statusLabel->sizeThatFits(QSizeF(content.width(), content.bottom() - top));
        const qreal width = std::min(fitting.width(), content.width());
        m_statusLabel->setFrame(QRectF(content.left() + (content.width() - width) / 2, top, width, fitting.height()));
        top += fitting.height();
    }
    layoutProgressBar(top);
}

void KRPrintProgressView::sizeToFit()
{
    QRectF frame = this->frame();
    const qreal statusBar = platform::ui::Application::shared().statusBarFrame().height();
    // The height is first raised to the screen height less the status bar, because the labels are
    // measured against the content height and a small current frame would limit them. The width
    // stays, so text wraps to the present width.
    frame.setHeight(std::max<qreal>(platform::Device::current().mainScreenSize().height() - statusBar, 0));
    setFrame(frame);
    layoutSubviews();
    // The smallest rectangle holding the origin and every part (QRectF::united skips empty ones).
    qreal left = 0, top = 0, right = 0, bottom = 0;
    // Only parts in the view count. The edges start at 0, so a part starting at 20 does not move
    // the left edge, while one at -5 does.
    for (View *part : subviews()) {
        const QRectF f = part->frame();
        left = std::min(left, f.left());
        top = std::min(top, f.top());
        right = std::max(right, f.right());
        bottom = std::max(bottom, f.bottom());
    }
    frame.setSize(QSizeF(right - left + m_contentInsets.left() + m_contentInsets.right(),
        bottom - top + m_contentInsets.top() + m_contentInsets.bottom()));
    setFrame(frame);
}
