/*
 * Builds tab bar items from strings and images, gives them left, centre or right backgrounds by
 * position, and lays them out in near-equal widths that overlap by the separator width. Text
 * colours live in a map keyed by state and are pushed to the title items whenever a colour or an
 * enabled flag changes. The momentary variant selects a segment on touch down, notifies the
 * delegate on touch up and then clears the selection. The stepper builds on that with two image
 * segments whose pictures follow their enabled state.
 */
#include "KRSegmentedControl.h"

#include "MPUIManager.h"

#include "foundation/ImageExtension.h"
#include "platform/NamedImageCache.h"

#include <cmath>

using namespace platform::ui;

namespace {

platform::ResizableImage stretchable(const QString &name)
{
    return GBExtension::stretchableImage(platform::NamedImageCache::imageNamed(name));
}

} // namespace

KRSegmentedControl::KRSegmentedControl(const QVariantList &items) : KRTabBar(QRectF())
{
    setupWithItems(items);
}

KRSegmentedControl::KRSegmentedControl(const QVariantList &items, WithoutSetup) : KRTabBar(QRectF(), WithoutSetup {})
{
    // Must come before any layout: with no separator the segments sit edge to edge instead of
    // overlapping.
    m_separatorWidth = 0;
    setupWithItems(items);
}

void KRSegmentedControl::setupWithItems(const QVariantList &entries)
{
    std::vector<KRTabBarItem *> made;
    const auto builder = UIBuilder(this);
    qsizetype count = 0;
    // Counts the usable entries first, because the right-hand background belongs to the last
    // segment made, not to the last entry given. For "A", 5, "B" the count is 2, so A gets the
    // left image and B, at index 1, the right one.
    for (const QVariant &entry : entries)
        count += entry.metaType() == QMetaType::fromType<QString>() || entry.metaType() == QMetaType::fromType<QImage>();
    for (const QVariant &entry : entries) {
        KRTabBarItem *item = nullptr;
        if (entry.metaType() == QMetaType::fromType<QString>()) {
            auto *title = new KRTitleTabBarItem();
            title->titleLabel()->setText(entry.toString());
            title->titleLabel()->setFont(builder ? builder->boldListFontOfSize(13) : QFont());
            item = title;
        } else if (entry.metaType() == QMetaType::fromType<QImage>()) {
            auto *image = new KRImageTabBarItem();
            image->imageView()->setImage(entry.value<QImage>());
            image->imageView()->sizeToFit();
            item = image;
        } else {
            continue;
        }
        const qsizetype i = qsizetype(made.size());
        // The left test comes first, so a lone segment gets the left image. The index is the
        // number of items made so far, which skipped entries don't advance.
        const char *side = i == 0 ? "left" : (i == count - 1 ? "right" : "center");
        item->backgroundImageView()->setImage(stretchable(QStringLiteral("segmented-control-%1").arg(QLatin1String(side))));
        item->backgroundImageView()->setHighlightedImage(stretchable(QStringLiteral("segmented-control-%1-active").arg(QLatin1String(side))));
        made.push_back(item);
    }
    // The items must be installed before the colour pass, which looks them up through items().
    setItems(made);
    for (quint64 i = 0; i < made.size(); ++i)
        updateTextColorForItemAtIndex(i);
}

QColor KRSegmentedControl::textColorForState(unsigned state)
{
    // The defaults are filled in on first use: 0 is normal, 1 highlighted and 2 disabled. Later
    // calls don't ask the builder again, and a state without an entry yields an invalid colour.
    if (m_textColorInfo.isEmpty()) {
        const auto builder = UIBuilder(this);
        m_textColorInfo.insert(0, builder ? builder->greyTextColor() : QColor(Qt::darkGray));
        m_textColorInfo.insert(1, QColor(Qt::white));
        m_textColorInfo.insert(2, QColor(Qt::gray));
    }
    return m_textColorInfo.value(state);
}

void KRSegmentedControl::updateTextColorForItemAtIndex(quint64 index)
{
    if (index >= items().size())
        return;
    // Image segments have no label and are passed over.
    auto *title = qobject_cast<KRTitleTabBarItem *>(items()[size_t(index)]);
    if (!title)
        return;
    if (title->isEnabled()) {
        title->titleLabel()->setTextColor(textColorForState(0));
        title->titleLabel()->setHighlightedTextColor(textColorForState(1));
    } else {
        // Only the plain text colour changes here; the highlighted colour stays as it was last
        // set.
        title->titleLabel()->setTextColor(textColorForState(2));
    }
}

void KRSegmentedControl::setTextColor(const QColor &color, unsigned state)
{
    // Called only to fill in the defaults. Without it, the insert below could make the map
    // non-empty with a single colour, and the other states would then come back invalid.
    textColorForState(state);
    m_textColorInfo.insert(state, color);
    for (quint64 i = 0; i < items().size(); ++i)
        updateTextColorForItemAtIndex(i);
}

void KRSegmentedControl::setTextFont(const QFont &font)
{
    for (KRTabBarItem *item : items()) {
        if (auto *title = qobject_cast<KRTitleTabBarItem *>(item))
            title->titleLabel()->setFont(font);
    }
    setNeedsLayout();
}

void KRSegmentedControl::setBackgroundImage(const QImage &image, quint64 index, unsigned state)
{
    if (index >= items().size())
        return;
    ImageView *background = items()[size_t(index)]->backgroundImageView();
    if (state == 0)
        background->setImage(GBExtension::stretchableImage(image));
    else
        background->setHighlightedImage(GBExtension::stretchableImage(image));
}

qint64 KRSegmentedControl::selectedSegmentIndex() const
{
    const quint64 index = selectedItemIndex();
    // NotFound is an unsigned marker and is translated to -1 for callers using signed indexes.
    return index == NotFound ? -1 : qint64(index);
}

void KRSegmentedControl::setSelectedSegmentIndex(qint64 index)
{
    // An index out of range, -1 included, is ignored, so the selection can't be cleared this way;
    // setSelectedItem(nullptr) does that.
    if (index < 0 || index >= numberOfSegments())
        return;
    setSelectedItem(items()[size_t(index)]);
}

void KRSegmentedControl::setSelectedItem(KRTabBarItem *item)
{
    // The base call comes first and the selection is read back from it, so the item raised is the
    // one actually held. Clearing the selection raises nothing.
    KRTabBar::setSelectedItem(item);
    // The selected segment's border covers the separator it shares.
    if (selectedItem())
        bringSubviewToFront(selectedItem());
}

void KRSegmentedControl::setEnabled(bool enabled, qint64 segment)
{
    if (segment < 0 || segment >= numberOfSegments())
        return;
    items()[size_t(segment)]->setEnabled(enabled);
    // Has to follow the item's own setEnabled, since the colour is chosen from the item's current
    // flag.
    updateTextColorForItemAtIndex(quint64(segment));
}

void KRSegmentedControl::setSeparatorWidth(qreal width)
{
    m_separatorWidth = width;
    setNeedsLayout();
}

void KRSegmentedControl::setContentInsets(const EdgeInsets &insets)
{
    m_contentInsets = insets;
    setNeedsLayout();
}

QRectF KRSegmentedControl::frameForItemAtIndex(quint64 index) const
{
    const qint64 n = numberOfSegments();
    if (n == 0 || index >= quint64(n))
        return {};
    const QRectF area = bounds().marginsRemoved(m_contentInsets);
    const qreal s = m_separatorWidth;
    // Segments share their separators, so n widths minus n - 1 overlaps must fill the area. With
    // 300 points, 3 segments and a separator of 1, the width is 302 / 3, rounded to 101, and the
    // segments start at 0, 100 and 200.
    const qreal w = std::round((area.width() + qreal(n - 1) * s) / qreal(n));
    const qreal x = qreal(index) * (w - s) + m_contentInsets.left();
    // The last segment takes whatever is left, 100 points in that example, so rounding leaves
    // neither a gap nor an overhang at the right edge.
    if (qint64(index) == n - 1)
        return QRectF(x, area.top(), area.right() - x, area.height());
    return QRectF(x, area.top(), w, area.height());
}

QSizeF KRSegmentedControl::sizeThatFits(const QSizeF &size) const
{
    qreal width = 0;
    qreal height = 0;
    for (KRTabBarItem *item : items()) {
        const QSizeF fitted = item->sizeThatFits(size);
        width = std::max(width, fitted.width());
        height = std::max(height, fitted.height());
    }
    // Every segment is given room for the widest one: fitted widths of 40, 50 and 30 ask for 150
    // plus the insets.
    return QSizeF(width * qreal(items().size()) + m_contentInsets.left() + m_contentInsets.right(),
        height + m_contentInsets.top() + m_contentInsets.bottom());
}

void KRSegmentedControl::layoutSubviews()
{
    // Goes straight to Control, bypassing any layout of KRTabBar, so the frames set below are the
    // ones that count.
    Control::layoutSubviews();
    if (items().empty() || bounds().isEmpty())
        return;
    for (quint64 i = 0; i < items().size(); ++i)
        items()[size_t(i)]->setFrame(frameForItemAtIndex(i));
}

KRSegmentedControlMomentary::KRSegmentedControlMomentary(const QVariantList &items) : KRSegmentedControl(items, WithoutSetup {})
{
}

void KRSegmentedControlMomentary::touchesBegan(const Touch &touch)
{
    KRSegmentedControl::touchesBegan(touch);
    KRTabBarItem *item = itemAtPoint(touch.locationInView(this));
    // A disabled or non-highlightable segment is not selected, so touching it leads to no report
    // from here when the touch ends.
    if (item && item->isEnabled() && item->isCanBeHighlighted())
        setSelectedItem(item);
}

void KRSegmentedControlMomentary::touchesMoved(const Touch &touch)
{
    KRSegmentedControl::touchesMoved(touch);
}

void KRSegmentedControlMomentary::touchesEnded(const Touch &touch)
{
    KRSegmentedControl::touchesEnded(touch);
    if (!selectedItem())
        return;
    // Listeners read the touched segment from the control, so the selection goes after them.
    QPointer<KRSegmentedControlMomentary> self(this);
    // A listener may destroy the control during this call. The guarded pointer then reads as null,
    // and no member is touched afterwards.
    notifyDelegateDidSelectItem();
    if (self)
        setSelectedItem(nullptr);
}

void KRSegmentedControlMomentary::touchesCancelled(const Touch &touch)
{
    KRSegmentedControl::touchesCancelled(touch);
    // A cancelled touch drops the selection without the notification that touchesEnded sends.
    setSelectedItem(nullptr);
}

KRSegmentedControlStepper::KRSegmentedControlStepper()
    : KRSegmentedControlMomentary({ QVariant::fromValue(images().value(0)), QVariant::fromValue(images().value(1)) })
{
}

QList<QImage> KRSegmentedControlStepper::images()
{
    // The order sets the segment indexes, minus at 0 and plus at 1, and disabledImages() must keep
    // to it.
    return { platform::NamedImageCache::imageNamed(QStringLiteral("minus-icon-ios7")),
        platform::NamedImageCache::imageNamed(QStringLiteral("plus-icon-ios7")) };
}

QList<QImage> KRSegmentedControlStepper::disabledImages()
{
    return { platform::NamedImageCache::imageNamed(QStringLiteral("minus-icon-disabled-ios7")),
        platform::NamedImageCache::imageNamed(QStringLiteral("plus-icon-disabled-ios7")) };
}

void KRSegmentedControlStepper::setEnabled(bool enabled, qint64 segment)
{
    KRSegmentedControlMomentary::setEnabled(enabled, segment);
    // The base call ignores a bad index by itself, but the lookups below need their own check
    // against the segments and both image lists.
    if (segment < 0 || segment >= numberOfSegments() || segment >= images().size() || segment >= disabledImages().size())
        return;
    // Text colours don't reach image segments, so the disabled look comes from swapping the
    // picture.
    if (auto *image = qobject_cast<KRImageTabBarItem *>(items()[size_t(segment)]))
        image->imageView()->setImage(enabled ? images()[segment] : disabledImages()[segment]);
}
