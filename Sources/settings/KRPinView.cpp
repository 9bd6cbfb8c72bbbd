/*
 * Turns key presses and pastes into a short digit string and shows its length as dots in a row of
 * boxes. Key events lead to insertText() or deleteBackward(), which change the PIN and let
 * updatePin() refresh the dots and send ValueChanged. One static pointer, shared by all PIN views,
 * names the holder of the key input and decides who may hide the number pad. Changing a line's
 * text or the insets lays the view out again at once.
 */
#include "KRPinView.h"

#include "Sources/ui/KRViewWithLabel.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>

#include <cmath>

using platform::ui::ImageView;

namespace {

// The PIN view that takes key input now; another one taking over keeps the number pad up.
QPointer<KRPinView> &pinViewFirstResponder()
{
    // A QPointer turns null when its view is destroyed, so a dead holder is never touched.
    static QPointer<KRPinView> current;
    return current;
}

} // namespace

KRPinViewBox::KRPinViewBox()
    : m_backgroundView(new ImageView)
    , m_pinView(new ImageView)
{
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
    m_backgroundView->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("pin_box_background")));
    m_pinView->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("pin")));
    m_pinView->setHidden(true);
    addSubview(m_backgroundView);
    addSubview(m_pinView);
}

bool KRPinViewBox::isPinState() const
{
    return !m_pinView->isHidden();
}

void KRPinViewBox::setPinState(bool pinState)
{
    m_pinView->setHidden(!pinState);
}

QSizeF KRPinViewBox::sizeThatFits(const QSizeF &) const
{
    return m_backgroundView->sizeThatFits(QSizeF());
}

void KRPinViewBox::layoutSubviews()
{
    m_backgroundView->setFrame(bounds());
    const QSizeF pin = m_pinView->sizeThatFits(QSizeF());
    // Centred on whole coordinates: a 13-wide dot in a 40-wide box gets x = round(13.5) = 14.
    m_pinView->setFrame(QRectF(std::round((bounds().width() - pin.width()) / 2),
        std::round((bounds().height() - pin.height()) / 2), pin.width(), pin.height()));
}

KRPinView::KRPinView(const QRectF &frame, unsigned pinLength)
    : Control(frame)
    , m_pinLength(pinLength)
    , m_textView(new KRViewWithLabel)
    , m_hintView(new KRViewWithLabel)
{
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
    setFocusPolicy(Qt::StrongFocus);
    const auto builder = UIBuilderOrPlain(this);
    auto styleLine = [&](KRViewWithLabel *line, const QFont &font, int white, qreal bottomInset) {
        line->setBackgroundColor(Qt::transparent);
        line->textLabel()->setBackgroundColor(Qt::transparent);
        line->textLabel()->setFont(font);
        line->textLabel()->setTextAlignment(platform::ui::TextAlignment::Center);
        line->textLabel()->setTextColor(QColor(white, white, white));
        line->setTextInsets(platform::ui::EdgeInsets(0, 0, 0, bottomInset));
        // Lines start hidden and join the layout once setLineText() gives them a text that is not
        // null.
        line->setHidden(true);
        addSubview(line);
    };
    styleLine(m_textView, builder->boldDefaultFontOfSize(16), 137, 4);
    styleLine(m_hintView, builder->boldDefaultFontOfSize(14), 122, 10);
    for (unsigned i = 0; i < m_pinLength; ++i) {
        auto *box = new KRPinViewBox;
        m_pinBoxes.append(box);
        addSubview(box);
    }
}

KRPinView::~KRPinView()
{
    // Only the current holder gives up the pad here; a view already replaced leaves it to its
    // successor.
    if (pinViewFirstResponder() == this)
        resignFirstResponder();
}

void KRPinView::insertText(const QString &text)
{
    if (text.isNull() || unsigned(m_pin.size()) >= m_pinLength)
        return;
    // Only the characters 0 to 9 pass; a single other one, even a digit of another script, drops
    // the whole text.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return;
    }
    // With four places and two digits held, pasting three more gives 5 > 4, so nothing is added
    // instead of a cut-off paste.
    if (unsigned(m_pin.size() + text.size()) > m_pinLength)
        return;
    m_pin += text;
    updatePin(true);
}

void KRPinView::deleteBackward()
{
    // Leaves without ValueChanged, as nothing was removed.
    if (m_pin.isEmpty())
        return;
    m_pin.chop(1);
    updatePin(true);
}

void KRPinView::resetPin()
{
    m_pin.clear();
    updatePin(false);
}

void KRPinView::updatePin(bool notify)
{
    // Box i shows its dot while i is below the number of digits: with two typed, boxes 0 and 1 are
    // filled and the rest are cleared.
    for (int i = 0; i < m_pinBoxes.size(); ++i)
        m_pinBoxes[i]->setPinState(i < m_pin.size());
    if (notify)
        sendActionsForControlEvents(ValueChanged);
}

QString KRPinView::text() const
{
    // A hidden line reads back as a null string, the same value that hides it in setText().
    return m_textView->isHidden() ? QString() : m_textView->textLabel()->text();
}

void KRPinView::setText(const QString &text)
{
    setLineText(m_textView, text);
}

QString KRPinView::hint() const
{
    return m_hintView->isHidden() ? QString() : m_hintView->textLabel()->text();
}

void KRPinView::setHint(const QString &hint)
{
    setLineText(m_hintView, hint);
}

void KRPinView::setLineText(KRViewWithLabel *line, const QString &text)
{
    line->textLabel()->setText(text);
    // Null hides the line, while an empty text that is not null keeps it visible and part of the
    // layout.
    line->setHidden(text.isNull());
    setNeedsLayout();
    // Runs the pending layout now, so the frames are already up to date when the setter returns.
    layoutIfNeeded();
}

QColor KRPinView::textColor() const
{
    return m_textView->textLabel()->textColor();
}

void KRPinView::setTextColor(const QColor &color)
{
    m_textView->textLabel()->setTextColor(color);
}

void KRPinView::setContentInsets(const platform::ui::EdgeInsets &insets)
{
    m_contentInsets = insets;
    setNeedsLayout();
    layoutIfNeeded();
}

bool KRPinView::becomeFirstResponder()
{
    auto &current = pinViewFirstResponder();
    // The former holder loses only its flag. Its resignFirstResponder() would hide the pad in
    // between, and a later call to it now returns early.
    if (current && current != this)
        current->m_firstResponder = false;
    current = this;
    m_firstResponder = true;
    setFocus(Qt::OtherFocusReason);
    const bool tablet = MPUIBuilder::isTablet();
    platform::ui::Keyboard::show(tablet ? tabletKeyboardHeight : phoneKeyboardHeight);
    return true;
}

bool KRPinView::resignFirstResponder()
{
    if (!m_firstResponder)
        return true;
    m_firstResponder = false;
    clearFocus();
    auto &current = pinViewFirstResponder();
    if (current == this) {
        current = nullptr;
        platform::ui::Keyboard::hide();
    }
    return true;
}

void KRPinView::keyPressEvent(QKeyEvent *event)
{
    // Tested first, because the usual paste shortcut holds a modifier that the text branch below
    // refuses.
    if (event->matches(QKeySequence::Paste)) {
        if (const QClipboard *clipboard = QGuiApplication::clipboard())
            insertText(clipboard->text());
        event->accept();
        return;
    }
    // There is no caret, so Delete acts like Backspace and removes the last digit.
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        deleteBackward();
        event->accept();
        return;
    }
    if (!event->text().isEmpty()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // The event is accepted even when insertText() drops the text, so a typed letter goes no
        // further.
        insertText(event->text());
        event->accept();
        return;
    }
    Control::keyPressEvent(event);
}

void KRPinView::endTracking(const platform::ui::Touch &touch)
{
    Control::endTracking(touch);
    becomeFirstResponder();
}

void KRPinView::sizeToFit()
{
    const QRectF content = platform::ui::insetRect(QRectF(QPointF(), frame().size()), m_contentInsets);
    // The height is the vertical insets, the title if visible and the tallest box, for example 20
    // + 20 + 24 + 50 = 114. The title gets the content width before it measures itself.
    qreal height = m_contentInsets.top() + m_contentInsets.bottom();
    if (!m_textView->isHidden()) {
        m_textView->setFrame(QRectF(0, 0, content.width(), 0));
        m_textView->sizeToFit();
        height += m_textView->frame().height();
    }
    qreal tallest = 0;
    for (const auto *box : m_pinBoxes)
        tallest = std::max(tallest, box->sizeThatFits(QSizeF()).height());
    setFrame(QRectF(frame().topLeft(), QSizeF(frame().width(), height + tallest)));
}

void KRPinView::layoutSubviews()
{
    QRectF content = platform::ui::insetRect(bounds(), m_contentInsets);
    for (KRViewWithLabel *line : { m_textView, m_hintView }) {
        if (line->isHidden())
            continue;
        line->sizeToFit();
        const qreal width = std::min(line->frame().width(), content.width());
        const qreal height = line->frame().height();
        line->setFrame(QRectF(std::round(content.center().x() - width / 2), content.top(), width, height));
        // Each visible line takes its height off the top, and the boxes get what remains.
        content.setTop(content.top() + height);
    }
    qreal rowWidth = 0;
    qreal tallest = 0;
    for (int i = 0; i < m_pinBoxes.size(); ++i) {
        const QSizeF size = m_pinBoxes[i]->sizeThatFits(QSizeF());
        // The gap counts from the second box on: four 40-wide boxes with gaps of 10 make 160 + 30
        // = 190, so around a centre of 160 the row starts at x = 65.
        rowWidth += size.width() + (i ? m_pinXOffset : 0);
        tallest = std::max(tallest, size.height());
    }
    // At least the tallest box, so the centring offset below cannot turn negative when the lines
    // have used up the space.
    const qreal rowHeight = std::max(tallest, content.height());
    qreal x = std::round(content.center().x() - rowWidth / 2);
    for (auto *box : m_pinBoxes) {
        const QSizeF size = box->sizeThatFits(QSizeF());
        box->setFrame(
            QRectF(x, content.top() + std::round((rowHeight - size.height()) / 2), size.width(), size.height()));
        x += size.width() + m_pinXOffset;
    }
    // The hint is not counted in the height, so the boxes may reach below the bounds.
    const qreal overflow = std::max<qreal>(0, content.top() + rowHeight - bounds().height());
    // A row starting at 60 and 50 high in bounds of 100 gives an outset of 10 at the bottom.
    setDrawingOutsets(QMarginsF(0, 0, 0, overflow));
}
