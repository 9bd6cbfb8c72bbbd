/*
 * Answers the table's questions by looking up the section at the asked index and passing the
 * question on, with the UI builder as the fallback for heights, header and footer views. In the
 * other direction, changes reported by a section become row updates, a full reload, or a presented
 * or dismissed controller. The list from sections() is fetched anew for each question, so nothing
 * here caches indexes. Sections are linked in viewWillAppear and unlinked in viewDidDisappear;
 * m_linkedSections remembers them in between, even if they drop out of sections() meanwhile.
 */
#include "KRSectionsTableViewController.h"

#include "MPUIManager.h"

#include <limits>

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;
using platform::ui::View;

KRSectionsTableViewController::KRSectionsTableViewController(int style)
    : KRTableViewController(style)
{ }

KRSectionsTableViewController::~KRSectionsTableViewController()
{
    // Works from the remembered list because a virtual call to sections() in this destructor could
    // no longer reach a subclass's override. A section that died first reads as null, and one that
    // now reports to another delegate is left alone.
    for (const auto &section : m_linkedSections)
        if (section && section->delegate() == this)
            section->setDelegate(nullptr);
}

void KRSectionsTableViewController::viewWillAppear(bool animated)
{
    KRTableViewController::viewWillAppear(animated);
    for (const auto &section : sections())
        if (section) {
            // Linking again is harmless, and the contains() test keeps a single entry per section
            // when the screen appears twice without disappearing.
            section->setDelegate(this);
            if (!m_linkedSections.contains(section.get()))
                m_linkedSections.append(section.get());
        }
}

void KRSectionsTableViewController::viewDidDisappear(bool animated)
{
    for (const auto &section : sections())
        if (section)
            section->setDelegate(nullptr);
    // Second pass for sections that were linked on appearing but have since left sections(), for
    // example by being hidden. The first loop can't see them, and they would go on reporting to a
    // screen that is gone.
    for (const auto &section : m_linkedSections)
        if (section && section->delegate() == this)
            section->setDelegate(nullptr);
    m_linkedSections.clear();
    KRTableViewController::viewDidDisappear(animated);
}

std::shared_ptr<KRTableViewSection> KRSectionsTableViewController::sectionAt(int index) const
{
    // One local copy serves both the bounds test and the access, since a second call to sections()
    // could build a different list.
    const auto list = sections();
    return index >= 0 && index < list.size() ? list[index] : nullptr;
}

int KRSectionsTableViewController::indexOfSection(const KRTableViewSection *section) const
{
    // Matches by object identity, so two sections with equal contents stay distinct.
    const auto list = sections();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].get() == section)
            return i;
    return -1;
}

int KRSectionsTableViewController::numberOfSectionsInTableView(TableView *)
{
    return int(sections().size());
}

int KRSectionsTableViewController::numberOfRowsInSection(TableView *, int section)
{
    const auto s = sectionAt(section);
    // Clamps before narrowing: a section with 3,000,000,000 rows reports 2,147,483,647 instead of
    // wrapping to a negative count.
    return s ? int(std::min<quint64>(s->numberOfRows(), quint64(std::numeric_limits<int>::max()))) : 0;
}

TableViewCell *KRSectionsTableViewController::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    const auto s = sectionAt(indexPath.section);
    // The sign is tested before the cast, because row -1 would turn into a huge unsigned index.
    TableViewCell *cell = s && indexPath.row >= 0 ? s->cellForRowIndex(quint64(indexPath.row), tableView) : nullptr;
    if (!cell)
        return nullptr;
    cell->contentView()->setExclusiveTouch(true);
    // The builder runs after the section has filled the cell, so its styling has the last word.
    UIBuilderOrPlain(this)->setupCell(cell, tableView, indexPath);
    return cell;
}

std::optional<QString> KRSectionsTableViewController::titleForHeaderInSection(TableView *, int section)
{
    const auto s = sectionAt(section);
    // Only a null title means there is no header. An empty but non-null string is still returned,
    // and hasHeaderOrFooter then counts it as a header.
    if (!s || s->title().isNull())
        return std::nullopt;
    return s->title();
}

std::optional<QString> KRSectionsTableViewController::titleForFooterInSection(TableView *, int section)
{
    const auto s = sectionAt(section);
    if (!s || s->footerTitle().isNull())
        return std::nullopt;
    return s->footerTitle();
}

std::optional<int> KRSectionsTableViewController::titleAlignmentForHeaderInSection(TableView *, int section)
{
    const auto s = sectionAt(section);
    return s ? std::optional<int>(int(s->titleAlignment())) : std::nullopt;
}

std::optional<qreal> KRSectionsTableViewController::heightForRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    const auto s = sectionAt(indexPath.section);
    if (s && indexPath.row >= 0) {
        const qreal h = s->cellHeightForRowIndex(quint64(indexPath.row), tableView);
        // A section height equal to the table's own rowHeight counts as no preference, and the
        // builder decides. With a rowHeight of 44, a section answering 60 gets 60, while one
        // answering 44 gets the builder's height.
        if (h != tableView->rowHeight())
            return h;
    }
    return UIBuilderOrPlain(this)->heightForRowAtIndexPath(indexPath, tableView);
}

// Asks in order for a title, the section's own view and the builder's view, so the builder has to
// make a view only when the first two give nothing.
bool KRSectionsTableViewController::hasHeaderOrFooter(TableView *tableView, int section, bool header)
{
    if (header ? titleForHeaderInSection(tableView, section) : titleForFooterInSection(tableView, section))
        return true;
    const auto s = sectionAt(section);
    if (s && (header ? s->headerView() : s->footerView()))
        return true;
    // The builder makes a new view for each question; one nobody holds is only asked about here.
    View *view = header ? UIBuilderOrPlain(this)->headerForSection(section, tableView)
                        : UIBuilderOrPlain(this)->footerForSection(section, tableView);
    if (view && !view->parent())
        delete view;
    return view != nullptr;
}

std::optional<qreal> KRSectionsTableViewController::heightForHeaderInSection(TableView *tableView, int section)
{
    // Returns an explicit zero, not an empty optional, so that a section without a header takes no
    // space.
    if (!hasHeaderOrFooter(tableView, section, true))
        return 0;
    const auto s = sectionAt(section);
    // A missing section stands in with the table's default height, which fails the comparison
    // below and so leaves the answer to the builder. The same rule as for rows applies: only a
    // height that differs from the default overrides the builder.
    const qreal h = s ? s->heightForHeaderInTableView(tableView, section) : tableView->sectionHeaderHeight();
    if (h != tableView->sectionHeaderHeight())
        return h;
    return UIBuilderOrPlain(this)->headerHeightForSection(section, tableView);
}

std::optional<qreal> KRSectionsTableViewController::heightForFooterInSection(TableView *tableView, int section)
{
    if (!hasHeaderOrFooter(tableView, section, false))
        return 0;
    const auto s = sectionAt(section);
    const qreal h = s ? s->heightForFooterInTableView(tableView, section) : tableView->sectionFooterHeight();
    if (h != tableView->sectionFooterHeight())
        return h;
    return UIBuilderOrPlain(this)->footerHeightForSection(section, tableView);
}

View *KRSectionsTableViewController::viewForHeaderInSection(TableView *tableView, int section)
{
    const auto s = sectionAt(section);
    // The section's own view wins over the builder's; hasHeaderOrFooter checks them in the same
    // order.
    if (View *view = s ? s->headerView() : nullptr)
        return view;
    return UIBuilderOrPlain(this)->headerForSection(section, tableView);
}

View *KRSectionsTableViewController::viewForFooterInSection(TableView *tableView, int section)
{
    const auto s = sectionAt(section);
    if (View *view = s ? s->footerView() : nullptr)
        return view;
    return UIBuilderOrPlain(this)->footerForSection(section, tableView);
}

std::optional<IndexPath> KRSectionsTableViewController::willSelectRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    const auto s = sectionAt(indexPath.section);
    // The section decides whether the row can be selected; a missing section or a negative row
    // yields no path.
    if (s && indexPath.row >= 0 && s->canSelectCellatIndex(quint64(indexPath.row), tableView))
        return indexPath;
    return std::nullopt;
}

void KRSectionsTableViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Selection is only momentary here: the row is released at once, with animation, and the
    // section is not called.
    tableView->deselectRowAtIndexPath(indexPath, true);
}

std::optional<TableViewCell::EditingStyle> KRSectionsTableViewController::editingStyleForRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    const auto s = sectionAt(indexPath.section);
    if (!s || indexPath.row < 0)
        return TableViewCell::EditingStyle::None;
    return s->editingStyleForCellAtIndex(quint64(indexPath.row), tableView);
}

std::vector<IndexPath> KRSectionsTableViewController::indexPathsForRows(int sectionIndex, const KRIndexSet &rows)
{
    std::vector<IndexPath> paths;
    // indexOfSection gives -1 for a section that isn't shown, so its reports end here as an empty
    // list and leave the table untouched.
    if (sectionIndex < 0)
        return paths;
    for (quint64 row : rows)
        if (row <= quint64(std::numeric_limits<int>::max()))
            paths.push_back(IndexPath::forRow(int(row), sectionIndex));
    return paths;
}

std::vector<IndexPath> KRSectionsTableViewController::indexPaths(
    KRTableViewSection *section, const KRIndexSet &rows) const
{
    return indexPathsForRows(indexOfSection(section), rows);
}

void KRSectionsTableViewController::tableViewSectionDidReloadRowsAtIndexes(
    KRTableViewSection *section, const KRIndexSet &rows)
{
    if (auto paths = indexPaths(section, rows); !paths.empty())
        tableView()->reloadRowsAtIndexPaths(paths, TableView::RowAnimation::Fade);
}

void KRSectionsTableViewController::tableViewSectionDidInsertRowsAtIndexes(
    KRTableViewSection *section, const KRIndexSet &rows)
{
    if (auto paths = indexPaths(section, rows); !paths.empty())
        tableView()->insertRowsAtIndexPaths(paths, TableView::RowAnimation::Fade);
}

void KRSectionsTableViewController::tableViewSectionDidRemoveRowsAtIndexes(
    KRTableViewSection *section, const KRIndexSet &rows)
{
    if (auto paths = indexPaths(section, rows); !paths.empty())
        tableView()->deleteRowsAtIndexPaths(paths, TableView::RowAnimation::Fade);
}

void KRSectionsTableViewController::tableViewSectionNeedsReload(KRTableViewSection *)
{
    // Reloads the whole table, not just the reporting section, so a changed list of sections is
    // picked up too.
    tableView()->reloadData();
}

void KRSectionsTableViewController::tableViewSectionNeedsShowViewController(
    KRTableViewSection *, const std::shared_ptr<platform::ui::ViewController> &viewController)
{
    if (viewController)
        presentViewController(viewController, true);
}

void KRSectionsTableViewController::tableViewSectionShouldDismissContentViewController(
    KRTableViewSection *, bool dismiss)
{
    // Does nothing unless this controller is presenting something at the moment.
    if (dismiss && presentedViewController())
        dismissViewControllerAnimated(true);
}
