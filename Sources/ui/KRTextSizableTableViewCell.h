#pragma once

#include "platform/ui/TableViewCell.h"

// A cell that keeps its text and its detail text from overlapping: the detail stays whole at
// the right and the text gives way.
class KRTextSizableTableViewCell : public platform::ui::TableViewCell
{
    Q_OBJECT

public:
    explicit KRTextSizableTableViewCell(Style style = Style::Value1, const QString &reuseIdentifier = QString());

    void layoutSubviews() override;
};
