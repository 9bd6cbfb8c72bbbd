/*
 * Represents a table row whose title and state live in its switch cell, so the element keeps no
 * copies of them. Reading or setting either one creates the cell if needed. A change reported by
 * the cell goes through the private cell callback to onChangeState, which informs the element's
 * delegate.
 */
#pragma once

#include "KRTableViewSectionElement.h"
#include "MPSwitchControlCell.h"

class KRSwitchTableViewSectionElement;

class KRSwitchTableViewSectionElementDelegate
{
public:
    virtual ~KRSwitchTableViewSectionElementDelegate() = default;
    // Empty by default, so a listener need not override it.
    virtual void switchTableViewSectionElementDidChangeState(KRSwitchTableViewSectionElement *, bool) { }
};

// A row with an on/off switch; the row itself cannot be selected, only its switch operated.
class KRSwitchTableViewSectionElement : public KRTableViewSectionElement, private MPSwitchControlCellDelegate
{
public:
    ~KRSwitchTableViewSectionElement() override;

    // Made on first use.
    platform::ui::TableViewCell *cell() override { return switchControlCell(); }
    MPSwitchControlCell *switchControlCell();

    bool state() { return switchControlCell()->switchControlState(); }
    void setState(bool state) { switchControlCell()->setSwitchControlState(state); }
    void setState(bool state, bool animated) { switchControlCell()->setSwitchControlState(state, animated); }
    QString title() { return switchControlCell()->labelText(); }
    void setTitle(const QString &title) { switchControlCell()->setLabelText(title); }

    bool canSelectCellInTableView(platform::ui::TableView *) override { return false; }

    KRSwitchTableViewSectionElementDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRSwitchTableViewSectionElementDelegate *delegate) { m_delegate = delegate; }

protected:
    // Called once when the cell is made.
    virtual void setupSwitchControlCell(MPSwitchControlCell *) { }
    // An override that does not call this version keeps the delegate from being told.
    virtual void onChangeState(bool state);

private:
    void switchControlCellDidChangeState(MPSwitchControlCell *, bool state) override { onChangeState(state); }

    // Not owned. While it is null, state changes are dropped, and a delegate that goes away
    // earlier must be reset by its owner.
    KRSwitchTableViewSectionElementDelegate *m_delegate = nullptr;
};
