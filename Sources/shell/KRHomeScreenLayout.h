#pragma once

#include <QtCore/QList>
#include <QtCore/QMarginsF>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <functional>
#include <optional>

// The tablet home screen's geometry as plain functions of sizes, so that the page layout, the
// title bar and the notification panels can be checked without any view.
namespace KRHomeScreenLayout {

// The sidebar of the content page: 60 points of icons and a fixed 6-point right edge.
constexpr qreal SidebarIconsWidth = 60;
constexpr qreal SidebarEdgeWidth = 6;
constexpr qreal SidebarWidth = SidebarIconsWidth + SidebarEdgeWidth;
constexpr qreal StatusBarHeight = 20;
constexpr qreal NotificationsHeight = 245;
constexpr qreal PrinterSelectionHeight = 170;
constexpr qreal NotificationsSidebarGap = 5;

// The main screen's size in the current interface orientation: swapped when it is taller than
// wide while the status bar is landscape (3 or 4), or wider than tall while it is portrait (1 or
// 2), since the main screen may be given in either shape.
QSizeF screenBounds(const QSizeF &mainScreen, int statusBarOrientation);

struct PageGeometry
{
    qreal contentPageX = 0;
    QSizeF contentSize;
    QPointF contentOffset;
};

// The two pages side by side for an orientation: with correctSize the size is turned to fit the
// orientation coming; a system below 7 loses the status bar's 20 points.
PageGeometry pageGeometry(
    QSizeF screen, int orientation, bool showHomeScreen, bool correctSize, bool modernSystem);

// A sub-holder's preferred size for a size; empty when the page has no such sub-holder.
using PreferredSize = std::function<QSizeF(const QSizeF &)>;

struct HomePageFrames
{
    std::optional<QRectF> notifications;
    std::optional<QRectF> printerSelection;
    std::optional<QRectF> tools;
    std::optional<QRectF> contentSources;
};

// The home page's four sub-holders in a holder frame: notification panels at the bottom, the
// printer band above them, the title bar at the top and the source grid in what is left. Only
// the presence of the notifications and printer holders matters, so any non-empty function will
// do for them.
HomePageFrames fullPageFrames(const QRectF &frame, const PreferredSize &notifications,
    const PreferredSize &printerSelection, const PreferredSize &tools, const PreferredSize &contentSources);

// The sidebar: the source column at the top, the gear at the bottom, the badge strip 5 points
// above the gear; there is no printer band.
HomePageFrames sidebarFrames(const QSizeF &size, const PreferredSize &notifications, const PreferredSize &tools,
    const PreferredSize &contentSources);

// Title bar (tools holder).
QMarginsF toolsInsets(bool sidebar, bool modernSystem);
// The full-style bar: the whole width, 50 points under the top inset.
QSizeF toolsFullSize(const QSizeF &size, bool modernSystem);
QRectF toolsTitleFrame(const QSizeF &size, bool modernSystem);
// Frames of the gadgets of the bar, in order: squares from the right end leftwards (full), or
// cells of the inner height (sidebar).
QList<QRectF> toolsGadgetFrames(const QSizeF &size, int count, bool sidebar, bool modernSystem);

// Notification panels: after the plain row of cells, every panel after the first gives up its
// first point, which leaves a 1-point line between neighbours.
QList<QRectF> notificationPanelFrames(QList<QRectF> cells);

// A panel's header for a title label measured w × h: the label at (16, 12) and a tab at least
// 46 points high.
struct PanelHeader
{
    QRectF title;
    QRectF background;
};
PanelHeader panelHeader(qreal width, const QSizeF &titleSize);

} // namespace KRHomeScreenLayout
