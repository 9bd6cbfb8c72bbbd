#pragma once

#include "KRUIBuilder.h"

#include "platform/ui/Geometry.h"

#include <optional>

class KRViewWithLabel;

// Data sources that also say how their section titles are aligned.
class KRSectionTitleAlignmentDataSource
{
public:
    virtual ~KRSectionTitleAlignmentDataSource() = default;
    virtual std::optional<platform::ui::TextAlignment> titleAlignmentForHeaderInSection(platform::ui::TableView *, int)
    {
        return std::nullopt;
    }
};

// Grouped lists: rows drawn as one rounded group per section, section titles in labels.
class KRGroupedTableViewUIBuilder : public KRUIBuilder
{
    Q_OBJECT

public:
    enum class CellPosition { Single, Top, Middle, Bottom };

    KRGroupedTableViewUIBuilder() = default;

    // Where a row sits in a section of the count's rows.
    static CellPosition cellPosition(int rowCount, int row);
    // "grouped-list-menu-<position>-item-bg-<normal|pressed>".
    static QString backgroundImageName(CellPosition position, bool pressed);
    // The rows of a section as the table's data source (else the table) counts them; none
    // without a table.
    static std::optional<int> rowsInSection(platform::ui::TableView *tableView, int section);
    // The position images as the cell's background and selected background.
    static void setupPositionBackgrounds(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
                                         const platform::ui::IndexPath &indexPath);
    // An image view of the image, showing the second one while highlighted.
    static platform::ui::View *accessoryImageView(const QString &name, const QString &highlightedName);

    // Whether setupCell() sets the labels' fonts and colours.
    virtual bool shouldSetupCellFont();
    // The section header and footer views before their text is set; the caller owns them.
    virtual KRViewWithLabel *viewForHeader();
    virtual KRViewWithLabel *viewForFooter();

    void setupTableView(platform::ui::TableView *tableView) override;
    qreal heightForRowAtIndexPath(const platform::ui::IndexPath &indexPath, platform::ui::TableView *tableView) override;
    void setupLabel(platform::ui::Label *label) override;
    void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
                   const platform::ui::IndexPath &indexPath) override;
    qreal headerViewTextInset() override;
    qreal footerViewTextInset() override;
    platform::ui::View *headerForSection(int section, platform::ui::TableView *tableView) override;
    platform::ui::View *footerForSection(int section, platform::ui::TableView *tableView) override;
    qreal headerHeightForSection(int section, platform::ui::TableView *tableView) override;
    qreal footerHeightForSection(int section, platform::ui::TableView *tableView) override;

    // The label fonts and colours of grouped cells: fonts from the font builder, colours from this one.
    void setupCellLabels(platform::ui::TableViewCell *cell, MPUIBuilder *fonts);

protected:
    KRViewWithLabel *makeSectionView(bool header, qreal inset);
};
