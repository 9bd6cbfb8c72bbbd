#pragma once

#include "KRPrintSettingTabBarItemBase.h"

// The item of a print-settings bar that opens printer selection: a larger bold title set a little
// further below its icon.
class KRPrinterSelectionTabBarItem : public KRPrintSettingTabBarItemBase
{
    Q_OBJECT

public:
    explicit KRPrinterSelectionTabBarItem(const QRectF &frame = QRectF());

    double imageTitleIndent() const override { return 2; }
};
