#pragma once

#include "platform/ui/TableViewCell.h"

// A cell that lays out and measures an optional image and a wrapping text beside it.
class KRResizableTableViewCell : public platform::ui::TableViewCell
{
    Q_OBJECT

public:
    explicit KRResizableTableViewCell(Style style = Style::Default, const QString &reuseIdentifier = QString());

    void layoutSubviews() override;
    QSizeF sizeThatFits(const QSizeF &size) const override;
};
