/*
 * Shows a column of optional icon, header, text and action view inside a content view that
 * viewDidLoad creates. The setters create, change or drop single pieces, while sizes and positions
 * come from layoutViews. That method measures the icon and action view first, gives the labels the
 * height left over, places the content view by alignment and insets, then stacks what viewsToShow
 * returns. Styling, gaps, maximum size and the list of views are virtual, so a subclass can change
 * the result without replacing these steps. The status view at the end separately centres an image
 * and two labels as one block.
 */
#include "KRSuggestionViewController.h"

#include "MPUIBuilder.h"
#include "ViewControllerUIAdditions.h"

#include "platform/Device.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

using namespace platform::ui;

namespace {

bool isPhone()
{
    return platform::Device::current().userInterfaceIdiom() != platform::Device::UserInterfaceIdiom::Pad;
}

// Runs the block with view animations off, restoring the previous state afterwards.
template <typename F> void withoutAnimations(F &&f)
{
    Animation::performWithoutAnimation(std::forward<F>(f));
}

} // namespace

// Subclasses finish their own loading in viewDidLoad, so the view loads on first use (any setter
// or showInView) rather than inside this constructor where their overrides are not reached yet.
KRSuggestionViewController::KRSuggestionViewController() = default;

KRSuggestionViewController::~KRSuggestionViewController() = default;

void KRSuggestionViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    // The setters that add an icon or label use this pointer without a check, which is why they
    // call view() first.
    m_contentView = new View(view()->bounds());
    m_contentView->setBackgroundColor(Qt::transparent);
    m_contentView->setOpaque(false);
    m_contentView->setAutoresizingMask(
        FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
    view()->addSubview(m_contentView);
    if (isPhone())
        view()->setBackgroundColor(Qt::white);
}

std::shared_ptr<MPUIBuilder> KRSuggestionViewController::builder() const
{
    if (auto builder = ViewControllerUIAdditions::UIBuilder(this))
        return builder;
    // One plain builder is shared by all controllers that have none installed, and it is made only
    // when first needed.
    static const auto plain = std::make_shared<MPUIBuilder>();
    return plain;
}

QImage KRSuggestionViewController::icon() const
{
    return m_iconView ? m_iconView->image().image : QImage();
}

void KRSuggestionViewController::setIcon(const QImage &icon)
{
    // Forces viewDidLoad to run, because the content view used below does not exist before it.
    view();
    // A null image removes the icon altogether. The pointer must go back to null, since the layout
    // lists and icon() use it to tell whether there is an icon.
    if (icon.isNull()) {
        if (m_iconView) {
            m_iconView->removeFromSuperview();
            delete m_iconView;
            m_iconView = nullptr;
        }
        return;
    }
    if (!m_iconView) {
        m_iconView = new ImageView;
        m_iconView->setImage(icon);
        m_iconView->setTag(IconTag);
        m_contentView->addSubview(m_iconView);
    } else {
        m_iconView->setImage(icon);
    }
}

QString KRSuggestionViewController::header() const
{
    return m_headerLabel ? m_headerLabel->text() : QString();
}

void KRSuggestionViewController::setHeader(const QString &header)
{
    setLabelText(m_headerLabel, HeaderTag, header);
}

QString KRSuggestionViewController::text() const
{
    return m_textLabel ? m_textLabel->text() : QString();
}

void KRSuggestionViewController::setText(const QString &text)
{
    setLabelText(m_textLabel, TextTag, text);
}

QString KRSuggestionViewController::actionViewHeader() const
{
    return m_actionViewHeaderLabel ? m_actionViewHeaderLabel->text() : QString();
}

void KRSuggestionViewController::setActionViewHeader(const QString &header)
{
    setLabelText(m_actionViewHeaderLabel, ActionViewHeaderTag, header);
}

// The setup hooks are virtual, so a label gets the styling of the subclass. Any tag other than the
// header's or the text's falls back to the general style, which is how the action view header is
// set up.
Label *KRSuggestionViewController::makeLabel(int tag)
{
    auto *label = new Label;
    label->setTag(tag);
    if (tag == HeaderTag)
        setupHeaderLabel(label);
    else if (tag == TextTag)
        setupTextLabel(label);
    else
        setupLabel(label);
    return label;
}

// Takes the member pointer by reference so that it can fill it on first use and clear it on
// removal. A null string deletes the label, while an empty but non-null string keeps it in the
// column with blank text.
void KRSuggestionViewController::setLabelText(Label *&label, int tag, const QString &text)
{
    view();
    if (text.isNull()) {
        if (label) {
            label->removeFromSuperview();
            delete label;
            label = nullptr;
        }
        return;
    }
    if (!label) {
        label = makeLabel(tag);
        m_contentView->addSubview(label);
    }
    label->setText(text);
}

// The previous view is only detached, not deleted, so it stays with whoever made it. The new one
// is tagged here, and layoutViews adds it to the content view. The member is a QPointer, so it
// turns null by itself if the view is destroyed elsewhere.
void KRSuggestionViewController::setActionView(View *view)
{
    if (m_actionView == view)
        return;
    if (m_actionView)
        m_actionView->removeFromSuperview();
    m_actionView = view;
    if (view)
        view->setTag(ActionViewTag);
}

void KRSuggestionViewController::setContentAlignment(int alignment)
{
    m_contentAlignment = alignment;
}

void KRSuggestionViewController::setContentInsets(const EdgeInsets &insets)
{
    m_contentInsets = insets;
}

// Calling this again with the same host only lays the column out anew, without the appearance
// callbacks. With a new host, the view is moved there and the callbacks run on either side of
// adding it.
void KRSuggestionViewController::showInView(View *host)
{
    if (!host)
        return;
    if (view()->superview() == host) {
        layoutViews();
        return;
    }
    view()->removeFromSuperview();
    view()->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // The frame is set before viewWillAppear, so code run there already sees the size of the host.
    view()->setFrame(host->bounds());
    viewWillAppear(false);
    host->addSubview(view());
    viewDidAppear(false);
}

void KRSuggestionViewController::dismiss()
{
    if (!isInstalled())
        return;
    viewWillDisappear(false);
    view()->removeFromSuperview();
    viewDidDisappear(false);
}

bool KRSuggestionViewController::isInstalled()
{
    // Checking isViewLoaded first keeps a mere question from loading the view.
    return isViewLoaded() && view()->superview() != nullptr;
}

QColor KRSuggestionViewController::textColor()
{
    return QColor::fromRgbF(0.4, 0.4, 0.4, 1);
}

void KRSuggestionViewController::setupLabel(Label *label)
{
    label->setNumberOfLines(0);
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Qt::transparent);
    label->setOpaque(false);
    label->setFont(builder()->defaultFontOfSize(16));
    label->setTextColor(textColor());
    // This offset also counts in the layout: setupLabelsSize adds its absolute height to each
    // label.
    label->setShadowOffset(QSizeF(0, 1));
    label->setShadowColor(QColor(239, 239, 240));
}

void KRSuggestionViewController::setupHeaderLabel(Label *label)
{
    // The general style must come first, because the header font below replaces the one it sets.
    setupLabel(label);
    label->setFont(builder()->boldDefaultFontOfSize(16));
    label->setLineBreakMode(LineBreakMode::TruncateHead);
}

void KRSuggestionViewController::setupTextLabel(Label *label)
{
    setupLabel(label);
}

qreal KRSuggestionViewController::indentAfterView(View *)
{
    return 10;
}

QSizeF KRSuggestionViewController::contentViewMaxSize()
{
    return QSizeF(210, view()->bounds().height());
}

// Gives the visual order from top to bottom. The header of the action view is listed only when
// there is an action view, so on its own it stays out of the column.
std::vector<View *> KRSuggestionViewController::viewsToShow()
{
    std::vector<View *> views;
    for (View *v :
        { static_cast<View *>(m_iconView), static_cast<View *>(m_headerLabel), static_cast<View *>(m_textLabel) })
        if (v)
            views.push_back(v);
    if (m_actionView) {
        if (m_actionViewHeaderLabel)
            views.push_back(m_actionViewHeaderLabel);
        views.push_back(m_actionView);
    }
    return views;
}

std::vector<View *> KRSuggestionViewController::nonLabelsToShow()
{
    std::vector<View *> views;
    if (m_iconView)
        views.push_back(m_iconView);
    if (m_actionView)
        views.push_back(m_actionView);
    sortedViews(views);
    return views;
}

// Sorting by tag gives header, action view header, text. That is the order in which labels claim
// height, not the order on screen, so the explanatory text is the first to be squeezed when space
// is short.
std::vector<Label *> KRSuggestionViewController::labelsToShow()
{
    std::vector<Label *> labels;
    if (m_headerLabel)
        labels.push_back(m_headerLabel);
    if (m_textLabel)
        labels.push_back(m_textLabel);
    if (m_actionView && m_actionViewHeaderLabel)
        labels.push_back(m_actionViewHeaderLabel);
    sortedViews(labels);
    return labels;
}

// Sizes the non-label views in turn and hands the remaining height to the labels. With no insets,
// a view 400 high and an icon 50 high, the icon uses 50 plus a gap of 10, which leaves 340 for the
// labels. Only sizes matter here, as layoutViews sets the positions later.
qreal KRSuggestionViewController::setupViewsSize(
    const std::vector<View *> &views, const std::vector<Label *> &labels, qreal *contentWidth)
{
    const QSizeF maxSize = contentViewMaxSize();
    const qreal width = maxSize.width() - m_contentInsets.left() - m_contentInsets.right();
    const qreal maxHeight = maxSize.height() - m_contentInsets.top() - m_contentInsets.bottom();
    qreal remaining = maxHeight;
    qreal total = 0;
    for (std::size_t i = 0; i < views.size(); ++i) {
        View *v = views[i];
        v->setFrame(QRectF(0, 0, width, remaining));
        v->sizeToFit();
        QRectF f = v->frame();
        f.setHeight(std::min(f.height(), remaining));
        v->setFrame(f);
        // The gap is left out only after the very last piece, so a view followed by labels still
        // counts its gap.
        const bool last = i + 1 == views.size() && labels.empty();
        const qreal used = f.height() + (last ? 0 : indentAfterView(v));
        total += used;
        remaining = std::max<qreal>(remaining - used, 0);
    }
    const qreal labelsHeight = setupLabelsSize(labels, QSizeF(width, remaining));
    if (contentWidth)
        *contentWidth = width;
    return std::min(total + labelsHeight, maxSize.height());
}

// The first pass gives each label its natural height, cut to what is left. For a limit of 100 and
// texts of 40 and 70 with a shadow of 1, the first gets 41, the gap takes 10 and the second is cut
// from 71 to 49. The second pass then measures each label again within its real limit.
qreal KRSuggestionViewController::setupLabelsSize(const std::vector<Label *> &labels, const QSizeF &maxSize)
{
    const qreal width = maxSize.width();
    const qreal maxHeight = maxSize.height();
    qreal total = 0;
    qreal remaining = maxHeight;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        Label *label = labels[i];
        // An unbounded first measure; the second pass fits every label into what is left.
        const QSizeF measured = label->textRectForBounds(QRectF(0, 0, width, 1e7), 0).size();
        const qreal height = std::min(measured.height() + std::abs(label->shadowOffset().height()), remaining);
        label->setFrame(QRectF(0, 0, measured.width(), height));
        total += height + (i + 1 == labels.size() ? 0 : indentAfterView(label));
        remaining = std::max<qreal>(maxHeight - total, 0);
    }
    for (Label *label : labels) {
        const qreal current = label->frame().height();
        // A label may use its own current height plus whatever is still free, so room given up by
        // an earlier label can go to a later one.
        QSizeF size = requiredSizeForLabel(label, QSizeF(width, remaining + current));
        size.setHeight(size.height() + std::abs(label->shadowOffset().height()));
        size.setHeight(std::min(size.height(), remaining + current));
        label->setFrame(QRectF(label->frame().topLeft(), size));
        total += size.height() - current;
        remaining = std::max<qreal>(maxHeight - total, 0);
    }
    return std::min(total, maxHeight);
}

// Measures with the label's own line limit, unlike the first pass, which passes 0. Overriding it
// changes only the second pass.
QSizeF KRSuggestionViewController::requiredSizeForLabel(Label *label, const QSizeF &maxSize)
{
    return label->textRectForBounds(QRectF(QPointF(0, 0), maxSize), label->numberOfLines()).size();
}

void KRSuggestionViewController::layoutViews()
{
    if (!m_contentView)
        return;
    withoutAnimations([this] {
        const auto views = nonLabelsToShow();
        const auto labels = labelsToShow();
        qreal width = 0;
        // Must run before the stacking below, which reads the sizes it leaves in the frames.
        const qreal contentHeight = setupViewsSize(views, labels, &width);
        const QRectF bounds = view()->bounds();
        qreal y;
        // For a view 400 high, content 120 high and no insets, top gives 10, centre gives 140 and
        // bottom gives 270. The insets do not shift the centred case.
        if (m_contentAlignment == KRSuggestionAlignmentTop)
            y = m_contentInsets.top() + 10;
        else if (m_contentAlignment == KRSuggestionAlignmentCenter)
            y = roundHalfAway((bounds.height() - contentHeight) * 0.5);
        else
            y = bounds.height() - contentHeight - 10 - m_contentInsets.bottom();
        m_contentView->setFrame(QRectF(roundHalfAway((bounds.width() - width) * 0.5), y, width, contentHeight));
        qreal running = 0;
        for (View *v : viewsToShow()) {
            const QSizeF size = v->frame().size();
            v->setFrame(QRectF(roundHalfAway((width - size.width()) * 0.5), running, size.width(), size.height()));
            running += size.height() + indentAfterView(v);
            // Views set from outside, such as the action view, join the column here.
            if (v->superview() != m_contentView)
                m_contentView->addSubview(v);
        }
    });
}

MPErrorStatusView::MPErrorStatusView(const QRectF &frame)
    : View(frame)
{ }

void MPErrorStatusView::setFrame(const QRectF &frame)
{
    // Laying out right away keeps the block centred after every change of frame.
    View::setFrame(frame);
    layoutSubviews();
}

// Stacks the image and the non-empty labels with gaps of 8, then centres the content view around
// them. Without a content view it does nothing, and the other views may each be null.
void MPErrorStatusView::layoutSubviews()
{
    View::layoutSubviews();
    if (!contentView)
        return;
    const qreal contentWidth = contentView->frame().width();
    qreal blockWidth = 0;
    qreal blockHeight = 0;
    qreal y = 0;
    if (imageView) {
        const QSizeF size = imageView->image().size();
        imageView->setFrame(
            QRectF(roundHalfAway((contentWidth - imageView->frame().width()) * 0.5), 0, size.width(), size.height()));
        blockWidth = size.width();
        blockHeight = size.height();
        y = size.height() + 8;
    }
    for (Label *label : { statusLabel, detailedStatusLabel }) {
        if (!label || label->text().isEmpty())
            continue;
        label->setFrame(QRectF(0, y, bounds().width(), std::max<qreal>(bounds().height() - y, 0)));
        label->sizeToFit();
        QRectF f = label->frame();
        f.moveLeft(roundHalfAway((contentWidth - f.width()) * 0.5));
        label->setFrame(f);
        y += f.height() + 8;
        blockWidth = std::max(blockWidth, f.width());
        // Taking the bottom of the last label leaves out the trailing gap. An image 40 high and a
        // label 20 high give 40 + 8 + 20 = 68.
        blockHeight = f.bottom();
    }
    contentView->setFrame(QRectF(roundHalfAway((bounds().width() - blockWidth) * 0.5),
        roundHalfAway((bounds().height() - blockHeight) * 0.5), blockWidth, blockHeight));
}
