#pragma once

#include "KRTableViewController.h"
#include "KRTableViewSection.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <memory>

// A table screen built from sections: every table question goes to the section of that index. The
// sections report to the controller only while it is on screen.
class KRSectionsTableViewController : public KRTableViewController, public KRTableViewSectionDelegate
{
    Q_OBJECT

public:
    explicit KRSectionsTableViewController(int style = 0);
    ~KRSectionsTableViewController() override;

    // The shown sections in display order (hidden ones left out); empty in the base.
    virtual QList<std::shared_ptr<KRTableViewSection>> sections() const { return {}; }

    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    int numberOfSectionsInTableView(platform::ui::TableView *tableView) override;
    int numberOfRowsInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<QString> titleForHeaderInSection(platform::ui::TableView *tableView, int section) override;
    std::optional<QString> titleForFooterInSection(platform::ui::TableView *tableView, int section) override;
    std::optional<int> titleAlignmentForHeaderInSection(platform::ui::TableView *tableView, int section) override;

    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<qreal> heightForHeaderInSection(platform::ui::TableView *tableView, int section) override;
    std::optional<qreal> heightForFooterInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::View *viewForHeaderInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::View *viewForFooterInSection(platform::ui::TableView *tableView, int section) override;
    std::optional<platform::ui::IndexPath> willSelectRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<platform::ui::TableViewCell::EditingStyle> editingStyleForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

    void tableViewSectionDidReloadRowsAtIndexes(KRTableViewSection *section, const KRIndexSet &rows) override;
    void tableViewSectionDidInsertRowsAtIndexes(KRTableViewSection *section, const KRIndexSet &rows) override;
    void tableViewSectionDidRemoveRowsAtIndexes(KRTableViewSection *section, const KRIndexSet &rows) override;
    void tableViewSectionNeedsReload(KRTableViewSection *section) override;
    void tableViewSectionNeedsShowViewController(
        KRTableViewSection *section, const std::shared_ptr<platform::ui::ViewController> &viewController) override;
    void tableViewSectionShouldDismissContentViewController(KRTableViewSection *section, bool dismiss) override;

protected:
    // Null for an index outside the list.
    std::shared_ptr<KRTableViewSection> sectionAt(int index) const;
    // -1 when the section is not shown.
    int indexOfSection(const KRTableViewSection *section) const;
    // The rows of a shown section as index paths; none when it is not shown.
    std::vector<platform::ui::IndexPath> indexPaths(KRTableViewSection *section, const KRIndexSet &rows) const;

public:
    // The rows as index paths of the section at `sectionIndex`; none for a negative index.
    static std::vector<platform::ui::IndexPath> indexPathsForRows(int sectionIndex, const KRIndexSet &rows);

private:
    bool hasHeaderOrFooter(platform::ui::TableView *tableView, int section, bool header);

    // The sections told to report here, so that none keeps pointing at a destroyed controller.
    QList<QPointer<KRTableViewSection>> m_linkedSections;
};
