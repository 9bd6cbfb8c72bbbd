/*
 * Builds a modal-looking question box as an ordinary view and runs it from presentation to
 * dismissal. Setters change the stored title, message, style or button titles and then call
 * rebuild(), which makes the subviews match; layoutSubviews() later places them and sizes the box
 * to its content. show() registers the alert in the shared g_visible list, and a tap goes through
 * tapButton() into dismissWithClickedButtonIndex(), which unregisters it, reports the index and
 * queues deletion. Delegate and handler calls can run arbitrary code, so the tap and dismissal
 * paths hold a QPointer to the alert and check it before going on.
 */
#include "AlertView.h"

#include "Animation.h"
#include "Application.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "TextField.h"
#include "Window.h"

#include <QtCore/QPointer>

namespace platform::ui {

namespace {
// Alerts from show() until dismissal or destruction, in the order shown. The entries do not own
// the alerts; a QPointer turns null when its alert is destroyed, so readers must skip null
// entries.
std::vector<QPointer<AlertView>> g_visible;
constexpr qreal BoxWidth = 270;
constexpr qreal ButtonHeight = 44;
} // namespace

// The delegate is stored as a plain pointer and not owned, so it must outlive the alert or be
// cleared with setDelegate(nullptr). The closing rebuild() may already ask it about the first
// other button, before the caller has the new alert's pointer.
AlertView::AlertView(const QString &title, const QString &message, AlertViewDelegate *delegate,
    const QString &cancelButtonTitle, const QStringList &otherButtonTitles)
    : m_title(title)
    , m_message(message)
    , m_delegate(delegate)
{
    // The alert itself is the dimmed backdrop (alpha 102 of 255 is 40 %) and stretches with its
    // superview; m_box is the panel that holds the content.
    setBackgroundColor(QColor(0, 0, 0, 102));
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_box = new View;
    m_box->setBackgroundColor(QColor(248, 248, 248));
    m_box->setCornerRadius(12);
    addSubview(m_box);
    m_titleLabel = new Label;
    m_titleLabel->setFont(Font::boldSystemFont(17));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setNumberOfLines(0);
    m_messageLabel = new Label;
    m_messageLabel->setFont(Font::systemFont(13));
    m_messageLabel->setTextAlignment(TextAlignment::Center);
    m_messageLabel->setNumberOfLines(0);
    m_box->addSubview(m_titleLabel);
    m_box->addSubview(m_messageLabel);
    // An empty cancel title adds no button and leaves m_cancelIndex at -1. With cancel "No" and
    // others "Yes", "Later" the indexes are 0, 1, 2; without a cancel title "Yes" would be 0.
    if (!cancelButtonTitle.isEmpty()) {
        m_buttons << cancelButtonTitle;
        m_cancelIndex = 0;
    }
    for (const QString &other : otherButtonTitles)
        m_buttons << other;
    rebuild();
}

AlertView::~AlertView()
{
    // QPointers are cleared later, in the QObject destructor, so this alert's entry still compares
    // equal to this here. Null entries left by others are swept out in the same pass.
    g_visible.erase(std::remove_if(g_visible.begin(), g_visible.end(),
                        [this](const QPointer<AlertView> &a) { return !a || a == this; }),
        g_visible.end());
}

void AlertView::setTitle(const QString &title)
{
    m_title = title;
    rebuild();
}

void AlertView::setMessage(const QString &message)
{
    m_message = message;
    rebuild();
}

void AlertView::setAlertViewStyle(Style style)
{
    m_style = style;
    rebuild();
}

// Returns the new button's index, the one later reported to the delegate and onDismiss. Adding to
// two existing buttons returns 2.
int AlertView::addButtonWithTitle(const QString &title)
{
    m_buttons << title;
    rebuild();
    return int(m_buttons.size()) - 1;
}

QString AlertView::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : QString();
}

// Gives the lowest index that is not the cancel button: 1 when cancel is 0, 0 when there is no
// cancel button, and -1 when no other button exists.
int AlertView::firstOtherButtonIndex() const
{
    for (int i = 0; i < m_buttons.size(); ++i)
        if (i != m_cancelIndex)
            return i;
    return -1;
}

TextField *AlertView::textFieldAtIndex(int index) const
{
    return index >= 0 && index < int(m_fields.size()) ? m_fields[index] : nullptr;
}

// Brings the subviews in line with the stored state. Text fields are added or removed only to
// reach the wanted number, so what the user typed survives a change of title or buttons. Buttons
// are all remade, because each one's handler captures its index and its font depends on the cancel
// index.
void AlertView::rebuild()
{
    m_titleLabel->setText(m_title);
    m_messageLabel->setText(m_message);
    // Default wants no field, LoginAndPasswordInput two, and both single-input styles one.
    const int wantedFields = m_style == Style::Default ? 0 : (m_style == Style::LoginAndPasswordInput ? 2 : 1);
    while (int(m_fields.size()) > wantedFields) {
        delete m_fields.back();
        m_fields.pop_back();
    }
    while (int(m_fields.size()) < wantedFields) {
        auto *field = new TextField;
        field->setBorderStyle(TextField::BorderStyle::Line);
        field->setFont(Font::systemFont(13));
        m_box->addSubview(field);
        m_fields.push_back(field);
        // The handler holds a QPointer, not this, so an edit reported after the alert is gone does
        // nothing.
        QPointer<AlertView> self(this);
        field->addTarget(
            [self](Control *) {
                if (self)
                    self->updateFirstOtherEnabled();
            },
            Control::EditingChanged);
    }
    if (m_style == Style::SecureTextInput)
        m_fields[0]->setSecureTextEntry(true);
    if (m_style == Style::LoginAndPasswordInput)
        m_fields[1]->setSecureTextEntry(true);
    for (Button *b : m_buttonViews)
        delete b;
    m_buttonViews.clear();
    for (int i = 0; i < m_buttons.size(); ++i) {
        auto *button = new Button(Button::Type::System);
        button->setTitle(m_buttons[i]);
        button->titleLabel()->setFont(i == m_cancelIndex ? Font::boldSystemFont(17) : Font::systemFont(17));
        button->setBorderColor(QColor(0, 0, 0, 40));
        button->setBorderWidth(0.5);
        QPointer<AlertView> self(this);
        button->addTarget(
            [self, i](Control *) {
                if (self)
                    self->tapButton(i);
            },
            Control::TouchUpInside);
        m_box->addSubview(button);
        m_buttonViews.push_back(button);
    }
    // The new buttons have not been given their enabled state yet, so the delegate is asked again
    // on each rebuild as well as on each edit.
    updateFirstOtherEnabled();
    setNeedsLayout();
}

void AlertView::updateFirstOtherEnabled()
{
    const int first = firstOtherButtonIndex();
    // Covers the -1 of an alert without other buttons as well as an index with no button view.
    if (first < 0 || first >= int(m_buttonViews.size()))
        return;
    // The delegate's answer is optional, and an empty optional compares unequal to false. So no
    // delegate, no answer and true all enable the button; an explicit false alone disables it.
    const bool enabled = !m_delegate || m_delegate->alertViewShouldEnableFirstOtherButton(this) != false;
    m_buttonViews[first]->setEnabled(enabled);
}

// Stacks the content downwards with y as the running offset, which ends up as the box height. With
// a title 20 high, a message 16 high, one field and two buttons, y goes 20, 44, 76, 106, 150. The
// box is therefore framed last.
void AlertView::layoutSubviews()
{
    // Leaves a margin of 16 on each side: 270 - 32 = 238.
    const qreal inner = BoxWidth - 32;
    qreal y = 20;
    const QSizeF title = m_title.isEmpty() ? QSizeF() : m_titleLabel->sizeThatFits(QSizeF(inner, 0));
    m_titleLabel->setFrame(QRectF(16, y, inner, title.height()));
    y += title.height() + (m_title.isEmpty() ? 0 : 4);
    const QSizeF message = m_message.isEmpty() ? QSizeF() : m_messageLabel->sizeThatFits(QSizeF(inner, 0));
    m_messageLabel->setFrame(QRectF(16, y, inner, message.height()));
    y += message.height() + 16;
    for (TextField *field : m_fields) {
        field->setFrame(QRectF(16, y, inner, 26));
        y += 30;
    }
    // Two buttons share a row; more are stacked, the cancel button last.
    const int count = int(m_buttonViews.size());
    if (count == 2) {
        // Puts the cancel button on the left whichever of the two indexes it has; without a cancel
        // button, index 0 goes left.
        const int left = m_cancelIndex == 1 ? 1 : 0;
        m_buttonViews[left]->setFrame(QRectF(0, y, BoxWidth / 2, ButtonHeight));
        m_buttonViews[1 - left]->setFrame(QRectF(BoxWidth / 2, y, BoxWidth / 2, ButtonHeight));
        y += ButtonHeight;
    } else {
        // Also handles a single button or none. With cancel at 0 and others 1 and 2, button 1
        // lands at y, button 2 at y + 44 and cancel at y + 88.
        for (int i = 0; i < count; ++i) {
            if (i == m_cancelIndex)
                continue;
            m_buttonViews[i]->setFrame(QRectF(0, y, BoxWidth, ButtonHeight));
            y += ButtonHeight;
        }
        if (m_cancelIndex >= 0 && m_cancelIndex < count) {
            m_buttonViews[m_cancelIndex]->setFrame(QRectF(0, y, BoxWidth, ButtonHeight));
            y += ButtonHeight;
        }
    }
    const QRectF b = bounds();
    m_box->setFrame(
        QRectF(roundHalfAway(b.center().x() - BoxWidth / 2), roundHalfAway(b.center().y() - y / 2), BoxWidth, y));
}

void AlertView::show()
{
    if (m_shown)
        return;
    // Set before the delegate is called, so a show() from inside willPresentAlertView() returns at
    // once.
    m_shown = true;
    if (m_delegate)
        m_delegate->willPresentAlertView(this);
    // Without a key window the alert is not laid over anything, yet it is still listed and
    // announced below, and tapButton() can answer it.
    if (Window *window = Window::keyWindow()) {
        setFrame(window->bounds());
        window->addOverlay(this);
        layoutIfNeeded();
        if (!m_fields.empty())
            m_fields.front()->becomeFirstResponder();
    }
    g_visible.emplace_back(this);
    Application::shared().notifyAlertShown(this);
    if (m_delegate)
        m_delegate->didPresentAlertView(this);
}

// Ignores taps before show(), during or after dismissal, and on indexes out of range.
void AlertView::tapButton(int index)
{
    if (!m_shown || m_dismissing || index < 0 || index >= m_buttons.size())
        return;
    // The click handler may delete the alert, hence the check. It may also dismiss the alert
    // itself with another index; the dismissal below then returns early and the first index
    // stands.
    QPointer<AlertView> self(this);
    if (m_delegate)
        m_delegate->alertViewClickedButtonAtIndex(this, index);
    if (self)
        dismissWithClickedButtonIndex(index, true);
}

// Takes the alert off screen and reports in a fixed order: will-dismiss, removal, observers,
// did-dismiss, onDismiss, deletion. The index is passed on without a range check.
void AlertView::dismissWithClickedButtonIndex(int index, bool)
{
    if (!m_shown || m_dismissing)
        return;
    // Set before any outside call, because ending the edit or telling the delegate can lead back
    // here; a second dismissal then stops at the guard above.
    m_dismissing = true;
    QPointer<AlertView> self(this);
    endEditing(true);
    if (m_delegate)
        m_delegate->alertViewWillDismissWithButtonIndex(this, index);
    if (!self)
        return;
    removeFromSuperview();
    // The state and the list are updated before observers and delegate hear of the dismissal, so
    // they see an alert that is no longer shown or listed.
    m_shown = false;
    g_visible.erase(std::remove_if(g_visible.begin(), g_visible.end(),
                        [this](const QPointer<AlertView> &a) { return !a || a == this; }),
        g_visible.end());
    Application::shared().notifyAlertDismissed(this, index);
    if (m_delegate)
        m_delegate->alertViewDidDismissWithButtonIndex(this, index);
    if (!self)
        return;
    // The handler is moved into a local so it outlives the alert should it delete it. A moved-from
    // std::function has an unspecified state, so the member is cleared explicitly before the call.
    if (auto handler = std::move(onDismiss)) {
        onDismiss = nullptr;
        handler(index);
    }
    if (self)
        deleteLater();
}

std::vector<AlertView *> AlertView::visibleAlerts()
{
    // Returns a snapshot of plain pointers; one of them may dangle once its alert is deleted, so
    // the list should not be kept.
    std::vector<AlertView *> list;
    for (const auto &a : g_visible)
        if (a)
            list.push_back(a);
    return list;
}

} // namespace platform::ui
