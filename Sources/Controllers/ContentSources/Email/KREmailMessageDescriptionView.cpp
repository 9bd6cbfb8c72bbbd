/*
 * Builds and lays out the block that shows a message's sender, subject and date, in a phone and a
 * tablet form. The factory picks the form, then calls setupSubviews before update, because update
 * writes into the views that setup creates. The phone form hands the message to a header view and
 * adds a print button, while the tablet form places its own labels. In each form measuring and
 * layout share one helper, so the reported height and the frames follow the same width rules.
 */
#include "KREmailMessageDescriptionView.h"

#include "KREmailMessageHeaderView.h"
#include "KREmailMessageUIAdditions.h"

#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <QtGui/QFontMetricsF>

#include <cmath>
#include <limits>

using namespace platform::ui;

KREmailMessageDescriptionView *KREmailMessageDescriptionView::descriptionViewWithEmailMessage(
    const KREmailMessageBasePtr &message)
{
    KREmailMessageDescriptionView *view = nullptr;
    if (MPUIBuilder::isTablet())
        view = new KRiPadEmailMessageDescriptionView(message);
    else
        view = new KRiPhoneEmailMessageDescriptionView(message);
    // Called on the finished object: from the base class constructor the phone or tablet version
    // would not be reached.
    view->setupSubviews();
    view->update();
    return view;
}

KREmailMessageDescriptionView::KREmailMessageDescriptionView(const KREmailMessageBasePtr &message)
    : m_emailMessage(message)
{
}

void KREmailMessageDescriptionView::setContentInsets(const EdgeInsets &insets)
{
    m_contentInsets = insets;
    setNeedsLayout();
}

// Phone.

KRiPhoneEmailMessageDescriptionView::KRiPhoneEmailMessageDescriptionView(const KREmailMessageBasePtr &message)
    : KREmailMessageDescriptionView(message)
{
}

void KRiPhoneEmailMessageDescriptionView::setupSubviews()
{
    setContentInsets(EdgeInsets(15, 12, 15, 0));
    setBackgroundColor(Qt::transparent);
    m_headerView = new KREmailMessageHeaderView();
    m_headerView->subjectLabel()->setNumberOfLines(0);
    m_headerView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(m_headerView);

    m_printButton = addPhonePrintButton();
    m_printButton->sizeToFit();
    m_separatorView = addBottomSeparator();
}

void KRiPhoneEmailMessageDescriptionView::update()
{
    // Without a message the header view keeps what it shows.
    if (emailMessage())
        m_headerView->updateWithEmailMessage(*emailMessage());
    setNeedsLayout();
}

// Gives the width left for the header and the button's frame. For a width of 320, a left inset of
// 12, a right inset of 0 and a button 60 wide, contentWidth is 308, the button starts at 248 and
// the header gets 248 - 15 - 12 = 221.
std::pair<qreal, QRectF> KRiPhoneEmailMessageDescriptionView::placeHeader(qreal width) const
{
    const EdgeInsets insets = contentInsets();
    const qreal contentWidth = std::max(0.0, width - insets.left() - insets.right());
    if (printButtonTitle().isEmpty())
        return { contentWidth, QRectF() };
    const QSizeF button = m_printButton->sizeThatFits(QSizeF());
    // The vertical centre depends on the current bounds. That does not disturb sizeThatFits, which
    // takes only the width from the result.
    const QRectF frame(contentWidth - button.width(), std::round((bounds().height() - button.height()) / 2),
        button.width(), button.height());
    return { std::max(0.0, frame.left() - 15 - insets.left()), frame };
}

void KRiPhoneEmailMessageDescriptionView::layoutSubviews()
{
    KREmailMessageDescriptionView::layoutSubviews();
    const EdgeInsets insets = contentInsets();
    const auto [headerWidth, button] = placeHeader(bounds().width());
    m_printButton->setHidden(printButtonTitle().isEmpty());
    if (!m_printButton->isHidden())
        m_printButton->setFrame(button);
    const QSizeF header = m_headerView->sizeThatFits(QSizeF(headerWidth, 0));
    m_headerView->setFrame(QRectF(insets.left(), insets.top(), headerWidth, header.height()));
    m_headerView->layoutSubviews();
    // The gap of 14 and the line height of 1 are counted again in sizeThatFits; change them
    // together.
    m_separatorView->setFrame(QRectF(insets.left(), m_headerView->frame().bottom() + 14, headerWidth, 1));
}

QSizeF KRiPhoneEmailMessageDescriptionView::sizeThatFits(const QSizeF &size) const
{
    const EdgeInsets insets = contentInsets();
    const qreal headerWidth = placeHeader(size.width()).first;
    const qreal header = m_headerView->sizeThatFits(QSizeF(headerWidth, 0)).height();
    // With top and bottom insets of 15 and a header 40 high this gives 15 + 40 + 14 + 1 + 15 = 85.
    return QSizeF(size.width(), insets.top() + header + 14 + 1 + insets.bottom());
}

// Tablet.

KRiPadEmailMessageDescriptionView::KRiPadEmailMessageDescriptionView(const KREmailMessageBasePtr &message)
    : KREmailMessageDescriptionView(message)
{
}

void KRiPadEmailMessageDescriptionView::setupSubviews()
{
    setContentInsets(EdgeInsets(19, 14, 19, 12));
    const auto builder = UIBuilderOrPlain(this);
    const auto label = [](const QFont &font, const QColor &color, int lines) {
        auto *made = new Label();
        made->setBackgroundColor(Qt::transparent);
        made->setFont(font);
        made->setTextColor(color);
        made->setHighlightedTextColor(Qt::white);
        made->setNumberOfLines(lines);
        return made;
    };
    m_senderLabel = label(builder->listFontOfSize(16), builder->greyTextColor(), 1);
    m_subjectLabel = label(builder->boldListFontOfSize(18), builder->greyTextColor(), 0);
    m_timeLabel = label(builder->listFontOfSize(14), builder->lightBlueTextColor(), 1);
    m_separatorView = new View();
    // The builder may be of another kind, in which case the cast gives null and a fixed grey is
    // used.
    auto *styled = qobject_cast<KRUIBuilder *>(builder.get());
    m_separatorView->setBackgroundColor(styled ? styled->separatorColor() : QColor(224, 224, 224));
    for (View *view : std::initializer_list<View *> { m_senderLabel, m_subjectLabel, m_timeLabel, m_separatorView })
        addSubview(view);
}

void KRiPadEmailMessageDescriptionView::update()
{
    const KREmailMessageBasePtr &message = emailMessage();
    m_senderLabel->setText(message ? EmailMessageUIAdditions::senderText(*message) : QString());
    m_subjectLabel->setText(message ? message->subject() : QString());
    m_timeLabel->setText(message ? EmailMessageUIAdditions::dateString(*message) : QString());
    // These flags steer layoutLabels, which gives hidden labels no space, so they must be set
    // before the layout below. The time label goes by the validity of the date, not by its text.
    m_senderLabel->setHidden(m_senderLabel->text().isEmpty());
    m_subjectLabel->setHidden(m_subjectLabel->text().isEmpty());
    m_timeLabel->setHidden(!message || !message->date().isValid());
    layoutSubviews();
}

// Places the visible labels for the given width and returns the lowest bottom edge, or the top
// inset if all are hidden. Although const, it moves the labels' frames, so measuring does so too;
// layoutSubviews repeats it with the real width.
qreal KRiPadEmailMessageDescriptionView::layoutLabels(qreal width) const
{
    const EdgeInsets insets = contentInsets();
    // The height is practically unlimited; only the left, right and top edges matter below.
    QRectF content(insets.left(), insets.top(), std::max(0.0, width - insets.left() - insets.right()),
        std::numeric_limits<double>::max() / 4);
    // The baseline of the subject's first line, shared by the smaller labels beside it. With a top
    // of 19 and an ascent of 17 it is 36; a time label 17 high with a descent of 3 then gets its
    // top at 36 - 17 + 3 = 22.
    const qreal baseline = content.top() + QFontMetricsF(m_subjectLabel->font()).ascent();
    const auto onBaseline = [baseline](const Label *label, const QSizeF &size) {
        return std::round(baseline - size.height() + QFontMetricsF(label->font()).descent());
    };
    qreal bottom = insets.top();
    qreal available = content.width();
    if (!m_timeLabel->isHidden()) {
        const QSizeF time = m_timeLabel->sizeThatFits(QSizeF());
        m_timeLabel->setFrame(QRectF(content.right() - time.width(), onBaseline(m_timeLabel, time), time.width(),
            time.height()));
        // Keeps a gap of 7 before the time: of 600, a time 60 wide leaves 533. The sender is held
        // to this width as well, even on its own row.
        available = content.width() - (time.width() + 7);
        bottom = std::max(bottom, m_timeLabel->frame().bottom());
    }
    // A time label wider than the content would make this negative.
    available = std::max(0.0, available);
    if (!m_subjectLabel->isHidden()) {
        const QSizeF subject = m_subjectLabel->sizeThatFits(QSizeF(available, 0));
        m_subjectLabel->setFrame(QRectF(content.topLeft(), QSizeF(std::min(subject.width(), available), subject.height())));
        // The sender's row starts 4 below the subject, however many lines that takes.
        content.setTop(content.top() + subject.height() + 4);
        bottom = std::max(bottom, m_subjectLabel->frame().bottom());
    }
    if (!m_senderLabel->isHidden()) {
        const QSizeF sender = m_senderLabel->sizeThatFits(QSizeF(available, 0));
        const QSizeF size(std::min(sender.width(), available), sender.height());
        // Without a subject the sender moves up to the first row and shares the time's baseline.
        const qreal top = m_subjectLabel->isHidden() ? onBaseline(m_senderLabel, sender) : content.top();
        m_senderLabel->setFrame(QRectF(QPointF(content.left(), top), size));
        bottom = std::max(bottom, m_senderLabel->frame().bottom());
    }
    return bottom;
}

void KRiPadEmailMessageDescriptionView::layoutSubviews()
{
    KREmailMessageDescriptionView::layoutSubviews();
    layoutLabels(bounds().width());
    // Drawn across the full width, ignoring the insets, in the last unit of height, which
    // sizeThatFits provides as part of the bottom inset.
    m_separatorView->setFrame(QRectF(0, bounds().height() - 1, bounds().width(), 1));
}

QSizeF KRiPadEmailMessageDescriptionView::sizeThatFits(const QSizeF &size) const
{
    return QSizeF(size.width(), layoutLabels(size.width()) + contentInsets().bottom());
}
