#pragma once

#include "Sources/ui/KRTableViewCell.h"

// The "add an account" row at the end of an accounts list.
class KRAddAcountTableViewCell : public KRTableViewCell
{
    Q_OBJECT

public:
    explicit KRAddAcountTableViewCell(Style style = Style::Default, const QString &reuseIdentifier = QString());

    static KRAddAcountTableViewCell *tableViewCell();

    void setup() override;
    void update();
    void setEditing(bool editing, bool animated = false) override;
    void layoutSubviews() override;
};
