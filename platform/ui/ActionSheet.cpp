/*
 * Shows a list of buttons over a window and reports the chosen index to the delegate, the
 * application and onDismiss before the sheet deletes itself. Changes to the title or buttons go
 * through rebuild(), which remakes the button views in index order; layoutSubviews() then places
 * them in a popover beside the anchor or in a column at the bottom. Both show methods end in
 * present(), and a tap runs from tapButton() to dismissWithClickedButtonIndex(). These two hold a
 * QPointer to the sheet, because a delegate callback may delete it.
 */
#include "ActionSheet.h"

#include "Application.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "Window.h"
#include "platform/Device.h"

#include <QtCore/QPointer>

namespace platform::ui {

namespace {
constexpr qreal RowHeight = 50;
constexpr qreal PopoverWidth = 272;
} // namespace

ActionSheet::ActionSheet(const QString &title, ActionSheetDelegate *delegate, const QString &cancelButtonTitle,
    const QString &destructiveButtonTitle, const QStringList &otherButtonTitles)
    : m_title(title)
    , m_delegate(delegate)
{
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_box = new View;
    m_box->setBackgroundColor(QColor(248, 248, 248));
    m_box->setCornerRadius(10);
    addSubview(m_box);
    m_titleLabel = new Label;
    m_titleLabel->setFont(Font::systemFont(13));
    m_titleLabel->setTextColor(QColor(143, 143, 143));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setNumberOfLines(0);
    m_box->addSubview(m_titleLabel);
    // With "Delete" as destructive, "Copy" and "Move" as others and "Cancel", the indices are 0,
    // 1, 2 and 3. An empty destructive or cancel title adds no button and leaves its index at -1.
    if (!destructiveButtonTitle.isEmpty()) {
        m_destructiveIndex = 0;
        m_buttons << destructiveButtonTitle;
    }
    m_buttons << otherButtonTitles;
    if (!cancelButtonTitle.isEmpty()) {
        m_cancelIndex = int(m_buttons.size());
        m_buttons << cancelButtonTitle;
    }
    rebuild();
}

void ActionSheet::setTitle(const QString &title)
{
    m_title = title;
    rebuild();
}

int ActionSheet::addButtonWithTitle(const QString &title)
{
    m_buttons << title;
    rebuild();
    return int(m_buttons.size()) - 1;
}

QString ActionSheet::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : QString();
}

int ActionSheet::firstOtherButtonIndex() const
{
    for (int i = 0; i < m_buttons.size(); ++i)
        if (i != m_cancelIndex && i != m_destructiveIndex)
            return i;
    return -1;
}

bool ActionSheet::isPopover() const
{
    // The anchor is set only by showFromRect(), so a sheet from showInView() is a column on a
    // tablet too.
    return m_anchor && Device::current().userInterfaceIdiom() == Device::UserInterfaceIdiom::Pad;
}

void ActionSheet::rebuild()
{
    m_titleLabel->setText(m_title);
    // Views are remade from scratch so that view i matches m_buttons[i] and the index its target
    // captured. Deleting each one also covers a cancel button that layoutSubviews() has moved out
    // of the box.
    for (Button *b : m_buttonViews)
        delete b;
    m_buttonViews.clear();
    for (int i = 0; i < m_buttons.size(); ++i) {
        auto *button = new Button(Button::Type::System);
        button->setTitle(m_buttons[i]);
        button->titleLabel()->setFont(i == m_cancelIndex ? Font::boldSystemFont(20) : Font::systemFont(20));
        if (i == m_destructiveIndex)
            button->setTitleColor(QColor(255, 59, 48));
        button->setBackgroundColor(QColor(248, 248, 248));
        button->setBorderColor(QColor(0, 0, 0, 30));
        button->setBorderWidth(0.5);
        QPointer<ActionSheet> self(this);
        button->addTarget(
            [self, i](Control *) {
                if (self)
                    self->tapButton(i);
            },
            Control::TouchUpInside);
        m_box->addSubview(button);
        m_buttonViews.push_back(button);
    }
    setNeedsLayout();
}

void ActionSheet::layoutSubviews()
{
    const QRectF b = bounds();
    const bool popover = isPopover();
    // A column keeps 8 points free on each side up to a width of 400: bounds 375 wide give 359,
    // bounds 1024 wide give 400.
    const qreal width = popover ? PopoverWidth : std::min<qreal>(b.width() - 16, 400);
    qreal y = 0;
    if (!m_title.isEmpty()) {
        const QSizeF t = m_titleLabel->sizeThatFits(QSizeF(width - 32, 0));
        m_titleLabel->setFrame(QRectF(16, 12, width - 32, t.height()));
        y = t.height() + 24;
    }
    for (int i = 0; i < int(m_buttonViews.size()); ++i) {
        Button *button = m_buttonViews[i];
        const bool cancel = i == m_cancelIndex;
        button->setHidden(cancel && popover);
        // The cancel button takes no row in the box, so y ends as the height of the title and the
        // other rows alone.
        if (cancel)
            continue;
        button->setFrame(QRectF(0, y, width, RowHeight));
        y += RowHeight;
    }
    if (popover) {
        const QRectF anchor = convertRectFromView(*m_anchor, nullptr);
        qreal x = std::clamp(anchor.center().x() - width / 2, b.left() + 8, b.right() - 8 - width);
        // The box goes below the anchor, else above it, but no higher than the top margin. In
        // bounds from 0 to 768, an anchor from 700 to 740 and a height of 150 give 748 + 150 >
        // 760, so top becomes 700 - 8 - 150 = 542.
        qreal top = anchor.bottom() + 8;
        if (top + y > b.bottom() - 8)
            top = std::max(b.top() + 8, anchor.top() - 8 - y);
        m_box->setFrame(QRectF(x, top, width, y));
        return;
    }
    // Three rows without a title plus a cancel button give y = 150 and total = 208: the box spans
    // 216 to 66 points above the bottom, and the cancel button starts at 58, leaving a gap of 8.
    qreal total = y;
    if (m_cancelIndex >= 0 && m_cancelIndex < int(m_buttonViews.size()))
        total += RowHeight + 8;
    const qreal left = roundHalfAway(b.center().x() - width / 2);
    m_box->setFrame(QRectF(left, b.bottom() - 8 - total, width, y));
    if (m_cancelIndex >= 0 && m_cancelIndex < int(m_buttonViews.size())) {
        Button *cancel = m_buttonViews[m_cancelIndex];
        // The cancel button sits apart, below the box, as a subview of the sheet.
        if (cancel->superview() != this)
            addSubview(cancel);
        cancel->setCornerRadius(10);
        cancel->setFrame(QRectF(left, b.bottom() - 8 - RowHeight, width, RowHeight));
    }
}

void ActionSheet::showInView(View *view)
{
    present(view, std::nullopt);
}

void ActionSheet::showFromRect(const QRectF &rect, View *view, bool)
{
    // The anchor is kept in window coordinates; without a view the rectangle is taken to be in
    // them already.
    present(view, view ? std::optional<QRectF>(view->convertRectToView(rect, nullptr)) : std::optional<QRectF>(rect));
}

void ActionSheet::present(View *view, const std::optional<QRectF> &anchor)
{
    if (m_shown)
        return;
    m_shown = true;
    // Must be set before isPopover() is asked, which reads it; only a column dims the window
    // behind it.
    m_anchor = anchor;
    if (!isPopover())
        setBackgroundColor(QColor(0, 0, 0, 102));
    if (m_delegate)
        m_delegate->willPresentActionSheet(this);
    Window *window = view ? view->window() : nullptr;
    if (!window)
        window = Window::keyWindow();
    if (window) {
        setFrame(window->bounds());
        window->addOverlay(this);
        layoutIfNeeded();
    }
    Application::shared().notifyActionSheetShown(this);
    if (m_delegate)
        m_delegate->didPresentActionSheet(this);
}

void ActionSheet::touchesEnded(const Touch &touch)
{
    // A tap beside the box cancels.
    if (!m_box->frame().contains(touch.locationInView(this)))
        tapButton(m_cancelIndex >= 0 ? m_cancelIndex : -1);
}

void ActionSheet::tapButton(int index)
{
    if (!m_shown || m_dismissing)
        return;
    QPointer<ActionSheet> self(this);
    if (index < 0 || index >= m_buttons.size()) {
        // A cancel without a cancel button.
        if (m_delegate)
            m_delegate->actionSheetCancel(this);
        if (self)
            dismissWithClickedButtonIndex(-1, true);
        return;
    }
    if (m_delegate)
        m_delegate->actionSheetClickedButtonAtIndex(this, index);
    // A delegate that has already dismissed the sheet in its callback makes this call return at
    // once.
    if (self)
        dismissWithClickedButtonIndex(index, true);
}

void ActionSheet::dismissWithClickedButtonIndex(int index, bool)
{
    if (!m_shown || m_dismissing)
        return;
    // Set before the delegate is told, so a tap or a second dismissal from within the callback is
    // ignored.
    m_dismissing = true;
    QPointer<ActionSheet> self(this);
    if (m_delegate)
        m_delegate->actionSheetWillDismissWithButtonIndex(this, index);
    if (!self)
        return;
    removeFromSuperview();
    m_shown = false;
    Application::shared().notifyActionSheetDismissed(this, index);
    if (m_delegate)
        m_delegate->actionSheetDidDismissWithButtonIndex(this, index);
    if (!self)
        return;
    // The handler is moved to a local first, so it outlives the sheet if it deletes the sheet
    // while running.
    if (auto handler = std::move(onDismiss)) {
        onDismiss = nullptr;
        handler(index);
    }
    // Deletion is put off to the event loop because a button of this sheet may still be delivering
    // the tap that led here.
    if (self)
        deleteLater();
}

} // namespace platform::ui
