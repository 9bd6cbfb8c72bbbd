#pragma once

#include "Sources/ui/KRSearchBar.h"
#include "Sources/ui/KRTableViewSection.h"
#include "platform/ui/TableViewCell.h"

class KRSearchBarTableViewSection;

// A row holding a search bar that fills it.
class KRSearchBarCell : public platform::ui::TableViewCell
{
    Q_OBJECT

public:
    explicit KRSearchBarCell(Style style = Style::Default, const QString &reuseIdentifier = QString());

    KRSearchBar *searchBar() const { return m_searchBar; }
    // The cell shows and owns the bar.
    void setSearchBar(KRSearchBar *searchBar);

    void layoutSubviews() override;

private:
    void setupSubviews();

    KRSearchBar *m_searchBar = nullptr;
};

// Asked whether the section's search bar may take the keyboard.
class KRSearchBarTableViewSectionDelegate : public KRTableViewSectionDelegate
{
public:
    virtual std::optional<bool> searchBarSectionShouldBeginEditing(KRSearchBarTableViewSection *)
    {
        return std::nullopt;
    }
};

// One 46-point row with a search bar.
class KRSearchBarTableViewSection : public KRTableViewSection, public KRSearchBarDelegate
{
    Q_OBJECT

public:
    static constexpr qreal RowHeight = 46;

    void updateAnimated(bool animated) override;
    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    qreal cellHeightForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    bool canSelectCellatIndex(quint64 row, platform::ui::TableView *tableView) override;
    quint64 numberOfRows() const override { return 1; }

    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString &placeholder);
    // Null until the row is made.
    KRSearchBarCell *searchBarCell() const;

    std::optional<bool> searchBarShouldBeginEditing(KRSearchBar *searchBar) override;

private:
    QString m_placeholder;
};
