/*
 * Computes frames from sizes and flags, keeping no state between calls. The page functions carry a
 * remaining height from which the placed parts take their share, so the order of the blocks
 * decides who sits where. The title bar functions all start from toolsInsets(), which keeps the
 * bar, its title and its gadgets in line.
 */
#include "KRHomeScreenLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KRHomeScreenLayout {

QSizeF screenBounds(const QSizeF &mainScreen, int statusBarOrientation)
{
    const bool portrait = statusBarOrientation == 1 || statusBarOrientation == 2;
    const bool landscape = statusBarOrientation == 3 || statusBarOrientation == 4;
    if ((landscape && mainScreen.height() > mainScreen.width())
        || (portrait && mainScreen.width() > mainScreen.height()))
        return mainScreen.transposed();
    // Any orientation outside 1 to 4 also ends here and keeps the given shape.
    return mainScreen;
}

PageGeometry pageGeometry(QSizeF screen, int orientation, bool showHomeScreen, bool correctSize, bool modernSystem)
{
    if (correctSize) {
        const bool portrait = orientation == 1 || orientation == 2;
        const bool landscape = orientation == 3 || orientation == 4;
        if ((portrait && screen.height() < screen.width()) || (landscape && screen.width() < screen.height()))
            screen.transpose();
    }
    // Must follow the turn above, or the 20 points would come off the wrong side. A 768 × 1024
    // screen turned for orientation 3 becomes 1024 × 748 here, with content 2048 wide and the
    // content page at x 1024.
    if (!modernSystem)
        screen.setHeight(screen.height() - StatusBarHeight);
    PageGeometry geometry;
    geometry.contentPageX = screen.width();
    geometry.contentSize = QSizeF(2 * screen.width(), screen.height());
    geometry.contentOffset = showHomeScreen ? QPointF(0, 0) : QPointF(screen.width(), 0);
    return geometry;
}

HomePageFrames fullPageFrames(const QRectF &frame, const PreferredSize &notifications,
    const PreferredSize &printerSelection, const PreferredSize &tools, const PreferredSize &contentSources)
{
    HomePageFrames frames;
    const qreal width = frame.width();
    qreal height = frame.height();
    // The bottom parts are stacked upwards. In a 768 × 1024 frame the notifications start at 779
    // and the printer band at 609; with a bar 70 points high, the sources get y 70 and height 539.
    if (notifications) {
        frames.notifications = QRectF(0, height - NotificationsHeight, width, NotificationsHeight);
        height -= NotificationsHeight;
    }
    if (printerSelection) {
        frames.printerSelection = QRectF(0, height - PrinterSelectionHeight, width, PrinterSelectionHeight);
        height -= PrinterSelectionHeight;
    }
    qreal top = frame.y();
    if (tools) {
        // The height offered is practically unlimited, so the bar answers with the height it
        // wants.
        const QSizeF preferred = tools(QSizeF(width, std::numeric_limits<double>::max()));
        frames.tools = QRectF(0, 0, preferred.width(), preferred.height());
        height -= preferred.height();
        top = preferred.height();
    }
    if (contentSources)
        frames.contentSources = QRectF(frame.x(), top, width, height);
    return frames;
}

HomePageFrames sidebarFrames(const QSizeF &size, const PreferredSize &notifications, const PreferredSize &tools,
    const PreferredSize &contentSources)
{
    HomePageFrames frames;
    const qreal width = size.width() - SidebarEdgeWidth;
    qreal height = size.height();
    // The column's height is not taken off the rest, so the two parts below are placed from the
    // full height.
    if (contentSources)
        frames.contentSources = QRectF(0, 0, width, contentSources(QSizeF(width, height)).height());
    // Has to come before the notifications, which stand on what the tools leave. With height 768,
    // tools of 64 start at 704 and a strip of 40 at 659, leaving the gap of 5.
    if (tools) {
        const qreal toolsHeight = tools(QSizeF(width, height)).height();
        frames.tools = QRectF(0, height - toolsHeight, width, toolsHeight);
        height -= toolsHeight;
    }
    if (notifications) {
        const qreal stripHeight = notifications(QSizeF(width, height)).height();
        frames.notifications = QRectF(0, height - stripHeight - NotificationsSidebarGap, width, stripHeight);
    }
    return frames;
}

QMarginsF toolsInsets(bool sidebar, bool modernSystem)
{
    if (sidebar)
        return QMarginsF(0, 2, 0, 2);
    return QMarginsF(0, modernSystem ? StatusBarHeight : 0, 0, 0);
}

QSizeF toolsFullSize(const QSizeF &size, bool modernSystem)
{
    return QSizeF(size.width(), toolsInsets(false, modernSystem).top() + 50);
}

// Keeps 50 points free at either end: a 768 × 70 bar with a top inset of 20 gives a title at x 50,
// 668 wide and 50 high.
QRectF toolsTitleFrame(const QSizeF &size, bool modernSystem)
{
    const qreal top = toolsInsets(false, modernSystem).top();
    return QRectF(50, top, size.width() - 100, size.height() - top);
}

QList<QRectF> toolsGadgetFrames(const QSizeF &size, int count, bool sidebar, bool modernSystem)
{
    const QMarginsF insets = toolsInsets(sidebar, modernSystem);
    QList<QRectF> frames;
    if (sidebar) {
        const qreal height = size.height() - insets.top() - insets.bottom();
        qreal y = insets.top();
        for (int i = 0; i < count; ++i, y -= height)
            frames << QRectF(0, y, size.width(), height);
        return frames;
    }
    // For a 768 × 70 bar with a top inset of 20 the side is 50, so the first gadget sits at x 718
    // and the second at 668.
    const qreal side = std::min(size.width(), size.height()) - insets.top();
    qreal x = size.width() - side;
    for (int i = 0; i < count; ++i, x -= side)
        frames << QRectF(x, insets.top(), side, side);
    return frames;
}

QList<QRectF> notificationPanelFrames(QList<QRectF> cells)
{
    // Only the left edge moves: a cell at x 256 with width 256 becomes x 257 with width 255. The
    // list is a copy, so the caller's cells stay as they were.
    for (qsizetype i = 1; i < cells.size(); ++i)
        cells[i].adjust(1, 0, 0, 0);
    return cells;
}

PanelHeader panelHeader(qreal width, const QSizeF &titleSize)
{
    PanelHeader header;
    header.title = QRectF(QPointF(16, 12), titleSize);
    // The 24 points are 12 above and 12 below the label: a title 20 high gets the minimum of 46,
    // one 30 high gets 54.
    header.background = QRectF(0, 0, width, std::max<qreal>(46, titleSize.height() + 24));
    return header;
}

} // namespace KRHomeScreenLayout
