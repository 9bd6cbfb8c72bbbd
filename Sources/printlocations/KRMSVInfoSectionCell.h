#pragma once

#include "Sources/ui/KRTableViewCell.h"

// A row of a print location's information in the job history's detail.
class KRMSVInfoSectionCell : public KRTableViewCell
{
    Q_OBJECT

public:
    using KRTableViewCell::KRTableViewCell;

    // The tablet variant on tablets; either with this class's reuse identifier.
    static KRMSVInfoSectionCell *tableViewCellWithStyle(Style style);
};

// The tablet variant: a 40-point icon column and the labels beside it.
class KRiPadMSVInfoSectionCell : public KRMSVInfoSectionCell
{
    Q_OBJECT

public:
    using KRMSVInfoSectionCell::KRMSVInfoSectionCell;

    void layoutSubviews() override;
};
