/*
 * Shows the top item of a stack of navigation items as a back button, side items and a title. A
 * change to the stack or to one of its items leads to rebuild(), which takes down the old views,
 * makes or borrows new ones and requests layout. layoutSubviews() then places the side views from
 * both edges inwards and fits the title between them. Views the bar made are deleted when taken
 * down, while borrowed ones are just removed as long as their item lives. The background and the
 * title's offset depend on the current bar metrics.
 */
#include "NavigationBar.h"

#include "BarButtonItem.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "NavigationItem.h"
#include "platform/Device.h"

#include <QtGui/QPainter>

namespace platform::ui {

namespace {
// Shared by all bars and read by sizeThatFits(), so a new value takes effect when a bar is next
// measured.
qreal g_defaultHeight = 44;
constexpr qreal ItemSpacing = 8;

// The gap between the bar's edges and its outermost items, as the system leaves it: 16 points from
// system 7 on, 5 before. Styled items move themselves from there by their position adjustment.
qreal navigationBarItemsMargin()
{
    // "7.1.2" gives 7 and so 16 points; "6.1" gives 5 points. Text that is not a number converts
    // to 0 and also gets 5.
    const int major = Device::current().systemVersion().section(QLatin1Char('.'), 0, 0).trimmed().toInt();
    return major >= 7 ? 16 : 5;
}
} // namespace

NavigationBar::NavigationBar(const QRectF &frame)
    : View(frame)
{
    m_titleAttributes.font = Font::boldSystemFont(17);
    m_titleAttributes.textColor = Qt::black;
}

NavigationBar::~NavigationBar()
{
    // Views that belong to the items go back to them.
    for (const auto &v : m_borrowed)
        if (v)
            v->removeFromSuperview();
}

qreal NavigationBar::defaultHeight()
{
    return g_defaultHeight;
}
void NavigationBar::setDefaultHeight(qreal height)
{
    g_defaultHeight = std::max<qreal>(0, height);
}

QSizeF NavigationBar::sizeThatFits(const QSizeF &) const
{
    return QSizeF(frame().width(), g_defaultHeight);
}

// Replaces the whole stack, skipping null entries. Old connections are cut first; otherwise an
// item that stays in the stack would be connected again and trigger several rebuilds per change.
void NavigationBar::setItems(const std::vector<NavigationItem *> &items, bool)
{
    for (const auto &item : m_watched)
        if (item)
            disconnect(item, nullptr, this, nullptr);
    m_watched.clear();
    m_items.clear();
    for (NavigationItem *item : items) {
        if (!item)
            continue;
        m_items.push_back(item);
        m_watched.emplace_back(item);
        connect(item, &NavigationItem::changed, this, &NavigationBar::rebuild);
        // The pointer is compared but not followed, as the item is already being destroyed. It has
        // to leave m_items before rebuild(), which would otherwise read it.
        connect(item, &QObject::destroyed, this, [this, item] {
            m_items.erase(std::remove(m_items.begin(), m_items.end(), item), m_items.end());
            rebuild();
        });
    }
    rebuild();
}

void NavigationBar::pushNavigationItem(NavigationItem *item, bool animated)
{
    // A copy is needed, because setItems() clears m_items before it reads its argument.
    auto items = m_items;
    items.push_back(item);
    setItems(items, animated);
}

// The item is handed back, not deleted. Popping the last one leaves an empty bar, and an empty
// stack gives null.
NavigationItem *NavigationBar::popNavigationItem(bool animated)
{
    if (m_items.empty())
        return nullptr;
    auto items = m_items;
    NavigationItem *top = items.back();
    items.pop_back();
    setItems(items, animated);
    return top;
}

void NavigationBar::setBarTintColor(const QColor &color)
{
    m_barTintColor = color;
    update();
}

void NavigationBar::setBackgroundImage(const ResizableImage &image, int metrics)
{
    // Erasing the entry, rather than storing a null image, means that backgroundImage() finds
    // nothing and drawRect() falls back.
    if (image.isNull())
        m_backgrounds.erase(metrics);
    else
        m_backgrounds[metrics] = image;
    update();
}

ResizableImage NavigationBar::backgroundImage(int metrics) const
{
    auto it = m_backgrounds.find(metrics);
    return it == m_backgrounds.end() ? ResizableImage() : it->second;
}

void NavigationBar::setTitleTextAttributes(const TitleTextAttributes &attributes)
{
    m_titleAttributes = attributes;
    // Attributes that come without a usable font or colour get the same defaults as in the
    // constructor.
    if (!m_titleAttributes.font.pixelSize() || m_titleAttributes.font.family().isEmpty())
        m_titleAttributes.font = Font::boldSystemFont(17);
    if (!m_titleAttributes.textColor.isValid())
        m_titleAttributes.textColor = Qt::black;
    // The label copies the attributes when it is made, so a new one is needed to show them.
    rebuild();
}

qreal NavigationBar::titleVerticalPositionAdjustment(int metrics) const
{
    auto it = m_titleAdjustments.find(metrics);
    return it == m_titleAdjustments.end() ? 0 : it->second;
}

void NavigationBar::setTitleVerticalPositionAdjustment(qreal adjustment, int metrics)
{
    m_titleAdjustments[metrics] = adjustment;
    setNeedsLayout();
}

void NavigationBar::setBarMetrics(int metrics)
{
    m_metrics = metrics;
    // The background needs repainting and the title's offset needs a new layout, as both are
    // looked up by metrics.
    update();
    setNeedsLayout();
}

void NavigationBar::clearItemViews()
{
    auto drop = [this](View *v) {
        if (!v)
            return;
        const bool borrowed
            = std::any_of(m_borrowed.begin(), m_borrowed.end(), [v](const QPointer<View> &b) { return b == v; });
        v->removeFromSuperview();
        // Deferred, because a rebuild may be set off by the tap action of the very button that is
        // being taken down.
        if (!borrowed)
            v->deleteLater();
    };
    drop(m_backView);
    m_backView = nullptr;
    for (View *v : m_leftViews)
        drop(v);
    for (View *v : m_rightViews)
        drop(v);
    m_leftViews.clear();
    m_rightViews.clear();
    if (m_titleView) {
        // A borrowed title view is not listed in m_borrowed, so this flag keeps it from being
        // deleted by drop().
        if (m_titleViewBorrowed)
            m_titleView->removeFromSuperview();
        else
            drop(m_titleView);
    }
    m_titleView = nullptr;
    // Cleared last, since drop() consults the list to decide what to delete.
    m_borrowed.clear();
}

// Returns the item's own view if it has one, else a new button. Null items and spaces give null,
// which rebuild() skips, so spaces take no room in the bar.
View *NavigationBar::viewForItem(BarButtonItem *item)
{
    if (!item)
        return nullptr;
    if (View *custom = item->customView()) {
        m_borrowed.emplace_back(custom);
        // An item that goes while its view is shown here leaves the view to the bar, which then
        // deletes it when it takes it down (nobody else would).
        QPointer<View> shown(custom);
        connect(item, &QObject::destroyed, this, [this, shown] {
            std::erase_if(m_borrowed, [&shown](const QPointer<View> &b) { return b && b == shown; });
        });
        return custom;
    }
    if (item->systemItem() == BarButtonItem::SystemItem::FlexibleSpace
        || item->systemItem() == BarButtonItem::SystemItem::FixedSpace)
        return nullptr;
    auto *button = new Button(Button::Type::System);
    button->titleLabel()->setFont(
        item->style() == BarButtonItem::Style::Done ? Font::boldSystemFont(17) : Font::systemFont(17));
    if (!item->image().isNull())
        button->setImage(item->image());
    else
        button->setTitle(item->title());
    if (item->tintColor().isValid())
        button->setTintColor(item->tintColor());
    button->setEnabled(item->isEnabled());
    // The button can outlive its item for a while; a tap then does nothing.
    QPointer<BarButtonItem> weak(item);
    button->addTarget(
        [weak](Control *) {
            if (weak)
                weak->trigger();
        },
        Control::TouchUpInside);
    button->sizeToFit();
    item->setShownView(button);
    // A positive item width replaces the fitted width, while the fitted height stays.
    if (item->width() > 0)
        button->setFrame(QRectF(0, 0, item->width(), button->frame().height()));
    return button;
}

// Starts from an empty bar each time, so no view is carried over from the former top item except
// those borrowed again.
void NavigationBar::rebuild()
{
    clearItemViews();
    NavigationItem *top = topItem();
    if (!top) {
        setNeedsLayout();
        return;
    }
    NavigationItem *back = backItem();
    // Left items displace the back button unless the top item says that they supplement it.
    const bool showBack = back && !top->hidesBackButton()
        && (top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton());
    if (showBack) {
        QString title = back->backBarButtonItem() ? back->backBarButtonItem()->title() : back->title();
        // Long titles would crowd the bar: "Settings" with 8 characters is kept, "Notifications"
        // with 13 becomes "Back".
        if (title.isEmpty() || title.size() > 12)
            title = tr("Back");
        auto *button = new Button(Button::Type::System);
        button->titleLabel()->setFont(Font::systemFont(17));
        button->setTitle(QStringLiteral("\u2039 ") + title);
        button->addTarget(
            [this](Control *) {
                // The callback is looked up at the time of the tap, so it may be set after the
                // button is made. The bar itself doesn't pop the item here.
                if (onBack)
                    onBack();
            },
            Control::TouchUpInside);
        button->sizeToFit();
        m_backView = button;
        addSubview(button);
    }
    for (const auto &item : top->leftBarButtonItems())
        if (View *v = viewForItem(item.get())) {
            m_leftViews.push_back(v);
            addSubview(v);
        }
    for (const auto &item : top->rightBarButtonItems())
        if (View *v = viewForItem(item.get())) {
            m_rightViews.push_back(v);
            addSubview(v);
        }
    // A title view takes precedence over title text; with neither, the bar has no title.
    if (View *titleView = top->titleView()) {
        m_titleView = titleView;
        m_titleViewBorrowed = true;
        addSubview(titleView);
    } else if (!top->title().isEmpty()) {
        auto *label = new Label;
        label->setFont(m_titleAttributes.font);
        label->setTextColor(m_titleAttributes.textColor);
        label->setShadowColor(m_titleAttributes.shadowColor);
        label->setShadowOffset(m_titleAttributes.shadowOffset);
        label->setTextAlignment(TextAlignment::Center);
        label->setText(top->title());
        label->sizeToFit();
        m_titleView = label;
        m_titleViewBorrowed = false;
        addSubview(label);
    }
    setNeedsLayout();
    update();
}

void NavigationBar::layoutSubviews()
{
    const QRectF b = bounds();
    if (b.isEmpty())
        return;
    const qreal w = b.width(), h = b.height();
    const qreal margin = navigationBarItemsMargin();
    // x is the next free position from the left. With a margin of 16 and a back button 60 wide,
    // the next view starts at 16 + 60 + 8 = 84.
    qreal x = margin;
    auto placeLeft = [&](View *v) {
        const QSizeF s = v->frame().size();
        v->setFrame(QRectF(x, roundHalfAway((h - s.height()) / 2), s.width(), s.height()));
        x += s.width() + ItemSpacing;
    };
    if (m_backView)
        placeLeft(m_backView);
    for (View *v : m_leftViews)
        placeLeft(v);
    // r moves inwards from the right edge, so the first right item is the outermost.
    qreal r = w - margin;
    for (View *v : m_rightViews) {
        const QSizeF s = v->frame().size();
        v->setFrame(QRectF(r - s.width(), roundHalfAway((h - s.height()) / 2), s.width(), s.height()));
        r -= s.width() + ItemSpacing;
    }
    if (m_titleView) {
        const qreal left = x, right = r;
        QSizeF s = m_titleView->frame().size();
        // The label is measured afresh, because its frame may have been narrowed by an earlier
        // layout and would otherwise not grow again.
        if (auto *label = dynamic_cast<Label *>(m_titleView))
            s = label->sizeThatFits(QSizeF());
        const qreal tw = std::max<qreal>(0, std::min(s.width(), right - left));
        // Centred in the whole bar first, then pushed clear of the side items. In a 320 wide bar
        // with free space from 84 to 304, a title of 200 would start at 60 and is moved to 84. As
        // tw is at most the free width, this move doesn't push it past the right limit.
        qreal tx = roundHalfAway((w - tw) / 2);
        if (tx + tw > right)
            tx -= tx + tw - right;
        if (tx < left)
            tx = left;
        const qreal ty = roundHalfAway((h - s.height()) / 2) + titleVerticalPositionAdjustment(m_metrics);
        m_titleView->setFrame(QRectF(tx, ty, tw, s.height()));
    }
}

void NavigationBar::drawRect(QPainter &painter, const QRectF &rect)
{
    // The image for the current metrics comes first, then the Default one, then a plain fill with
    // the bar tint colour.
    const ResizableImage background
        = backgroundImage(m_metrics).isNull() ? backgroundImage(Default) : backgroundImage(m_metrics);
    if (!background.isNull())
        background.draw(painter, rect);
    else
        painter.fillRect(rect, m_barTintColor);
    // Without a shadow image being set, a line one device pixel high marks the lower edge, 0.5
    // points at a ratio of 2. A set but null image draws no shadow; another one is drawn just
    // below the rectangle.
    if (!m_shadowImageSet)
        painter.fillRect(
            QRectF(rect.left(), rect.bottom() - 1.0 / std::max<qreal>(1, painter.device()->devicePixelRatioF()),
                rect.width(), 1.0 / std::max<qreal>(1, painter.device()->devicePixelRatioF())),
            QColor(0, 0, 0, 77));
    else if (!m_shadowImage.isNull())
        painter.drawImage(
            QRectF(rect.left(), rect.bottom(), rect.width(), m_shadowImage.deviceIndependentSize().height()),
            m_shadowImage);
}

} // namespace platform::ui
