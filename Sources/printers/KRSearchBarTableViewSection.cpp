/*
 * Puts a search bar into a table as a single row that cannot be selected. The section makes the
 * cell once, becomes the bar's delegate and passes the question of whether editing may begin on to
 * its own delegate. The cell owns its bar and stretches it over the content view at each layout.
 */
#include "KRSearchBarTableViewSection.h"

KRSearchBarCell::KRSearchBarCell(Style style, const QString &reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
{
    setupSubviews();
}

void KRSearchBarCell::setupSubviews()
{
    auto *bar = new KRSearchBar(QRectF(QPointF(0, 0), contentView()->bounds().size()));
    setSearchBar(bar);
}

void KRSearchBarCell::setSearchBar(KRSearchBar *searchBar)
{
    // Without this check, setting the same bar again would delete it and then go on using it.
    if (searchBar == m_searchBar)
        return;
    delete m_searchBar;
    m_searchBar = searchBar;
    // Null leaves the cell without a bar, which is why layoutSubviews tests for one.
    if (!searchBar)
        return;
    searchBar->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    contentView()->addSubview(searchBar);
}

void KRSearchBarCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    if (m_searchBar) {
        m_searchBar->setFrame(QRectF(QPointF(0, 0), contentView()->bounds().size()));
        m_searchBar->layoutIfNeeded();
    }
}

void KRSearchBarTableViewSection::updateAnimated(bool)
{
    // Keeping the first cell also keeps its bar, along with whatever has been typed into it.
    if (!cells().isEmpty())
        return;
    auto *cell = new KRSearchBarCell(platform::ui::TableViewCell::Style::Default, QString());
    cell->searchBar()->setPlaceholder(m_placeholder);
    cell->searchBar()->setDelegate(this);
    cell->setSelectionStyle(platform::ui::TableViewCell::SelectionStyle::None);
    setCells({ cell });
}

KRSearchBarCell *KRSearchBarTableViewSection::searchBarCell() const
{
    const auto all = cells();
    return all.isEmpty() ? nullptr : qobject_cast<KRSearchBarCell *>(all.first());
}

platform::ui::TableViewCell *KRSearchBarTableViewSection::cellForRowIndex(quint64, platform::ui::TableView *)
{
    update();
    return searchBarCell();
}

qreal KRSearchBarTableViewSection::cellHeightForRowIndex(quint64, platform::ui::TableView *)
{
    return RowHeight;
}

bool KRSearchBarTableViewSection::canSelectCellatIndex(quint64, platform::ui::TableView *)
{
    return false;
}

void KRSearchBarTableViewSection::setPlaceholder(const QString &placeholder)
{
    // Stored even when there is no cell yet; updateAnimated hands it to the bar once the row is
    // made.
    m_placeholder = placeholder;
    if (KRSearchBarCell *cell = searchBarCell())
        cell->searchBar()->setPlaceholder(placeholder);
}

std::optional<bool> KRSearchBarTableViewSection::searchBarShouldBeginEditing(KRSearchBar *)
{
    // Editing is refused only by an explicit false. A delegate of another type, no delegate, or an
    // answer of nullopt all let it begin.
    if (auto *target = dynamic_cast<KRSearchBarTableViewSectionDelegate *>(delegate()))
        return target->searchBarSectionShouldBeginEditing(this).value_or(true);
    return true;
}
