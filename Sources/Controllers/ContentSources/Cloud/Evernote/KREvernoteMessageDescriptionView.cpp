/*
 * Shows a note's title and modification date above a separator, in a phone and a tablet form.
 * descriptionView() picks the form and has it make its subviews, which the other methods then use
 * without checking. updateWithEvernote() fills the labels. Each form measures and lays out through
 * one shared routine, so sizeThatFits() moves subviews too, although it is const.
 */
#include "KREvernoteMessageDescriptionView.h"

#include "MPEvernote.h"
#include "MPEvernoteCloudStorage.h"

#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <QtGui/QFontMetricsF>

#include <cmath>
#include <limits>

using namespace platform::ui;

namespace {

QString evernoteModificationText(const MPEvernote &note)
{
    // A note without a record gives an empty text, on which the tablet form hides its date label.
    const platform::notes::Note *record = note.note();
    return record ? MPEvernoteCloudStorage::localizedModificationDateForNote(*record) : QString();
}

} // namespace

KREvernoteMessageDescriptionView *KREvernoteMessageDescriptionView::descriptionView()
{
    KREvernoteMessageDescriptionView *view = nullptr;
    if (MPUIBuilder::isTablet())
        view = new KRiPadEvernoteMessageDescriptionView();
    else
        view = new KRiPhoneEvernoteMessageDescriptionView();
    // Called on the finished object, since a virtual call from the base constructor would not
    // reach the form's own version.
    view->setupSubviews();
    return view;
}

// Phone.

KRiPhoneEvernoteMessageDescriptionView::KRiPhoneEvernoteMessageDescriptionView() = default;

void KRiPhoneEvernoteMessageDescriptionView::setupSubviews()
{
    setBackgroundColor(Qt::transparent);
    const auto builder = UIBuilderOrPlain(this);
    m_titleLabel = new Label();
    m_titleLabel->setFont(builder->defaultFontOfSize(14));
    m_titleLabel->setTextColor(QColor::fromRgbF(0.2, 0.2, 0.2));
    m_titleLabel->setNumberOfLines(4);
    m_titleLabel->setBackgroundColor(Qt::transparent);
    addSubview(m_titleLabel);

    m_dateLabel = new Label();
    m_dateLabel->setFont(builder->defaultFontOfSize(14));
    m_dateLabel->setNumberOfLines(1);
    m_dateLabel->setTextColor(QColor::fromRgbF(0.55, 0.55, 0.55));
    m_dateLabel->setBackgroundColor(Qt::transparent);
    addSubview(m_dateLabel);

    m_printButton = addPhonePrintButton();
    m_separatorView = addBottomSeparator();
}

void KRiPhoneEvernoteMessageDescriptionView::updateWithEvernote(const MPEvernote &note)
{
    m_titleLabel->setText(note.humanReadableName());
    m_dateLabel->setText(evernoteModificationText(note));
    setNeedsLayout();
}

// Works from right to left: print button, date, then the title in what remains; the answer is the
// separator's bottom. With width 320, no button and a date 60 wide, the date starts at 320 - 60 -
// 15 = 245 and the title gets 245 - 30 = 215 from x = 15, which leaves 15 between them. A title 34
// high puts the separator at 14 + 34 + 14 = 62, so the height is 63.
qreal KRiPhoneEvernoteMessageDescriptionView::layoutForWidth(qreal width, qreal height) const
{
    qreal buttonLeft = width;
    // Decided anew at each layout; while the button is hidden, buttonLeft stays at the full width
    // and the date moves into its place.
    m_printButton->setHidden(printButtonTitle().isEmpty());
    if (!m_printButton->isHidden()) {
        const QSizeF button = m_printButton->sizeThatFits(QSizeF());
        m_printButton->setFrame(QRectF(width - button.width() - 15, std::round((height - button.height()) / 2),
            button.width(), button.height()));
        buttonLeft = m_printButton->frame().left();
    }
    const QSizeF time = m_dateLabel->sizeThatFits(QSizeF());
    m_dateLabel->setFrame(QRectF(buttonLeft - time.width() - 15, 14, time.width(), time.height()));
    // A narrow view or a wide date would otherwise make the width negative.
    const qreal titleWidth = std::max(0.0, m_dateLabel->frame().left() - 30);
    const QSizeF title = m_titleLabel->sizeThatFits(QSizeF(titleWidth, 0));
    m_titleLabel->setFrame(QRectF(15, 14, titleWidth, title.height()));
    m_separatorView->setFrame(QRectF(15, m_titleLabel->frame().bottom() + 14, std::max(0.0, width - 30), 1));
    return m_separatorView->frame().bottom();
}

void KRiPhoneEvernoteMessageDescriptionView::layoutSubviews()
{
    KREvernoteMessageDescriptionView::layoutSubviews();
    layoutForWidth(bounds().width(), bounds().height());
}

QSizeF KRiPhoneEvernoteMessageDescriptionView::sizeThatFits(const QSizeF &size) const
{
    // The height passed in only centres the print button and does not affect the answer, so the
    // current bounds serve even before the view is resized.
    return QSizeF(size.width(), layoutForWidth(size.width(), bounds().height()));
}

// Tablet.

KRiPadEvernoteMessageDescriptionView::KRiPadEvernoteMessageDescriptionView() = default;

void KRiPadEvernoteMessageDescriptionView::setContentInsets(const EdgeInsets &insets)
{
    m_contentInsets = insets;
    setNeedsLayout();
}

void KRiPadEvernoteMessageDescriptionView::setupSubviews()
{
    // Replaces insets set earlier, so setContentInsets() has an effect only after this has run.
    m_contentInsets = EdgeInsets(19, 14, 19, 12);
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
    m_titleLabel = label(builder->boldListFontOfSize(18), builder->greyTextColor(), 0);
    m_timeLabel = label(builder->listFontOfSize(14), builder->lightBlueTextColor(), 1);
    m_separatorView = new View();
    // The cast gives null for a builder of another class, and the fixed grey is used then.
    auto *styled = qobject_cast<KRUIBuilder *>(builder.get());
    m_separatorView->setBackgroundColor(styled ? styled->separatorColor() : QColor(224, 224, 224));
    for (View *view : std::initializer_list<View *> { m_titleLabel, m_timeLabel, m_separatorView })
        addSubview(view);
}

void KRiPadEvernoteMessageDescriptionView::updateWithEvernote(const MPEvernote &note)
{
    m_titleLabel->setText(note.humanReadableName());
    m_timeLabel->setText(evernoteModificationText(note));
    // Must come before the layout below, which gives a hidden date no room and lets the title have
    // the full content width.
    m_timeLabel->setHidden(m_timeLabel->text().isEmpty());
    layoutSubviews();
}

// Puts the date at the right edge and the title in the width left of it, 7 apart: a content width
// of 300 and a date 80 wide leave the title 213. The answer is the bottom of the lower label,
// without the bottom inset, which sizeThatFits() adds.
qreal KRiPadEvernoteMessageDescriptionView::layoutLabels(qreal width) const
{
    const EdgeInsets insets = m_contentInsets;
    // The height is as good as unbounded and is not read below; only the edges and the width
    // matter.
    const QRectF content(insets.left(), insets.top(), std::max(0.0, width - insets.left() - insets.right()),
        std::numeric_limits<double>::max() / 4);
    const qreal baseline = content.top() + QFontMetricsF(m_titleLabel->font()).ascent();
    qreal bottom = insets.top();
    qreal available = content.width();
    if (!m_timeLabel->isHidden()) {
        const QSizeF time = m_timeLabel->sizeThatFits(QSizeF());
        // Lines the date up with the title's first baseline by letting its box reach one descent
        // below it. With a top of 10 and a title ascent of 18 the baseline is 28; a date 16 high
        // with descent 3 gets y = 28 - 16 + 3 = 15 and ends at 31.
        const qreal y = std::round(baseline - time.height() + std::abs(QFontMetricsF(m_timeLabel->font()).descent()));
        m_timeLabel->setFrame(QRectF(content.right() - time.width(), y, time.width(), time.height()));
        available = content.width() - (time.width() + 7);
        bottom = std::max(bottom, m_timeLabel->frame().bottom());
    }
    available = std::max(0.0, available);
    if (!m_titleLabel->isHidden()) {
        const QSizeF title = m_titleLabel->sizeThatFits(QSizeF(available, 0));
        // The frame shrinks to a short title's own width but never exceeds the room beside the
        // date.
        m_titleLabel->setFrame(QRectF(content.topLeft(), QSizeF(std::min(title.width(), available), title.height())));
        bottom = std::max(bottom, m_titleLabel->frame().bottom());
    }
    return bottom;
}

void KRiPadEvernoteMessageDescriptionView::layoutSubviews()
{
    KREvernoteMessageDescriptionView::layoutSubviews();
    layoutLabels(bounds().width());
    // Tied to the bottom of the actual bounds rather than to the labels, so it follows the height
    // the view was given, not the one measured.
    m_separatorView->setFrame(QRectF(0, bounds().height() - 1, bounds().width(), 1));
}

QSizeF KRiPadEvernoteMessageDescriptionView::sizeThatFits(const QSizeF &size) const
{
    return QSizeF(size.width(), layoutLabels(size.width()) + m_contentInsets.bottom());
}
