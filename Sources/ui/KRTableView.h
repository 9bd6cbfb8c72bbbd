#pragma once

#include "platform/ui/TableView.h"

// The application's table view; grouped tables sit inset by the cell offset.
class KRTableView : public platform::ui::TableView
{
    Q_OBJECT

public:
    using TableView::TableView;

    // 30 on a tablet, 9 on a phone.
    static qreal defaultCellOffset();
    virtual qreal cellOffset() const { return defaultCellOffset(); }
};
