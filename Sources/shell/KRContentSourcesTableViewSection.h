#pragma once

#include "KRContentSource.h"

#include "Sources/ui/KRTableViewSection.h"

#include <QtCore/QList>

#include <memory>

// One row per registered content source that offers a cell, in the registry's order. A row opens
// the source's screen; the sources' requests to close it reach the section's delegate.
class KRContentSourcesTableViewSection : public KRTableViewSection, public KRContentSourceDelegate
{
    Q_OBJECT

public:
    KRContentSourcesTableViewSection();
    ~KRContentSourcesTableViewSection() override;

    // Only the first update fills the rows.
    void updateAnimated(bool animated) override;
    std::shared_ptr<platform::ui::ViewController> contentViewControllerForRowAtIndex(quint64 row) override;
    bool contentViewControllerForRowAtIndexIsModal(quint64 row) override;
    qreal cellHeightForRowIndex(quint64 row, platform::ui::TableView *tableView) override;

    void contentSourceDidUpdateCell(KRContentSource *source) override;
    void contentSourceShouldDismissContentViewController(KRContentSource *source, bool dismiss) override;
    // The home screen shows again: every source hears it, listed or not.
    void contentSourceDidDismiss();

    // Made from the registry on first read, each observed by this section.
    const QList<std::shared_ptr<KRContentSource>> &contentSources();
    // The sources with a cell, in the same order; fixed on first read.
    const QList<std::shared_ptr<KRContentSource>> &visibleContentSources();

private:
    std::shared_ptr<KRContentSource> visibleSourceAt(quint64 row);

    QList<std::shared_ptr<KRContentSource>> m_contentSources;
    QList<std::shared_ptr<KRContentSource>> m_visibleContentSources;
    bool m_contentSourcesMade = false;
    bool m_visibleContentSourcesMade = false;
};
