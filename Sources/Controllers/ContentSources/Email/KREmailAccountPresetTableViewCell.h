#pragma once

#include "KREmailAccountPreset.h"

#include "platform/ui/TableViewCell.h"

// A row of the add-account list: the preset's picture, or its description when it has none.
class KREmailAccountPresetTableViewCell : public platform::ui::TableViewCell
{
    Q_OBJECT

public:
    static QString reuseIdentifier() { return QStringLiteral("AddEmailAccountTableViewCell"); }

    KREmailAccountPresetTableViewCell();

    void updateWithEmailAccountPreset(const KREmailAccountPreset &preset);
    void layoutSubviews() override;
};
