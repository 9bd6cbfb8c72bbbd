#pragma once

#include "platform/ui/TableView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

namespace platform::ui {
class ViewController;
}

// One row of a section as an object: it owns its cell and answers the row's hooks.
class KRTableViewSectionElement
{
public:
    KRTableViewSectionElement() = default;
    virtual ~KRTableViewSectionElement();
    KRTableViewSectionElement(const KRTableViewSectionElement &) = delete;
    KRTableViewSectionElement &operator=(const KRTableViewSectionElement &) = delete;

    // Empty in the base; owners recognise rows by it.
    virtual QString name() const { return QString(); }
    virtual platform::ui::TableViewCell *cell();
    // The element owns the cell; a replaced cell is deleted.
    void setCell(platform::ui::TableViewCell *cell);

    // Brings the cell up to date, then hands it out.
    virtual platform::ui::TableViewCell *cellInTableView(platform::ui::TableView *tableView);
    void update() { updateAnimated(false); }
    virtual void updateAnimated(bool animated);
    virtual qreal cellHeightInTableView(platform::ui::TableView *tableView);
    virtual bool canSelectCellInTableView(platform::ui::TableView *tableView);
    virtual platform::ui::TableViewCell::EditingStyle editingStyleForCellInTableView(
        platform::ui::TableView *tableView);
    // The screen the row opens; null for none.
    virtual std::shared_ptr<platform::ui::ViewController> contentSourceViewController() { return nullptr; }

private:
    QPointer<platform::ui::TableViewCell> m_cell;
};
