#pragma once

#include "KRTableViewSection.h"
#include "KRTableViewSectionElement.h"

#include <QtCore/QList>

#include <memory>

// A section whose rows are the elements a subclass lists.
class KRElementsTableViewSection : public KRTableViewSection
{
    Q_OBJECT

public:
    // Empty in the base.
    virtual QList<std::shared_ptr<KRTableViewSectionElement>> elements() const { return {}; }

    void updateAnimated(bool animated) override;
    quint64 numberOfRows() const override;
    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    qreal cellHeightForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    bool canSelectCellatIndex(quint64 row, platform::ui::TableView *tableView) override;
    platform::ui::TableViewCell::EditingStyle editingStyleForCellAtIndex(
        quint64 row, platform::ui::TableView *tableView) override;

protected:
    // Null for a row beyond the list.
    std::shared_ptr<KRTableViewSectionElement> elementAt(quint64 row) const;
};
