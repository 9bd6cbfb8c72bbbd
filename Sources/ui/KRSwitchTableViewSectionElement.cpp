/*
 * Makes the switch cell on first request, listens to it, and passes its state changes on to the
 * element's delegate.
 */
#include "KRSwitchTableViewSectionElement.h"

KRSwitchTableViewSectionElement::~KRSwitchTableViewSectionElement()
{
    // Asks the base class for the cell, because the override would create one during destruction.
    // Clearing the delegate stops a cell that outlives the element from calling back into it.
    if (auto *cell = qobject_cast<MPSwitchControlCell *>(KRTableViewSectionElement::cell()))
        cell->setDelegate(nullptr);
}

MPSwitchControlCell *KRSwitchTableViewSectionElement::switchControlCell()
{
    if (auto *cell = qobject_cast<MPSwitchControlCell *>(KRTableViewSectionElement::cell()))
        return cell;
    auto *cell = new MPSwitchControlCell;
    cell->setSelectionStyle(platform::ui::TableViewCell::SelectionStyle::None);
    cell->setDelegate(this);
    // The cell is stored before the setup hook runs. A hook that calls setTitle or setState then
    // finds this cell instead of making another one.
    setCell(cell);
    setupSwitchControlCell(cell);
    return cell;
}

void KRSwitchTableViewSectionElement::onChangeState(bool state)
{
    if (m_delegate)
        m_delegate->switchTableViewSectionElementDidChangeState(this, state);
}
