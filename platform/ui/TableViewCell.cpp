/*
 * Builds a table row out of child views and keeps them in step with its selection, editing and
 * accessory settings. The setters store a value and then call a private update method, which
 * rebuilds a button or glyph or switches the selected background. Changes that move things end in
 * setNeedsLayout(), and layoutSubviews() then works out the frames from the current members. Taps
 * on the built-in buttons are handed to the table through m_table and do nothing while it is null.
 * Changes of editing or delete confirmation are wrapped in the two transition hooks, which
 * subclasses can override.
 */
#include "TableViewCell.h"

#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "TableView.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace platform::ui {

namespace {

// The chevron, check mark and detail button the accessory types show.
class AccessoryGlyph : public View
{
public:
    enum Kind { Chevron, Check };
    // The frame is fixed by kind, 8 by 13 for the chevron and 14 by 13 for the check mark.
    // layoutSubviews() reads this size back when it places the accessory.
    AccessoryGlyph(Kind kind)
        : View(QRectF(0, 0, kind == Chevron ? 8 : 14, 13))
        , m_kind(kind)
    {
        // The glyph is only a picture, so touches on it are left to the row.
        setUserInteractionEnabled(false);
    }

    void drawRect(QPainter &painter, const QRectF &r) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        if (m_kind == Chevron) {
            painter.setPen(QPen(QColor(199, 199, 204), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            // In an 8 by 13 rectangle the stroke runs from (1.5, 1.5) to the tip at (6.5, 6.5) and
            // back to (1.5, 11.5). The margin leaves room for the 2 wide pen.
            path.moveTo(r.left() + 1.5, r.top() + 1.5);
            path.lineTo(r.right() - 1.5, r.center().y());
            path.lineTo(r.left() + 1.5, r.bottom() - 1.5);
        } else {
            // The check mark follows the view's tint, while the chevron has a fixed grey.
            painter.setPen(QPen(tintColor(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            path.moveTo(r.left() + 1, r.center().y());
            path.lineTo(r.left() + r.width() * 0.38, r.bottom() - 1.5);
            path.lineTo(r.right() - 1, r.top() + 1);
        }
        painter.drawPath(path);
    }

private:
    Kind m_kind;
};

} // namespace

// The content view, image view and text label exist from here on, so other methods use them
// without a null test. The detail label is made for the non-default styles only and has to be
// tested, or the style known, before use.
TableViewCell::TableViewCell(Style style, const QString &reuseIdentifier)
    : View(QRectF(0, 0, 320, 44))
    , m_style(style)
    , m_reuseIdentifier(reuseIdentifier)
{
    setBackgroundColor(Qt::white);
    m_contentView = new View(bounds());
    m_contentView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(m_contentView);
    m_imageView = new ImageView;
    m_textLabel = new Label;
    m_textLabel->setFont(Font::systemFont(style == Style::Subtitle ? 18 : 17));
    m_contentView->addSubview(m_imageView);
    m_contentView->addSubview(m_textLabel);
    if (style != Style::Default) {
        m_detailTextLabel = new Label;
        switch (style) {
        case Style::Value1:
            m_detailTextLabel->setFont(Font::systemFont(17));
            m_detailTextLabel->setTextColor(QColor(142, 142, 147));
            m_detailTextLabel->setTextAlignment(TextAlignment::Right);
            break;
        case Style::Value2:
            m_textLabel->setFont(Font::boldSystemFont(12));
            m_textLabel->setTextColor(QColor(0, 122, 255));
            m_textLabel->setTextAlignment(TextAlignment::Right);
            m_detailTextLabel->setFont(Font::boldSystemFont(15));
            break;
        case Style::Subtitle:
            m_detailTextLabel->setFont(Font::systemFont(12));
            break;
        // Ruled out by the test around the switch; listed so that every style has a case.
        case Style::Default:
            break;
        }
        m_contentView->addSubview(m_detailTextLabel);
    }
}

TableViewCell::~TableViewCell()
{
    // A cell deleted by its owner while shown must not stay in the table's rows.
    if (m_table)
        m_table->forgetCell(this);
}

// Clears only selection, highlight, delete confirmation and alpha. Texts, image, accessories and
// editing state carry over from the previous row, so whoever fills the cell must set them even
// when they are empty. An override should call this one to keep the reset.
void TableViewCell::prepareForReuse()
{
    setSelected(false);
    setHighlighted(false);
    setShowingDeleteConfirmation(false);
    setAlpha(1);
}

void TableViewCell::setAccessoryType(AccessoryType type)
{
    m_accessoryType = type;
    updateAccessory();
}

void TableViewCell::setAccessoryView(View *view)
{
    // The old view is deleted, since the cell owns it, but passing the same view again must not
    // destroy it. QPointer turns null if the view was destroyed elsewhere, so it is never deleted
    // twice.
    if (m_accessoryView && m_accessoryView != view)
        delete m_accessoryView.data();
    m_accessoryView = view;
    if (view) {
        // The cell places its accessory at its own size; the cell's growth never stretches it.
        view->setAutoresizingMask(AutoresizingNone);
        addSubview(view);
    }
    updateAccessory();
}

void TableViewCell::setEditingAccessoryType(AccessoryType type)
{
    m_editingAccessoryType = type;
    updateAccessory();
}

void TableViewCell::setEditingAccessoryView(View *view)
{
    if (m_editingAccessoryView && m_editingAccessoryView != view)
        delete m_editingAccessoryView.data();
    m_editingAccessoryView = view;
    if (view)
        addSubview(view);
    updateAccessory();
}

// Picks the accessory for the current mode. A custom view for that mode wins over the type;
// without one, a built-in view is made afresh from the type. For example, a cell with an
// accessoryView and an editingAccessoryType of Checkmark shows the view normally and the check
// mark while editing.
void TableViewCell::updateAccessory()
{
    delete m_builtInAccessory;
    m_builtInAccessory = nullptr;
    View *custom = m_editing ? m_editingAccessoryView.data() : m_accessoryView.data();
    // Both custom views stay subviews of the cell all the time; switching mode only swaps which
    // one is hidden.
    if (m_accessoryView)
        m_accessoryView->setHidden(m_editing);
    if (m_editingAccessoryView)
        m_editingAccessoryView->setHidden(!m_editing);
    const AccessoryType type = m_editing ? m_editingAccessoryType : m_accessoryType;
    if (!custom && type != AccessoryType::None) {
        switch (type) {
        case AccessoryType::DisclosureIndicator:
            m_builtInAccessory = new AccessoryGlyph(AccessoryGlyph::Chevron);
            break;
        case AccessoryType::Checkmark:
            m_builtInAccessory = new AccessoryGlyph(AccessoryGlyph::Check);
            break;
        case AccessoryType::DetailDisclosureButton:
        case AccessoryType::DetailButton: {
            auto *button = new Button(Button::Type::DetailDisclosure);
            button->setBorderWidth(1);
            button->setBorderColor(tintColor());
            button->setCornerRadius(11);
            button->setFrame(QRectF(0, 0, 22, 22));
            button->addTarget(
                [this](Control *) {
                    // Tested at the time of the tap, because the cell may have joined or left a
                    // table since the button was made.
                    if (m_table)
                        m_table->accessoryTapped(this);
                },
                Control::TouchUpInside);
            m_builtInAccessory = button;
            break;
        }
        case AccessoryType::None:
            break;
        }
        if (m_builtInAccessory)
            addSubview(m_builtInAccessory);
    }
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(View *view)
{
    if (m_backgroundView && m_backgroundView != view)
        delete m_backgroundView.data();
    m_backgroundView = view;
    if (view) {
        // Index 0 keeps this view behind the selected background, which is inserted directly below
        // the content view.
        insertSubview(view, 0);
        view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        view->setFrame(bounds());
    }
}

void TableViewCell::setSelectedBackgroundView(View *view)
{
    if (m_selectedBackgroundView && m_selectedBackgroundView != view)
        delete m_selectedBackgroundView.data();
    m_selectedBackgroundView = view;
    if (view) {
        insertSubviewBelow(view, m_contentView);
        view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        view->setFrame(bounds());
    }
    // The new view must be shown or hidden to match the present state, and a default background
    // already in use must give way to it.
    applyHighlight();
}

// The animation flag is ignored here: the look changes at once. Selection and highlight are
// separate flags, so ending a touch highlight leaves a selected row lit.
void TableViewCell::setSelected(bool selected, bool)
{
    m_selected = selected;
    applyHighlight();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    m_highlighted = highlighted;
    applyHighlight();
}

// Derives the whole selected look from the two flags and the selection style, so it can be called
// at any time and repeatedly. With SelectionStyle::None the flags are still stored, but nothing
// lights up.
void TableViewCell::applyHighlight()
{
    const bool on = (m_selected || m_highlighted) && m_selectionStyle != SelectionStyle::None;
    View *selectedBackground = m_selectedBackgroundView;
    if (!selectedBackground && on) {
        // Made the first time it is needed, then kept and only hidden, so rows that are never
        // touched do not carry the extra view.
        if (!m_defaultSelectedBackground) {
            m_defaultSelectedBackground = new View(bounds());
            m_defaultSelectedBackground->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
            insertSubviewBelow(m_defaultSelectedBackground, m_contentView);
        }
        // Set on each pass because the selection style may have changed since the view was made.
        // Gray and Default share the grey.
        m_defaultSelectedBackground->setBackgroundColor(
            m_selectionStyle == SelectionStyle::Blue ? QColor(0, 122, 255) : QColor(217, 217, 217));
        selectedBackground = m_defaultSelectedBackground;
    }
    if (m_defaultSelectedBackground)
        m_defaultSelectedBackground->setHidden(!on || m_selectedBackgroundView);
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setHidden(!on);
    // The content view lies in front of the selected background, so its own colour is reset here.
    // A colour given to it from outside lasts only until the next call.
    m_contentView->setBackgroundColor(QColor());
    m_textLabel->setHighlighted(on);
    if (m_detailTextLabel)
        m_detailTextLabel->setHighlighted(on);
    m_imageView->setHighlighted(on);
}

int TableViewCell::state() const
{
    return (m_editing ? StateShowingEditControlMask : 0)
        | (m_showingDeleteConfirmation ? StateShowingDeleteConfirmationMask : 0);
}

void TableViewCell::setEditing(bool editing, bool)
{
    if (editing == m_editing)
        return;
    // The target state is worked out before anything changes, as willTransitionToState() must run
    // first. Entering with the delete button showing gives 1 | 2 = 3; leaving gives 0, because the
    // button goes too.
    const int next = (editing ? StateShowingEditControlMask : 0)
        | (editing && m_showingDeleteConfirmation ? StateShowingDeleteConfirmationMask : 0);
    willTransitionToState(next);
    // Must come before the update calls below, which read m_editing to decide what to build.
    m_editing = editing;
    // Calls the inner method, not setShowingDeleteConfirmation(), so that the hooks run once for
    // the whole change and not a second time for the button.
    if (!editing)
        updateDeleteConfirmation(false);
    updateEditingControl();
    updateAccessory();
    didTransitionToState(next);
}

// Replaces the control according to m_editing and m_editingStyle. The style should be set before
// editing starts, since setEditingStyle() by itself does not rebuild the button.
void TableViewCell::updateEditingControl()
{
    delete m_editingControl;
    m_editingControl = nullptr;
    // No layout is requested on this path; in setEditing() the updateAccessory() call that follows
    // does so.
    if (!m_editing || m_editingStyle == EditingStyle::None)
        return;
    auto *control = new Button(Button::Type::Custom, QRectF(0, 0, 22, 22));
    const bool insert = m_editingStyle == EditingStyle::Insert;
    control->setBackgroundColor(insert ? QColor(76, 217, 100) : QColor(255, 59, 48));
    control->setCornerRadius(11);
    control->setTitle(insert ? QStringLiteral("+") : QStringLiteral("\u2212"));
    control->titleLabel()->setFont(Font::boldSystemFont(17));
    control->addTarget(
        [this](Control *) {
            if (m_table)
                m_table->editingControlTapped(this);
        },
        Control::TouchUpInside);
    m_editingControl = control;
    addSubview(control);
    setNeedsLayout();
}

void TableViewCell::setShowingDeleteConfirmation(bool showing)
{
    if (showing == m_showingDeleteConfirmation)
        return;
    // Only the confirmation bit changes and the editing bit is kept: showing the button while
    // editing goes from 1 to 3, hiding it goes back to 1.
    const int next
        = (state() & ~StateShowingDeleteConfirmationMask) | (showing ? StateShowingDeleteConfirmationMask : 0);
    willTransitionToState(next);
    updateDeleteConfirmation(showing);
    didTransitionToState(next);
}

// Does the work without calling the transition hooks; callers run those themselves. The button is
// made anew at each showing, so its title is asked of the table each time.
void TableViewCell::updateDeleteConfirmation(bool showing)
{
    if (showing == m_showingDeleteConfirmation)
        return;
    m_showingDeleteConfirmation = showing;
    delete m_deleteButton;
    m_deleteButton = nullptr;
    if (showing) {
        auto *button = new Button(Button::Type::Custom);
        button->setBackgroundColor(QColor(255, 59, 48));
        button->setTitle(m_table ? m_table->deleteConfirmationTitle(this) : tr("Delete"));
        button->titleLabel()->setFont(Font::systemFont(17));
        button->setContentEdgeInsets(EdgeInsets(15, 0, 15, 0));
        button->addTarget(
            [this](Control *) {
                if (m_table)
                    m_table->deleteConfirmed(this);
            },
            Control::TouchUpInside);
        m_deleteButton = button;
        addSubview(button);
    }
    setNeedsLayout();
}

// Stores what the table wants drawn. The inset is kept apart from the cell's own, which takes
// precedence in drawRect() once it has been set.
void TableViewCell::setSeparator(bool visible, const QColor &color, const EdgeInsets &tableInset)
{
    m_separatorVisible = visible;
    m_separatorColor = color;
    m_tableSeparatorInset = tableInset;
    update();
}

// Takes space from both sides, gives the rest to the content view, then arranges the image and
// labels within it. The order matters: each step narrows left or right for the next, and the
// content view needs its new frame before its bounds are read.
void TableViewCell::layoutSubviews()
{
    const QRectF b = bounds();
    qreal left = 0, right = b.width();
    if (m_editingControl) {
        m_editingControl->setFrame(QRectF(8, roundHalfAway((b.height() - 22) / 2), 22, 22));
        // 38 is the control's 8 margin, its 22 width and another 8. Without indenting, the content
        // starts at the edge and the control lies over it.
        if (m_indentWhileEditing)
            left = 38;
    }
    if (m_deleteButton) {
        const qreal w = std::max<qreal>(74, m_deleteButton->sizeThatFits(QSizeF()).width());
        m_deleteButton->setFrame(QRectF(b.width() - w, 0, w, b.height()));
        right -= w;
    }
    View *accessory = m_editing ? (m_editingAccessoryView ? m_editingAccessoryView.data() : m_builtInAccessory)
                                : (m_accessoryView ? m_accessoryView.data() : m_builtInAccessory);
    // In a 320 wide cell, an 8 wide chevron goes at 320 - 15 - 8 = 297 and the content must end at
    // 287.
    if (accessory && !m_deleteButton) {
        const QSizeF s = accessory->frame().size();
        accessory->setFrame(
            QRectF(right - 15 - s.width(), roundHalfAway((b.height() - s.height()) / 2), s.width(), s.height()));
        right = accessory->frame().left() - 10;
    } else if (accessory) {
        accessory->setHidden(true);
    }
    left += m_indentationLevel * m_indentationWidth;
    m_contentView->setFrame(QRectF(left, 0, std::max<qreal>(0, right - left), b.height()));
    if (m_backgroundView)
        m_backgroundView->setFrame(b);
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setFrame(b);
    if (m_defaultSelectedBackground)
        m_defaultSelectedBackground->setFrame(b);

    // The style's standard layout inside the content view.
    const QRectF c = m_contentView->bounds();
    const qreal margin = 15;
    qreal x = margin;
    if (!m_imageView->image().isNull()) {
        // An image taller than the row is fitted into a square of the row's height: 100 by 60 in a
        // 44 high row becomes 44 by 26.4, and the text then starts at 15 + 44 + 15 = 74. Lower
        // images keep their size, however wide.
        QSizeF s = m_imageView->image().size();
        if (s.height() > c.height())
            s = s.scaled(QSizeF(c.height(), c.height()), Qt::KeepAspectRatio);
        m_imageView->setFrame(QRectF(x, roundHalfAway((c.height() - s.height()) / 2), s.width(), s.height()));
        x += s.width() + margin;
    } else {
        m_imageView->setFrame(QRectF());
    }
    const qreal width = std::max<qreal>(0, c.width() - x - margin);
    const QSizeF text = m_textLabel->sizeThatFits(QSizeF(width, 0));
    switch (m_style) {
    case Style::Default:
        m_textLabel->setFrame(QRectF(x, 0, width, c.height()));
        break;
    case Style::Value1: {
        const QSizeF detail = m_detailTextLabel->sizeThatFits(QSizeF(width, 0));
        // The detail text is served first and the title gets what remains. With width 290 and a
        // detail 80 wide, the title may take up to 290 - 80 - 6 = 204.
        const qreal dw = std::min(detail.width(), width);
        m_detailTextLabel->setFrame(QRectF(c.width() - margin - dw, 0, dw, c.height()));
        m_textLabel->setFrame(QRectF(x, 0, std::max<qreal>(0, std::min(text.width(), width - dw - 6)), c.height()));
        break;
    }
    case Style::Value2: {
        // The title column ends at 91 whatever x is, so details line up from row to row at 97.
        // Without an image x is 15 and the title is 76 wide.
        const qreal tw = 91 - x;
        m_textLabel->setFrame(QRectF(x, 0, std::max<qreal>(0, tw), c.height()));
        m_detailTextLabel->setFrame(
            QRectF(x + tw + 6, 0, std::max<qreal>(0, c.width() - (x + tw + 6) - margin), c.height()));
        break;
    }
    case Style::Subtitle: {
        const qreal th = text.height();
        // An empty detail counts as no height, which centres the title alone. Otherwise both lines
        // are centred as one block: heights 22 and 14 in a 44 high row put the title at 4 and the
        // detail at 26.
        const qreal dh
            = m_detailTextLabel->text().isEmpty() ? 0 : m_detailTextLabel->sizeThatFits(QSizeF(width, 0)).height();
        const qreal top = roundHalfAway((c.height() - th - dh) / 2);
        m_textLabel->setFrame(QRectF(x, top, width, th));
        m_detailTextLabel->setFrame(QRectF(x, top + th, width, dh));
        break;
    }
    }
}

void TableViewCell::drawRect(QPainter &painter, const QRectF &rect)
{
    if (!m_separatorVisible)
        return;
    const EdgeInsets inset = m_separatorInsetSet ? m_separatorInset : m_tableSeparatorInset;
    // One device pixel thick.
    const qreal line = 1.0 / std::max<qreal>(1, painter.device()->devicePixelRatioF());
    painter.fillRect(QRectF(rect.left() + inset.left(), rect.bottom() - line,
                         std::max<qreal>(0, rect.width() - inset.left() - inset.right()), line),
        m_separatorColor);
}

} // namespace platform::ui
