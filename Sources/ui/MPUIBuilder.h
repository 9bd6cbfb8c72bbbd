#pragma once

#include "platform/ui/Geometry.h"

#include <QtCore/QObject>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <functional>
#include <memory>
#include <optional>

namespace platform::ui {
class BarButtonItem;
class Button;
class CollectionView;
class Label;
class NavigationBar;
class NavigationItem;
class ProgressView;
class TableView;
class TableViewCell;
class TextField;
class Toolbar;
class View;
} // namespace platform::ui

// A stateless styling object chosen by the asking screen's class. The base hooks leave the system
// look alone; concrete builders override them.
class MPUIBuilder : public QObject
{
    Q_OBJECT

public:
    MPUIBuilder() = default;

    // Bar button position codes.
    enum { PositionNone = 0, PositionLeft = 1, PositionRight = 2 };
    // Bar metrics codes.
    enum { BarMetricsDefault = 0, BarMetricsLandscape = 1 };

    virtual void setupButton(platform::ui::Button *button);
    virtual void setupLabel(platform::ui::Label *label);
    virtual void setupDescriptionLabel(platform::ui::Label *label);
    virtual void setupToolbar(platform::ui::Toolbar *toolbar);
    virtual void setupNavigationBar(platform::ui::NavigationBar *bar);
    virtual void setupHolderView(platform::ui::View *view);
    virtual void setupTextField(platform::ui::TextField *textField);
    virtual void setupProgressView(platform::ui::ProgressView *progressView);
    // Answers the item to install in its place (the given one by default); position is one of the
    // position codes.
    virtual std::shared_ptr<platform::ui::BarButtonItem> setupNavigationBarButtonItem(
        std::shared_ptr<platform::ui::BarButtonItem> item, int position = PositionNone);

    // Tables.
    virtual void setupTableView(platform::ui::TableView *tableView);
    virtual void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
                           const platform::ui::IndexPath &indexPath);
    virtual qreal heightForRowAtIndexPath(const platform::ui::IndexPath &indexPath, platform::ui::TableView *tableView);
    virtual platform::ui::View *footerForSection(int section, platform::ui::TableView *tableView);
    virtual platform::ui::View *headerForSection(int section, platform::ui::TableView *tableView);
    virtual qreal footerHeightForSection(int section, platform::ui::TableView *tableView);
    virtual qreal headerHeightForSection(int section, platform::ui::TableView *tableView);
    virtual qreal headerViewTextInset();
    virtual qreal footerViewTextInset();
    // No font (std::nullopt) leaves the table's own.
    virtual std::optional<QFont> footerDefaultFont();
    virtual std::optional<QFont> headerDefaultFont();
    virtual platform::ui::EdgeInsets separatorInsetsForRowAtIndexPath(const platform::ui::IndexPath &indexPath,
                                                                      platform::ui::TableView *tableView);

    // Collections.
    virtual void setupCollectionView(platform::ui::CollectionView *collectionView);

    // Fonts.
    virtual QFont defaultFontOfSize(qreal size);
    virtual QFont boldDefaultFontOfSize(qreal size);
    virtual std::optional<QFont> linkDefaultFont();
    virtual QFont listFontOfSize(qreal size);
    virtual QFont boldListFontOfSize(qreal size);
    virtual bool linkIsUnderlined();
    // A face by name, the way every builder makes its fonts.
    virtual QFont simplifiedFontOfSize(const QString &name, qreal size);

    // Colours; an invalid colour means "none".
    virtual QColor blueTextColor();
    virtual QColor lightBlueTextColor();
    virtual QColor greyTextColor();
    virtual QColor redTextColor();
    virtual QColor lightGreyTextColor();
    virtual QColor lightGreyBackgroundColor();
    virtual QColor greyBackgroundColor();
    virtual QColor labelTextDefaultColor();
    virtual QColor linkTextColor();

    // Utilities.
    // None by default: the bar's own back button stays.
    virtual std::shared_ptr<platform::ui::BarButtonItem> backNavigationBarButtonItemWithTarget(
        std::function<void(platform::ui::BarButtonItem *)> action);
    virtual void setupLabelForNavigationItem(platform::ui::NavigationItem *item);
    virtual int barMetrics();

    // Whether the current device is a tablet; a device that does not answer counts as a phone.
    static bool isTablet();
};
