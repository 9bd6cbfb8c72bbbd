/*
 * Runs a text field around a native QLineEdit child and adds delegate vetoes, side views, a clear
 * button, a placeholder and an accessory bar. Typing arrives in edited(), which compares it with
 * m_lastText, asks the delegate and then announces the change; setText() bypasses that path.
 * Editing begins and ends in becomeFirstResponder() and resignFirstResponder(), called directly or
 * from the focus events caught in eventFilter(), and m_editing keeps the two routes from repeating
 * each other. Visibility of the side views and the clear button is settled in layoutSubviews(), so
 * changes that affect it request a layout.
 */
#include "TextField.h"

#include "Font.h"
#include "Keyboard.h"
#include "Toolbar.h"
#include "Window.h"

#include "platform/NotificationCenter.h"

#include <QtCore/QHash>

#include <QtGui/QFocusEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLineEdit>

namespace platform::ui {

namespace {

// The round grey button with a cross that empties its field. A control of its own, so that the
// field neither tracks its touches nor begins editing on them.
class TextFieldClearButton : public Control
{
public:
    explicit TextFieldClearButton(TextField *field)
    {
        setOpaque(false);
        setHidden(true);
        addTarget([field](Control *) { field->clearButtonTapped(); }, TouchUpInside);
    }

    void drawRect(QPainter &painter, const QRectF &) override
    {
        const QRectF circle = bounds().adjusted(1, 1, -1, -1);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isHighlighted() ? QColor(99, 99, 102) : QColor(142, 142, 147));
        painter.drawEllipse(circle);
        const QPointF c = circle.center();
        const qreal arm = circle.width() * 0.2;
        painter.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
        painter.drawLine(c + QPointF(-arm, arm), c + QPointF(arm, -arm));
    }
};

// Which field shows a (possibly shared) accessory bar now.
QHash<View *, QPointer<TextField>> &textFieldAccessoryOwners()
{
    // One map serves all fields and is keyed by the bar, so a bar has at most one owner; a
    // destroyed field reads as null.
    static QHash<View *, QPointer<TextField>> owners;
    return owners;
}

constexpr qreal kTextFieldClearButtonSize = 19;
constexpr qreal kTextFieldClearButtonMargin = 6;

} // namespace

TextField::TextField(const QRectF &frame)
    : Control(frame)
{
    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Focus changes of the editor reach eventFilter() this way, which turns them into the start
    // and end of editing.
    m_edit->installEventFilter(this);
    m_edit->setFont(Font::systemFont(17));
    setFocusProxy(m_edit);
    applyStyle();
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) { edited(text); });
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &) {
        // Changes made in code (setText) are not edits. The editor tells of an edit's text after
        // textEdited, so when a refused edit was put back the signal's text is stale: the editor's
        // own text is the one it shows.
        if (!m_reverting && !m_edit->isModified())
            m_lastText = m_edit->text();
        // The placeholder and the clear button come and go with the text.
        setNeedsLayout();
        update();
    });
    m_clearButton = new TextFieldClearButton(this);
    addSubview(m_clearButton);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        // The delegate answers with an optional: only an explicit false refuses, while nullopt
        // compares unequal to false and lets the action go ahead. The other delegate questions
        // here are tested the same way.
        if (m_delegate && m_delegate->textFieldShouldReturn(this) == false)
            return;
        sendActionsForControlEvents(EditingDidEndOnExit);
    });
}

TextField::~TextField()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    // A bar shown in the window goes with the field; taking it back in would re-parent it into a
    // view being destroyed.
    if (isInputAccessoryViewShown()) {
        textFieldAccessoryOwners().remove(m_accessory);
        delete m_accessory.data();
    }
    // The editor is a child widget and is destroyed after this body, so its last events must no
    // longer come to this filter.
    m_edit->removeEventFilter(this);
}

QString TextField::text() const
{
    return m_edit->text();
}

void TextField::setText(const QString &text)
{
    // While m_reverting is set, the textChanged handler leaves m_lastText alone.
    // QLineEdit::setText() emits no textEdited, so edited() does not run and the delegate is not
    // asked.
    m_reverting = true;
    m_edit->setText(text);
    m_edit->setModified(false);
    m_lastText = text;
    m_reverting = false;
}

QString TextField::placeholder() const
{
    return m_placeholder;
}
void TextField::setPlaceholder(const QString &placeholder)
{
    m_placeholder = placeholder;
    update();
}
QFont TextField::font() const
{
    return m_edit->font();
}
void TextField::setFont(const QFont &font)
{
    m_edit->setFont(font);
}

void TextField::setTextColor(const QColor &color)
{
    m_textColor = color;
    applyStyle();
}

void TextField::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    m_edit->setAlignment(alignment == TextAlignment::Center ? Qt::AlignHCenter
            : alignment == TextAlignment::Right             ? Qt::AlignRight
                                                            : Qt::AlignLeft);
}

void TextField::setBorderStyle(BorderStyle style)
{
    m_borderStyle = style;
    update();
    setNeedsLayout();
}

void TextField::setBackground(const ResizableImage &image)
{
    m_background = image;
    update();
}

void TextField::setSecureTextEntry(bool secure)
{
    m_secure = secure;
    m_edit->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
}

void TextField::setClearButtonMode(ViewMode mode)
{
    m_clearMode = mode;
    setNeedsLayout();
}

// The field owns its left view: a replaced one is deleted, and null deletes it without a
// successor. Setting the same view again must not delete it, hence the comparison.
void TextField::setLeftView(View *view)
{
    if (m_leftView && m_leftView != view)
        delete m_leftView;
    m_leftView = view;
    if (view)
        addSubview(view);
    setNeedsLayout();
}

void TextField::setRightView(View *view)
{
    if (m_rightView && m_rightView != view)
        delete m_rightView;
    m_rightView = view;
    if (view)
        addSubview(view);
    setNeedsLayout();
}

void TextField::setKeyboardType(KeyboardType type)
{
    m_keyboardType = type;
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (type) {
    case KeyboardType::NumberPad:
        hints = Qt::ImhDigitsOnly;
        break;
    case KeyboardType::DecimalPad:
        hints = Qt::ImhFormattedNumbersOnly;
        break;
    case KeyboardType::PhonePad:
        hints = Qt::ImhDialableCharactersOnly;
        break;
    case KeyboardType::EmailAddress:
        hints = Qt::ImhEmailCharactersOnly;
        break;
    case KeyboardType::URL:
        hints = Qt::ImhUrlCharactersOnly;
        break;
    default:
        break;
    }
    m_edit->setInputMethodHints(hints);
}

int TextField::maximumLength() const
{
    return m_edit->maxLength();
}
void TextField::setMaximumLength(int length)
{
    // Zero and negative lengths become 1, so passing 0 does not lift the limit.
    m_edit->setMaxLength(std::max(1, length));
}

void TextField::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    m_edit->setEnabled(enabled);
}

void TextField::applyStyle()
{
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text, m_textColor);
    // A transparent base lets the background painted by drawBackground() show through the editor.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 64));
    m_edit->setPalette(palette);
    m_edit->setAutoFillBackground(false);
}

void TextField::edited(const QString &text)
{
    if (m_reverting)
        return;
    const QString old = m_lastText;
    // The edited range: the common prefix and suffix stay.
    int prefix = 0;
    while (prefix < old.size() && prefix < text.size() && old[prefix] == text[prefix])
        ++prefix;
    int suffix = 0;
    // The suffix may not run into the prefix. From "aa" to "aaa" the prefix is 2, which leaves no
    // old characters for a suffix, so the edit is one "a" inserted at 2.
    while (suffix < old.size() - prefix && suffix < text.size() - prefix
        && old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix])
        ++suffix;
    // From "hello" to "help" the prefix is 3 and the suffix 0, so the length is 5 - 3 - 0 = 2 and
    // the replacement "p": the range (3, 2) held "lo".
    const int length = int(old.size()) - prefix - suffix;
    const QString replacement = text.mid(prefix, text.size() - prefix - suffix);
    if (m_delegate) {
        // The native editor has made the change already, whether typed, deleted, cut or pasted.
        // The delegate is asked with the old text in place, as before any change, and the change
        // stays only when it agrees.
        const int cursor = m_edit->cursorPosition();
        m_reverting = true;
        m_edit->setText(old);
        m_reverting = false;
        if (m_delegate->textFieldShouldChangeCharacters(this, prefix, length, replacement) == false) {
            // After a refusal the cursor goes to the end of the range that was to be replaced, 3 +
            // 2 = 5 in "hello"; m_lastText is still right.
            m_edit->setCursorPosition(prefix + length);
            return;
        }
        m_reverting = true;
        m_edit->setText(text);
        // QLineEdit::setText() moves the cursor to the end and clears the modified flag, so both
        // are put back as the user's edit left them.
        m_edit->setCursorPosition(cursor);
        m_edit->setModified(true);
        m_reverting = false;
    }
    // Stored before the notices go out, so that a handler calling setText() has the last word on
    // m_lastText.
    m_lastText = text;
    sendActionsForControlEvents(EditingChanged);
    textDidChange();
}

void TextField::textDidChange()
{
    NotificationCenter::defaultCenter().postNotificationName(TextFieldTextDidChangeNotification, this);
}

void TextField::setInputAccessoryView(View *view)
{
    if (view == m_accessory)
        return;
    // Has to come before m_accessory changes, because hiding works on the bar held there.
    hideInputAccessoryView();
    m_accessory = view;
    if (!view)
        return;
    // A bar another field shows now stays where it is.
    if (!textFieldAccessoryOwners().value(view)) {
        view->setHidden(true);
        addSubview(view);
    }
    if (m_editing)
        showInputAccessoryView();
}

bool TextField::isInputAccessoryViewShown() const
{
    return m_accessory && textFieldAccessoryOwners().value(m_accessory) == this;
}

void TextField::showInputAccessoryView()
{
    Window *host = window();
    if (!m_accessory || !host)
        return;
    // Overwriting the entry takes a shared bar from the field that had it. For that field
    // isInputAccessoryViewShown() is false from now on, so its keyboard observers and its later
    // hide leave the bar alone.
    textFieldAccessoryOwners()[m_accessory] = this;
    if (m_accessory->superview() == host)
        host->bringSubviewToFront(m_accessory);
    else
        host->addOverlay(m_accessory);
    m_accessory->setHidden(false);
    placeInputAccessoryView(Keyboard::frame());
    auto &center = NotificationCenter::defaultCenter();
    center.addObserver(this, KeyboardWillShowNotification, [this](const Notification &n) {
        placeInputAccessoryView(n.userInfo.value(KeyboardFrameEndUserInfoKey).toRectF());
    });
    center.addObserver(
        this, KeyboardWillHideNotification, [this](const Notification &) { placeInputAccessoryView(QRectF()); });
}

void TextField::hideInputAccessoryView()
{
    auto &center = NotificationCenter::defaultCenter();
    // The observers go even when another field has taken the bar, so that they do not pile up when
    // editing begins again.
    center.removeObserver(this, KeyboardWillShowNotification);
    center.removeObserver(this, KeyboardWillHideNotification);
    if (!isInputAccessoryViewShown())
        return;
    textFieldAccessoryOwners().remove(m_accessory);
    m_accessory->setHidden(true);
    addSubview(m_accessory);
}

void TextField::placeInputAccessoryView(const QRectF &keyboardFrame)
{
    if (!isInputAccessoryViewShown())
        return;
    View *host = m_accessory->superview();
    if (!host)
        return;
    // A bar without a height gets the toolbar's. A bar 40 high goes to y 460 over a keyboard whose
    // top is at 500, and to 760 without a keyboard in a host 800 high.
    const qreal height = m_accessory->frame().height() > 0 ? m_accessory->frame().height() : Toolbar::Height;
    const qreal top = keyboardFrame.isEmpty() ? host->bounds().height() : keyboardFrame.top();
    m_accessory->setFrame(QRectF(0, top - height, host->bounds().width(), height));
}

bool TextField::isFirstResponder() const
{
    return m_edit->hasFocus() || m_editing;
}

bool TextField::becomeFirstResponder()
{
    if (!isEnabled())
        return false;
    if (m_editing)
        return true;
    if (m_delegate && m_delegate->textFieldShouldBeginEditing(this) == false)
        return false;
    // Set before setFocus(), whose FocusIn reaches eventFilter() at once; with the flag still
    // false this method would run again and ask the delegate twice.
    m_editing = true;
    if (m_clearsOnBegin)
        setText(QString());
    // If another field has the focus, it gets FocusOut here and so gives back a shared bar before
    // showInputAccessoryView() takes it.
    m_edit->setFocus(Qt::OtherFocusReason);
    setNeedsLayout();
    showInputAccessoryView();
    if (m_delegate)
        m_delegate->textFieldDidBeginEditing(this);
    sendActionsForControlEvents(EditingDidBegin);
    return true;
}

bool TextField::resignFirstResponder()
{
    if (!m_editing)
        return true;
    if (m_delegate && m_delegate->textFieldShouldEndEditing(this) == false)
        return false;
    // Cleared before clearFocus(), so that the resulting FocusOut does not end editing a second
    // time. When the call came from a FocusOut, the editor has already lost the focus and
    // clearFocus() is skipped.
    m_editing = false;
    if (m_edit->hasFocus())
        m_edit->clearFocus();
    setNeedsLayout();
    hideInputAccessoryView();
    if (m_delegate)
        m_delegate->textFieldDidEndEditing(this);
    sendActionsForControlEvents(EditingDidEnd);
    return true;
}

bool TextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn && !m_editing) {
            // When the delegate refuses or the field is disabled, the focus is given up again and
            // the editor does not see the event.
            if (!becomeFirstResponder()) {
                m_edit->clearFocus();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && m_editing) {
            // The delegate wants editing to go on, so the focus is fetched back. m_editing is
            // still true, so the new FocusIn starts nothing.
            if (!resignFirstResponder())
                m_edit->setFocus(Qt::OtherFocusReason);
        }
    }
    return Control::eventFilter(watched, event);
}

void TextField::touchesEnded(const Touch &touch)
{
    Control::touchesEnded(touch);
    if (isTouchInside())
        becomeFirstResponder();
}

// One rule serves the left view, the right view and the clear button. Two of the modes depend on
// m_editing, which is why both the start and the end of editing request a layout.
bool TextField::showsSideView(ViewMode mode) const
{
    switch (mode) {
    case ViewMode::Never:
        return false;
    case ViewMode::Always:
        return true;
    case ViewMode::WhileEditing:
        return m_editing;
    case ViewMode::UnlessEditing:
        return !m_editing;
    }
    return false;
}

QRectF TextField::leftViewRectForBounds(const QRectF &bounds) const
{
    if (!m_leftView)
        return QRectF();
    const QSizeF s = m_leftView->frame().size();
    return QRectF(bounds.left(), bounds.top() + (bounds.height() - s.height()) / 2, s.width(), s.height());
}

QRectF TextField::rightViewRectForBounds(const QRectF &bounds) const
{
    if (!m_rightView)
        return QRectF();
    const QSizeF s = m_rightView->frame().size();
    return QRectF(bounds.right() - s.width(), bounds.top() + (bounds.height() - s.height()) / 2, s.width(), s.height());
}

QRectF TextField::clearButtonRectForBounds(const QRectF &bounds) const
{
    return QRectF(bounds.right() - kTextFieldClearButtonMargin - kTextFieldClearButtonSize,
        bounds.top() + (bounds.height() - kTextFieldClearButtonSize) / 2, kTextFieldClearButtonSize,
        kTextFieldClearButtonSize);
}

QRectF TextField::placeholderRectForBounds(const QRectF &bounds) const
{
    return textRectForBounds(bounds);
}

bool TextField::isClearButtonShown() const
{
    return showsSideView(m_clearMode) && !text().isEmpty();
}

void TextField::clearButtonTapped()
{
    // isClearButtonShown() does not look at the enabled state, so that is tested separately.
    if (!isEnabled() || !isClearButtonShown())
        return;
    if (m_delegate && m_delegate->textFieldShouldClear(this) == false)
        return;
    setText(QString());
    // setText() announces nothing, so the control event and the notification are sent here, in the
    // same order as in edited().
    sendActionsForControlEvents(EditingChanged);
    textDidChange();
}

// Narrows the bounds in steps: insets, border, then whatever is shown at the sides. In a bordered
// field 200 wide, without insets or side views, the text runs from 7 to 193; the clear button
// begins at 200 - 6 - 19 = 175, so while it is shown the text ends there.
QRectF TextField::textRectForBounds(const QRectF &bounds) const
{
    QRectF r = bounds.marginsRemoved(m_textInsets);
    if (m_borderStyle != BorderStyle::None)
        r = r.adjusted(7, 0, -7, 0);
    if (m_leftView && showsSideView(m_leftMode))
        r.setLeft(std::max(r.left(), leftViewRectForBounds(bounds).right()));
    if (m_rightView && showsSideView(m_rightMode))
        r.setRight(std::min(r.right(), rightViewRectForBounds(bounds).left()));
    // The outer max() stops the right edge at the left one, so in a very narrow field the width
    // becomes 0 and not negative.
    if (isClearButtonShown())
        r.setRight(std::max(r.left(), std::min(r.right(), clearButtonRectForBounds(bounds).left())));
    return r;
}

QRectF TextField::editingRectForBounds(const QRectF &bounds) const
{
    return textRectForBounds(bounds);
}

void TextField::layoutSubviews()
{
    const QRectF b = bounds();
    const QRectF r = m_editing ? editingRectForBounds(b) : textRectForBounds(b);
    // The editor is placed in widget coordinates and whole pixels; a rectangle that came out
    // negative gives it a size of 0.
    const QPointF origin = widgetPoint(r.topLeft());
    m_edit->setGeometry(
        qRound(origin.x()), qRound(origin.y()), std::max(0, qRound(r.width())), std::max(0, qRound(r.height())));
    if (m_leftView) {
        m_leftView->setHidden(!showsSideView(m_leftMode));
        m_leftView->setFrame(leftViewRectForBounds(b));
    }
    if (m_rightView) {
        m_rightView->setHidden(!showsSideView(m_rightMode));
        m_rightView->setFrame(rightViewRectForBounds(b));
    }
    m_clearButton->setHidden(!isClearButtonShown());
    m_clearButton->setFrame(clearButtonRectForBounds(b));
    // Side views can be added after the button, so it is raised at each layout to stay above them.
    bringSubviewToFront(m_clearButton);
}

void TextField::drawRect(QPainter &painter, const QRectF &rect)
{
    drawBackground(painter, rect);
    if (m_placeholder.isEmpty() || !text().isEmpty())
        return;
    // Drawn here rather than by the native editor, so that it may lie outside the text's area.
    const QRectF r = placeholderRectForBounds(bounds());
    painter.save();
    painter.setClipRect(r);
    painter.setFont(font());
    painter.setPen(QColor(0, 0, 0, 64));
    const Qt::Alignment horizontal = m_alignment == TextAlignment::Center ? Qt::AlignHCenter
        : m_alignment == TextAlignment::Right                             ? Qt::AlignRight
                                                                          : Qt::AlignLeft;
    // The editor keeps a small margin before its text; the placeholder starts where the text would.
    const QRectF textArea = r.adjusted(2, 0, 0, 0);
    const QString shown = painter.fontMetrics().elidedText(m_placeholder, Qt::ElideRight, int(textArea.width()));
    painter.drawText(textArea, int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
    painter.restore();
}

void TextField::drawBackground(QPainter &painter, const QRectF &rect)
{
    // An image replaces the drawn border altogether, though textRectForBounds() still goes by
    // m_borderStyle.
    if (!m_background.isNull()) {
        m_background.draw(painter, rect);
        return;
    }
    switch (m_borderStyle) {
    case BorderStyle::None:
        break;
    case BorderStyle::Line:
        painter.setPen(QPen(QColor(0, 0, 0, 128), 1));
        painter.setBrush(Qt::NoBrush);
        // A pen 1 wide is centred on its path, so the inset of 0.5 keeps the stroke inside: for a
        // rectangle from 0 to 200 it covers 0 to 1 and 199 to 200.
        painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    case BorderStyle::Bezel:
    case BorderStyle::RoundedRect:
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 0, 0, 50), 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        break;
    }
}

} // namespace platform::ui
