/*
 * Runs a strip with one link that asks its delegate to show the whole message. The owner places it
 * with showInView and removes it with dismiss; the label is made when the view loads and
 * positioned in layoutViews. A tap goes through readMore, which notes the expanded state and then
 * tells the delegate.
 */
#include "KRMessageReadMoreViewController.h"

#include "Sources/ui/KRInterfaceConditions.h"
#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/MPUIManager.h"

#include "platform/Bundle.h"

#include <cmath>

KRMessageReadMoreViewController::KRMessageReadMoreViewController() = default;

void KRMessageReadMoreViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    const auto builder = UIBuilderOrPlain(this);
    m_readMoreLabel = new KRLinkLabel();
    m_readMoreLabel->setLinkText(platform::localizedString(QStringLiteral("cReadMore")));
    if (isPad()) {
        m_readMoreLabel->setFont(builder->listFontOfSize(14));
        m_readMoreLabel->setUnderLined(false);
    } else {
        m_readMoreLabel->setFont(builder->defaultFontOfSize(16));
        m_readMoreLabel->setUnderLined(true);
    }
    m_readMoreLabel->setTarget(this);
    m_readMoreLabel->setAction([this](KRClickableAttributedLabel *) { readMore(); });
    view()->addSubview(m_readMoreLabel);
    view()->setBackgroundColor(Qt::transparent);
    view()->setAutoresizingMask(platform::ui::FlexibleWidth);
}

void KRMessageReadMoreViewController::showInView(platform::ui::View *host, const QRectF &frame)
{
    platform::ui::View *strip = view();
    if (strip->superview())
        strip->removeFromSuperview();
    // The frame is set even when the host is null; the strip then simply stays out of any view.
    strip->setFrame(frame);
    if (host)
        host->addSubview(strip);
}

void KRMessageReadMoreViewController::dismiss()
{
    if (isViewLoaded() && view()->superview())
        view()->removeFromSuperview();
}

void KRMessageReadMoreViewController::readMore()
{
    // Set before the delegate is told, because the message screen lays itself out inside that call
    // and chooses its layout by isExpanded. Nothing here sets it back.
    m_expanded = true;
    if (m_delegate)
        m_delegate->messageReadMoreViewControllerShouldExpand(this);
}

void KRMessageReadMoreViewController::layoutViews()
{
    KRViewController::layoutViews();
    if (!m_readMoreLabel)
        return;
    m_readMoreLabel->sizeToFit();
    const QSizeF size = m_readMoreLabel->frame().size();
    // On tablets the label is centred on whole points: 80 by 17 in a strip of 320 by 35 goes to
    // 120, 9. Elsewhere it has a fixed place, whatever the strip's size.
    if (isPad()) {
        const QRectF strip = view()->bounds();
        m_readMoreLabel->setFrame(QRectF(std::round(strip.left() + (strip.width() - size.width()) / 2),
            std::round(strip.top() + (strip.height() - size.height()) / 2), size.width(), size.height()));
    } else {
        m_readMoreLabel->setFrame(QRectF(QPointF(15, 16), size));
    }
}
