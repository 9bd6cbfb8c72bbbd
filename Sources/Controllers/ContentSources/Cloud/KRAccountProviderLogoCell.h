#pragma once

#include "platform/ui/TableViewCell.h"

// A provider's logo across the whole row.
class KRAccountProviderLogoCell : public platform::ui::TableViewCell
{
    Q_OBJECT

public:
    explicit KRAccountProviderLogoCell(Style style = Style::Default, const QString &reuseIdentifier = QString());
    void layoutSubviews() override;
};
