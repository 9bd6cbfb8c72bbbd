/*
 * Shows a triangle and a title, and folds or unfolds on a tap. The tap flips the state through
 * setDisclosed(), which runs the selection handler and then update() to turn the triangle. The
 * constructor registers a builder for this class before it asks for one to style the label.
 */
#include "KREmailAccountDisclosureHeaderView.h"

#include "Sources/ui/KRGroupedTableViewUIBuilder.h"
#include "Sources/ui/KRTableView.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "foundation/GBSystemVersion.h"
#include "platform/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <numbers>

using namespace platform::ui;

namespace {

void registerDisclosureHeaderBuilder()
{
    const QMetaObject *cls = &KREmailAccountDisclosureHeaderView::staticMetaObject;
    MPUIManager &manager = MPUIManager::sharedManager();
    // Runs for each new header, so a grouped builder already in place is kept rather than
    // replaced.
    if (!qobject_cast<KRGroupedTableViewUIBuilder *>(manager.UIBuilderForClass(cls).get()))
        manager.setUIBuilder(std::make_shared<KRGroupedTableViewUIBuilder>(), cls);
}

} // namespace

KREmailAccountDisclosureHeaderView::KREmailAccountDisclosureHeaderView()
{
    registerDisclosureHeaderBuilder();
    m_textLabel = new Label;
    m_textLabel->setTextAlignment(TextAlignment::Left);
    UIBuilderOrPlain(this)->setupLabel(m_textLabel);
    addSubview(m_textLabel);
    m_accessoryView = new ImageView;
    m_accessoryView->setImage(KRUIBuilder::image(QStringLiteral("More_triangle")));
    m_accessoryView->setContentMode(ContentMode::Center);
    addSubview(m_accessoryView);
    m_tapGestureRecognizer = new TapGestureRecognizer([this](GestureRecognizer *) { tap(); });
    addGestureRecognizer(m_tapGestureRecognizer);
    update();
}

QString KREmailAccountDisclosureHeaderView::title() const
{
    return platform::localizedString(QStringLiteral("cAdvancedoptions"));
}

void KREmailAccountDisclosureHeaderView::tap()
{
    setDisclosed(!m_disclosed, true);
}

void KREmailAccountDisclosureHeaderView::setDisclosed(bool disclosed, bool animated)
{
    if (disclosed == m_disclosed)
        return;
    // Stored before the handler runs, so the handler reads the new state from isDisclosed(), and a
    // call back with the same value returns at once.
    m_disclosed = disclosed;
    // One closure holds both handler and triangle, so that they run inside the same animation.
    const auto changes = [this] {
        if (m_selectionHandler)
            m_selectionHandler();
        update();
    };
    if (animated)
        Animation::animate(0.3, changes);
    else
        changes();
}

void KREmailAccountDisclosureHeaderView::update()
{
    m_accessoryView->setTransform(m_disclosed ? QTransform().rotateRadians(std::numbers::pi) : QTransform());
    m_textLabel->setText(title());
}

void KREmailAccountDisclosureHeaderView::layoutSubviews()
{
    View::layoutSubviews();
    QRectF area = bounds();
    if (GBSystemVersion::version() < 70000) {
        const qreal inset = KRTableView::defaultCellOffset();
        area.adjust(inset, 0, -inset, 0);
    }
    // The triangle gets a square as wide as the area is high: in 320 by 28 without an inset it
    // spans x 0 to 28, and the label takes the remaining 292.
    m_accessoryView->setFrame(QRectF(area.x(), 0, area.height(), area.height()));
    const qreal left = m_accessoryView->frame().right();
    m_textLabel->setFrame(QRectF(left, area.y(), area.right() - left, area.height()));
}
