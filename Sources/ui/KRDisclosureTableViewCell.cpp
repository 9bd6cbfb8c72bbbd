/*
 * Keeps the row's triangle and title in step with its open or closed state. setDisclosed() stores
 * the state and update() derives the whole look from it, so update() can be repeated without harm.
 */
#include "KRDisclosureTableViewCell.h"

#include "platform/NamedImageCache.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

KRDisclosureTableViewCell::KRDisclosureTableViewCell(const QString &disclosedTitle, const QString &enclosedTitle)
    : KRTableViewCell(Style::Default, QString())
    , m_enclosedTitle(enclosedTitle.isNull() ? disclosedTitle : enclosedTitle)
    , m_disclosedTitle(disclosedTitle)
{
    update();
}

void KRDisclosureTableViewCell::setDisclosed(bool disclosed, bool animated)
{
    if (disclosed == m_disclosed)
        return;
    m_disclosed = disclosed;
    // Changes made inside the block are animated, which makes the triangle turn.
    if (animated)
        platform::ui::Animation::animate(platform::ui::Animation::DefaultDuration, [this] { update(); });
    else
        update();
}

void KRDisclosureTableViewCell::update()
{
    // The triangle is created once and reused by later updates.
    if (!accessoryView()) {
        auto *triangle = new platform::ui::ImageView;
        triangle->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("More_triangle")));
        setAccessoryView(triangle);
    }
    // Built afresh from identity, so turns do not add up.
    QTransform turn;
    if (m_disclosed)
        turn.rotate(180);
    accessoryView()->setTransform(turn);
    textLabel()->setText(m_disclosed ? m_disclosedTitle : m_enclosedTitle);
}
