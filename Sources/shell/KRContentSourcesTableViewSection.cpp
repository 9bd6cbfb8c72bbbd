/*
 * Feeds a table section from the registered content sources. The sources are made once, filtered
 * once to those with a cell, and the cells become the rows; a row number then leads back through
 * the filtered list to the source whose screen is to open. Requests from the sources travel the
 * other way, to the section's delegate.
 */
#include "KRContentSourcesTableViewSection.h"

#include "KRContentSourcesRegistry.h"

#include "Sources/ui/KRContentSourceTableViewCell.h"
#include "platform/ui/TableViewCell.h"

using platform::ui::TableViewCell;

KRContentSourcesTableViewSection::KRContentSourcesTableViewSection() = default;

// Sources are shared and may outlive the section, so it takes itself off their delegates. Reading
// the member directly avoids making sources just to destroy them.
KRContentSourcesTableViewSection::~KRContentSourcesTableViewSection()
{
    for (const auto &source : m_contentSources)
        source->removeDelegate(this);
}

const QList<std::shared_ptr<KRContentSource>> &KRContentSourcesTableViewSection::contentSources()
{
    if (!m_contentSourcesMade) {
        // A separate flag, not an empty list, marks the work as done, so an empty registry is not
        // asked again.
        m_contentSourcesMade = true;
        m_contentSources = KRContentSourcesRegistry::newContentSources();
        for (const auto &source : m_contentSources)
            source->addDelegate(this);
    }
    return m_contentSources;
}

const QList<std::shared_ptr<KRContentSource>> &KRContentSourcesTableViewSection::visibleContentSources()
{
    if (!m_visibleContentSourcesMade) {
        m_visibleContentSourcesMade = true;
        for (const auto &source : contentSources())
            if (source->contentCell())
                m_visibleContentSources << source;
    }
    return m_visibleContentSources;
}

std::shared_ptr<KRContentSource> KRContentSourcesTableViewSection::visibleSourceAt(quint64 row)
{
    const auto &visible = visibleContentSources();
    // A row past the end gives null: with three visible sources, row 3 has none, and the callers
    // then answer null or false.
    return row < quint64(visible.size()) ? visible[qsizetype(row)] : nullptr;
}

void KRContentSourcesTableViewSection::updateAnimated(bool)
{
    if (!cells().isEmpty())
        return;
    QList<TableViewCell *> rows;
    for (const auto &source : visibleContentSources())
        if (TableViewCell *cell = source->contentCell()) {
            cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
            rows << cell;
        }
    setCells(rows);
}

std::shared_ptr<platform::ui::ViewController> KRContentSourcesTableViewSection::contentViewControllerForRowAtIndex(
    quint64 row)
{
    const auto source = visibleSourceAt(row);
    return source ? source->contentViewController() : nullptr;
}

bool KRContentSourcesTableViewSection::contentViewControllerForRowAtIndexIsModal(quint64 row)
{
    const auto source = visibleSourceAt(row);
    return source && source->isContentViewControllerModal();
}

qreal KRContentSourcesTableViewSection::cellHeightForRowIndex(quint64, platform::ui::TableView *)
{
    return KRContentSourceTableViewCell::height();
}

void KRContentSourcesTableViewSection::contentSourceDidUpdateCell(KRContentSource *)
{
    notifyDelegateNeedsReload();
}

void KRContentSourcesTableViewSection::contentSourceShouldDismissContentViewController(KRContentSource *, bool dismiss)
{
    notifyDelegateShouldDismissContentViewController(dismiss);
}

void KRContentSourcesTableViewSection::contentSourceDidDismiss()
{
    // Goes through the full list, which makes the sources if nothing has read them yet.
    for (const auto &source : contentSources())
        source->contentSourceDidDismiss();
}
