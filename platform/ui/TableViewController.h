#pragma once

#include "TableView.h"
#include "ViewController.h"

namespace platform::ui {

// A controller whose view is a table it serves as data source and delegate. The selection is
// cleared each time it is about to appear, unless told otherwise.
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT

public:
    explicit TableViewController(TableView::Style style = TableView::Style::Plain);

    virtual TableView *tableView();
    void setTableView(TableView *tableView);
    TableView::Style style() const { return m_style; }
    bool clearsSelectionOnViewWillAppear() const { return m_clearsSelection; }
    void setClearsSelectionOnViewWillAppear(bool v) { m_clearsSelection = v; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void setEditing(bool editing, bool animated) override;

    int numberOfRowsInSection(TableView *, int) override { return 0; }
    TableViewCell *cellForRowAtIndexPath(TableView *, const IndexPath &) override { return nullptr; }

private:
    TableView::Style m_style;
    bool m_clearsSelection = true;
};

} // namespace platform::ui
