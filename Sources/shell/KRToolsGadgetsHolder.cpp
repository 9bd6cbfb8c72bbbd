/*
 * Lays out the gadgets either as a title bar, with a background image and a title, or as a plain
 * sidebar cell. update() adds or removes those two extra views to suit the representation style,
 * and layoutGadgets() then places the gadgets and keeps the title in step with the current size.
 * The positions and insets come from KRHomeScreenLayout, chosen by style and by modernSystem().
 */
#include "KRToolsGadgetsHolder.h"

#include "KRHomeScreenLayout.h"
#include "Sources/ui/KRInterfaceConditions.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

// Both members are guarded pointers, so a view already deleted along with its parent reads as null
// here and is not deleted twice.
KRToolsGadgetsHolder::~KRToolsGadgetsHolder()
{
    // The sidebar takes the title and the bar's image out of the view; then nothing else owns them.
    if (m_titleLabel && !m_titleLabel->parent())
        delete m_titleLabel.data();
    if (m_backgroundImageView && !m_backgroundImageView->parent())
        delete m_backgroundImageView.data();
}

void KRToolsGadgetsHolder::viewDidLoad()
{
    KRGadgetsHolder::viewDidLoad();
    update();
}

// The label gets no frame here; update() and layoutGadgets() set it from the size of the view.
Label *KRToolsGadgetsHolder::titleLabel()
{
    if (!m_titleLabel) {
        const auto builder = UIBuilderOrPlain(this);
        m_titleLabel = new Label;
        m_titleLabel->setBackgroundColor(Qt::transparent);
        m_titleLabel->setFont(builder->boldDefaultFontOfSize(20));
        m_titleLabel->setTextColor(QColor(65, 65, 65));
        m_titleLabel->setTextAlignment(TextAlignment::Center);
        m_titleLabel->setText(platform::localizedString(QStringLiteral("cNQOrvio")));
        m_titleLabel->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleHeight);
    }
    return m_titleLabel;
}

QMarginsF KRToolsGadgetsHolder::contentEdgeInsets() const
{
    return KRHomeScreenLayout::toolsInsets(representationStyle() == KRGadgetRepresentationStyleSidebar, modernSystem());
}

void KRToolsGadgetsHolder::update()
{
    KRGadgetsHolder::update();
    // A style change before the view is loaded needs no work, as viewDidLoad() runs update()
    // again.
    if (!isViewLoaded())
        return;
    // The two views are only taken out, not deleted, so a later return to the bar style puts the
    // same objects back.
    if (representationStyle() == KRGadgetRepresentationStyleSidebar) {
        view()->setBackgroundColor(Qt::transparent);
        if (m_backgroundImageView)
            m_backgroundImageView->removeFromSuperview();
        if (m_titleLabel)
            m_titleLabel->removeFromSuperview();
        return;
    }
    // The bar's image, stretched across the width (it is the same in every column).
    if (!m_backgroundImageView) {
        m_backgroundImageView = new ImageView;
        m_backgroundImageView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    }
    m_backgroundImageView->setImage(
        KRUIBuilder::stretchableImage(modernSystem() ? QStringLiteral("web-top-bar-ios7") : QStringLiteral("web-top-bar")));
    m_backgroundImageView->setFrame(view()->bounds());
    // Index 0 keeps the image behind gadgets that are already in the view. The superview check
    // leaves the order alone on repeated updates.
    if (m_backgroundImageView->superview() != view())
        view()->insertSubview(m_backgroundImageView, 0);
    Label *title = titleLabel();
    title->setFrame(KRHomeScreenLayout::toolsTitleFrame(view()->bounds().size(), modernSystem()));
    if (title->superview() != view())
        view()->insertSubviewAbove(title, m_backgroundImageView);
}

QSizeF KRToolsGadgetsHolder::gadgetSizeForSize(const QSizeF &size) const
{
    // The cell height is capped, not fixed: 200 x 80 gives 200 x 50, while 200 x 30 stays as it
    // is.
    if (representationStyle() == KRGadgetRepresentationStyleSidebar)
        return QSizeF(size.width(), std::min(size.height(), SidebarCellHeight));
    return KRGadgetsHolder::gadgetSizeForSize(size);
}

QSizeF KRToolsGadgetsHolder::sizeThatFits(const QSizeF &size) const
{
    // The full style ignores what the gadgets would prefer. The other styles add the vertical
    // insets to the base's height, so 44 with insets of 10 and 5 gives 59; the width is left
    // without insets.
    if (representationStyle() == KRGadgetRepresentationStyleFull)
        return KRHomeScreenLayout::toolsFullSize(size, modernSystem());
    const QMarginsF insets = contentEdgeInsets();
    const QSizeF preferred = KRGadgetsHolder::sizeThatFits(size);
    return QSizeF(preferred.width(), preferred.height() + insets.top() + insets.bottom());
}

void KRToolsGadgetsHolder::layoutGadgets()
{
    if (!isViewLoaded())
        return;
    const QSizeF size = view()->frame().size();
    const bool sidebar = representationStyle() == KRGadgetRepresentationStyleSidebar;
    const GadgetList visible = visibleGadgets();
    const QList<QRectF> frames
        = KRHomeScreenLayout::toolsGadgetFrames(size, static_cast<int>(visible.size()), sidebar, modernSystem());
    // Counts visible gadgets only, because the frames were computed for that many. With the second
    // of three gadgets hidden, the first takes frame 0 and the third takes frame 1.
    int cell = 0;
    for (const auto &gadget : gadgets()) {
        // A visible gadget's view is added if it has no superview yet. For a hidden one,
        // isViewLoaded() is tested first so that view() is not asked for when nothing was loaded.
        if (gadget->isVisible()) {
            if (!gadget->view()->superview())
                view()->addSubview(gadget->view());
            gadget->view()->setFrame(frames.value(cell++));
        } else if (gadget->isViewLoaded() && gadget->view()->superview()) {
            gadget->view()->removeFromSuperview();
        }
    }
    // The size may have changed since update() placed the title, so its frame is computed again.
    if (!sidebar && m_titleLabel && m_titleLabel->superview() == view())
        m_titleLabel->setFrame(KRHomeScreenLayout::toolsTitleFrame(size, modernSystem()));
}
