/*
 * Builds a titled panel around an embedded screen, and two panels that supply their own title and
 * screen. viewDidLoad calls update(), which creates the header views without placing them;
 * layoutContent then sets the frames and puts in the last sub-controller. The subclasses load the
 * base panel first and then add their screen as a sub-controller, which appears at the next
 * layout.
 */
#include "KRNotificationGadget.h"

#include "KRHomeScreenLayout.h"
#include "KRHomeScreenNotificationUIBuilder.h"
#include "Sources/settings/KRAppServicesBinding.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <limits>

using namespace platform::ui;

KRNotificationGadget::KRNotificationGadget() = default;

KRNotificationGadget::~KRNotificationGadget() = default;

void KRNotificationGadget::viewDidLoad()
{
    KRGadgetBase::viewDidLoad();
    update();
}

void KRNotificationGadget::viewWillAppear(bool animated)
{
    KRGadgetBase::viewWillAppear(animated);
    // The view's size may have changed since loading, so the frames are worked out again on
    // appearance and after rotation.
    layoutContent();
}

void KRNotificationGadget::didRotateFromInterfaceOrientation(int fromOrientation)
{
    KRGadgetBase::didRotateFromInterfaceOrientation(fromOrientation);
    layoutContent();
}

QColor KRNotificationGadget::selectionColor() const
{
    // A transparent colour keeps a selected panel from showing a highlight in the sidebar.
    if (representationStyle() == KRGadgetRepresentationStyleSidebar)
        return QColor(Qt::transparent);
    return KRGadgetBase::selectionColor();
}

void KRNotificationGadget::dropHeader()
{
    if (m_titleLabel)
        m_titleLabel->removeFromSuperview();
    if (m_backgroundImageView)
        m_backgroundImageView->removeFromSuperview();
    // Deleting the views also clears the QPointers, so a second call finds null and does nothing.
    delete m_titleLabel.data();
    delete m_backgroundImageView.data();
}

void KRNotificationGadget::update()
{
    if (!isViewLoaded())
        return;
    // The header is rebuilt on every update in the full style; the old one goes first so that
    // repeated updates do not stack headers.
    dropHeader();
    if (representationStyle() == KRGadgetRepresentationStyleSidebar)
        return;
    m_backgroundImageView = new ImageView(KRUIBuilder::stretchableImage(QStringLiteral("tab_background_normal")));
    m_backgroundImageView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    view()->addSubview(m_backgroundImageView);
    const auto builder = UIBuilderOrPlain(this);
    m_titleLabel = new Label;
    m_titleLabel->setLineBreakMode(LineBreakMode::TruncateTail);
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setFont(builder->boldDefaultFontOfSize(16));
    m_titleLabel->setTextColor(QColor(77, 77, 77));
    // title() is virtual, so the text comes from the subclass.
    m_titleLabel->setText(title());
    view()->insertSubviewAbove(m_titleLabel, m_backgroundImageView);
}

void KRNotificationGadget::layoutContent()
{
    if (!isViewLoaded())
        return;
    const QSizeF size = view()->bounds().size();
    QRectF header;
    if (representationStyle() != KRGadgetRepresentationStyleSidebar && m_titleLabel && m_backgroundImageView) {
        // The title is measured with 32 points of the width held back and no limit on its height.
        const QSizeF measured
            = m_titleLabel->sizeThatFits(QSizeF(size.width() - 32, std::numeric_limits<qreal>::max()));
        const KRHomeScreenLayout::PanelHeader layout = KRHomeScreenLayout::panelHeader(size.width(), measured);
        m_titleLabel->setFrame(layout.title);
        m_backgroundImageView->setFrame(layout.background);
        header = layout.background;
    }
    if (subControllers().isEmpty())
        return;
    // The last sub-controller is the one shown.
    const auto content = subControllers().last();
    View *contentView = content->view();
    // On the first layout the screen is told that it appears, around its insertion. Later layouts
    // find a superview and only change the frame.
    if (!contentView->superview()) {
        contentView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        content->viewWillAppear(false);
        view()->addSubview(contentView);
        content->viewDidAppear(false);
    }
    // The screen takes what the header leaves. In a panel 700 high with a header ending at 50 it
    // starts at 50 and is 650 high; without a header it fills the panel.
    const qreal top = header.isNull() ? 0 : header.bottom();
    contentView->setFrame(QRectF(0, top, size.width(), size.height() - top));
}

QString KRCrossPromoGadget::title() const
{
    return platform::localizedString(QStringLiteral("cOtherNQApps"));
}

void KRCrossPromoGadget::viewDidLoad()
{
    KRNotificationGadget::viewDidLoad();
    // Registration comes before the embedded screen is requested from the settings side.
    KRHomeScreenNotificationUIBuilder::registerForEmbeddedScreens();
    // Empty until the settings subsystem provides the list.
    if (const auto list = KRAppServicesBinding::tuneYourAppViewController())
        addSubController(list);
}

QString KRWhatsNewGadget::title() const
{
    return platform::localizedString(QStringLiteral("cWhatsNew"));
}

void KRWhatsNewGadget::viewDidLoad()
{
    KRNotificationGadget::viewDidLoad();
    KRHomeScreenNotificationUIBuilder::registerForEmbeddedScreens();
    // As with the other panel, a null result leaves just the header.
    if (const auto pages = KRAppServicesBinding::whatsNewPagesViewController())
        addSubController(pages);
}
