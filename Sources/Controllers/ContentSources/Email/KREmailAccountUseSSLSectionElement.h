#pragma once

#include "KREmailAccountSectionElement.h"

#include "Sources/ui/MPSwitchControlCell.h"

#include <QtCore/QPointer>

// The switch of the account's SSL setting. A change reloads the screen: the port shown follows it.
class KREmailAccountUseSSLSectionElement : public KREmailAccountSectionElement, public MPSwitchControlCellDelegate
{
public:
    using KREmailAccountSectionElement::KREmailAccountSectionElement;
    ~KREmailAccountUseSSLSectionElement() override;

    platform::ui::TableViewCell *cell() override;
    // A different cell loses the element as its delegate.
    void setCell(MPSwitchControlCell *cell);
    MPSwitchControlCell *switchControlCell() { return static_cast<MPSwitchControlCell *>(cell()); }

    void updateAnimated(bool animated) override;

    void switchControlCellDidChangeState(MPSwitchControlCell *cell, bool state) override;

private:
    QPointer<MPSwitchControlCell> m_switchCell;
};
