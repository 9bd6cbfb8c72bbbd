/*
 * Draws a centred row of page dots and turns a tap into a step of one page. The page setters clamp
 * their input and request a layout; layoutSubviews() then matches the number of image views to the
 * page count, places them and highlights the current one. The image views are kept between passes
 * and get their images once, which works because the style is fixed at construction.
 */
#include "KRPageControl.h"

#include "platform/Device.h"
#include "platform/NamedImageCache.h"

#include <cmath>

namespace {

bool isTablet()
{
    return platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad;
}

QString styleName(qint32 style)
{
    switch (style) {
    case KRPageControl::Blue:
        return QStringLiteral("blue");
    case KRPageControl::Grey:
        return QStringLiteral("gray");
    // White and unknown values end here; Automatic is resolved by styleInUse() before the name is
    // looked up.
    default:
        return QStringLiteral("white");
    }
}

} // namespace

KRPageControl::KRPageControl(qint32 style) : m_style(style)
{
}

void KRPageControl::setNumberOfPages(int count)
{
    count = std::max(count, 0);
    if (count == m_numberOfPages)
        return;
    m_numberOfPages = count;
    // With 5 pages and page 4 current, a count of 3 moves the current page to 2, without a
    // ValueChanged event.
    m_currentPage = std::clamp(m_currentPage, 0, std::max(count - 1, 0));
    setNeedsLayout();
}

void KRPageControl::setCurrentPage(int page)
{
    page = std::clamp(page, 0, std::max(m_numberOfPages - 1, 0));
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    setNeedsLayout();
}

qreal KRPageControl::pagesGap() const
{
    if (m_pagesGap != 0)
        return m_pagesGap;
    return isTablet() ? 10 : 13;
}

void KRPageControl::setPagesGap(qreal gap)
{
    m_pagesGap = gap;
    setNeedsLayout();
}

qint32 KRPageControl::styleInUse() const
{
    if (m_style != Automatic)
        return m_style;
    return isTablet() ? Blue : White;
}

QImage KRPageControl::image() const
{
    return platform::NamedImageCache::imageNamed(QStringLiteral("page-control-%1-icon-normal").arg(styleName(styleInUse())));
}

QImage KRPageControl::highlightedImage() const
{
    return platform::NamedImageCache::imageNamed(QStringLiteral("page-control-%1-icon-selected").arg(styleName(styleInUse())));
}

void KRPageControl::layoutSubviews()
{
    Control::layoutSubviews();
    // The size below is read from the first dot, so at least one must exist.
    if (m_numberOfPages == 0)
        return;
    while (int(m_dots.size()) < m_numberOfPages) {
        auto *dot = new platform::ui::ImageView();
        dot->setImage(image());
        dot->setHighlightedImage(highlightedImage());
        dot->sizeToFit();
        addSubview(dot);
        m_dots.push_back(dot);
    }
    while (int(m_dots.size()) > m_numberOfPages) {
        // Detached at once, because deleteLater() frees the view only when control returns to the
        // event loop.
        m_dots.back()->removeFromSuperview();
        m_dots.back()->deleteLater();
        m_dots.pop_back();
    }
    const QSizeF dotSize = m_dots.front()->frame().size();
    const qreal gap = pagesGap();
    // Three dots 10 wide with a gap of 13 take 56; in a width of 100 they start at 22, 45 and 68.
    const qreal rowWidth = m_numberOfPages * dotSize.width() + (m_numberOfPages - 1) * gap;
    const QRectF area = bounds();
    qreal x = std::round(area.center().x() - rowWidth / 2);
    const qreal y = std::round(area.center().y() - dotSize.height() / 2);
    for (int i = 0; i < m_numberOfPages; ++i) {
        m_dots[size_t(i)]->setFrame(QRectF(QPointF(x, y), dotSize));
        m_dots[size_t(i)]->setHighlighted(i == m_currentPage);
        x += dotSize.width() + gap;
    }
}

void KRPageControl::endTracking(const platform::ui::Touch &touch)
{
    const int before = m_currentPage;
    // A touch exactly on the centre counts as forward.
    if (touch.locationInView(this).x() >= bounds().center().x()) {
        if (m_currentPage < m_numberOfPages - 1)
            setCurrentPage(m_currentPage + 1);
    } else if (m_currentPage > 0) {
        setCurrentPage(m_currentPage - 1);
    }
    // A tap forward on the last page or back on the first changes nothing, so no event goes out.
    if (m_currentPage != before)
        sendActionsForControlEvents(ValueChanged);
}
