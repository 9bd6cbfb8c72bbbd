/*
 * Shows one of two views, a link label or an activity view, centred in the cell. The refreshing
 * flag picks the view, while the enabled flag decides whether the label acts as a link or as plain
 * text. A setter that changes something calls setupSubviews, which swaps the views, fills in the
 * text and forces a layout. The view taken out is kept for the next swap, so the destructor has to
 * deal with whichever one has no superview.
 */
#include "KRRefreshCell.h"

#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/MPActivityView.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Label.h"

using platform::ui::roundHalfAway;

namespace {
// With all four margins flexible and neither width nor height, a resize of the superview moves the
// view but keeps its size.
constexpr unsigned kRefreshCellFlexibleMargins = platform::ui::FlexibleLeftMargin | platform::ui::FlexibleRightMargin
    | platform::ui::FlexibleTopMargin | platform::ui::FlexibleBottomMargin;
} // namespace

KRRefreshCell::KRRefreshCell(Style style, const QString &reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
{
    m_enabled = true;
    setupSubviews();
    setSelectionStyle(SelectionStyle::None);
}

KRRefreshCell::~KRRefreshCell()
{
    // The view not on show is the cell's to delete.
    if (m_linkLabel && !m_linkLabel->superview())
        delete m_linkLabel;
    if (m_activityView && !m_activityView->superview())
        delete m_activityView;
}

QObject *KRRefreshCell::target() const
{
    return m_linkLabel ? m_linkLabel->target() : nullptr;
}

void KRRefreshCell::setTarget(QObject *target)
{
    linkLabel()->setTarget(target);
}

void KRRefreshCell::setSelector(KRClickableAttributedLabel::Action action)
{
    linkLabel()->setAction(std::move(action));
}

void KRRefreshCell::setRefreshing(bool refreshing)
{
    // The comparison has to come before the assignment, and the assignment before setupSubviews,
    // which reads the member. The other setters keep the same order.
    const bool changed = refreshing != m_refreshing;
    m_refreshing = refreshing;
    if (changed)
        setupSubviews();
}

void KRRefreshCell::setEnabled(bool enabled)
{
    const bool changed = enabled != m_enabled;
    m_enabled = enabled;
    if (changed)
        setupSubviews();
}

void KRRefreshCell::setStringForActiveState(const QString &text)
{
    const bool changed = text != m_stringForActiveState;
    m_stringForActiveState = text;
    if (changed)
        setupSubviews();
}

void KRRefreshCell::setStringForInactiveState(const QString &text)
{
    const bool changed = text != m_stringForInactiveState;
    m_stringForInactiveState = text;
    if (changed)
        setupSubviews();
}

void KRRefreshCell::setStringForDisabledState(const QString &text)
{
    const bool changed = text != m_stringForDisabledState;
    m_stringForDisabledState = text;
    if (changed)
        setupSubviews();
}

KRLinkLabel *KRRefreshCell::linkLabel()
{
    if (!m_linkLabel) {
        m_linkLabel = new KRLinkLabel();
        m_linkLabel->setTextAlignment(platform::ui::TextAlignment::Center);
        m_linkLabel->setNumberOfLines(0);
        const auto builder = UIBuilderOrPlain(this);
        if (MPUIBuilder::isTablet()) {
            m_linkLabel->setFont(builder->defaultFontOfSize(16));
        } else {
            m_linkLabel->setFont(builder->defaultFontOfSize(14));
            m_linkLabel->setUnderLined(false);
        }
        m_linkLabel->sizeToFit();
        m_linkLabel->setAutoresizingMask(kRefreshCellFlexibleMargins);
    }
    return m_linkLabel;
}

MPActivityView *KRRefreshCell::activityView()
{
    if (!m_activityView) {
        m_activityView = new MPActivityView(contentView()->bounds());
        // Colour and font are taken from the link label once, when the view is made. A later
        // change to the label's font does not reach it, so whoever restyles the row must set both.
        m_activityView->textLabel()->setTextColor(linkLabel()->textColor());
        m_activityView->textLabel()->setFont(linkLabel()->font());
        m_activityView->sizeToFit();
        m_activityView->setAutoresizingMask(kRefreshCellFlexibleMargins);
    }
    return m_activityView;
}

platform::ui::View *KRRefreshCell::shownView()
{
    // The cast gives both branches a common type, since the two view classes are otherwise
    // unrelated pointers to the conditional operator.
    return m_refreshing ? static_cast<platform::ui::View *>(activityView()) : linkLabel();
}

void KRRefreshCell::setupSubviews()
{
    platform::ui::View *shown = nullptr;
    if (m_refreshing) {
        // The label is only detached, so its target, action and font are still there when
        // refreshing ends.
        linkLabel()->removeFromSuperview();
        activityView()->textLabel()->setText(m_stringForActiveState);
        activityView()->startActivity();
        shown = activityView();
    } else {
        // Tests the member instead of calling activityView(), which would make a spinner just to
        // stop it.
        if (m_activityView) {
            m_activityView->stopActivity();
            m_activityView->removeFromSuperview();
        }
        KRLinkLabel *link = linkLabel();
        if (m_enabled) {
            link->setLinkText(m_stringForInactiveState);
        } else {
            link->setLinkText(QString());
            // A disabled text that was never set is null and falls back to the inactive text. An
            // empty but non-null string counts as set and is shown as it is.
            link->setText(m_stringForDisabledState.isNull() ? m_stringForInactiveState : m_stringForDisabledState);
        }
        link->setEnabled(m_enabled);
        shown = link;
    }
    // A change of text alone arrives here with the view already in place, so it is not added
    // again.
    if (!shown->superview())
        addSubview(shown);
    setNeedsLayout();
    layoutIfNeeded();
}

void KRRefreshCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const QRectF b = bounds();
    platform::ui::View *shown = shownView();
    // Gives the label the cell's width less 8 on each side before sizeToFit measures it; a label
    // left at its earlier fitted size would be measured from that instead.
    if (!m_refreshing)
        shown->setFrame(b.adjusted(8, 0, -8, 0));
    shown->sizeToFit();
    const QSizeF size = shown->frame().size();
    // In a 320 by 44 cell, a view of 100 by 20 lands at x 110, y 12. One 42 high would get y 1,
    // which the minimum raises to 2.
    shown->setFrame(QRectF(roundHalfAway((b.width() - size.width()) / 2),
        std::max<qreal>(2, roundHalfAway((b.height() - size.height()) / 2)), size.width(), size.height()));
}
