#pragma once

#include "MPSwitcher.h"

#include "platform/ui/TableViewCell.h"

class MPSwitchControlCell;

class MPSwitchControlCellDelegate
{
public:
    virtual ~MPSwitchControlCellDelegate() = default;
    virtual void switchControlCellDidChangeState(MPSwitchControlCell *, bool) { }
};

// A title and an on/off switch: the application's switch on tablets, the system one elsewhere.
// Every value change the switch sends reaches the delegate.
class MPSwitchControlCell : public platform::ui::TableViewCell
{
    Q_OBJECT

public:
    explicit MPSwitchControlCell(const QString &reuseIdentifier = QString());

    QString labelText() const;
    // Null is ignored.
    void setLabelText(const QString &text);
    QString text() const { return labelText(); }
    void setText(const QString &text) { setLabelText(text); }

    bool switchControlState() const { return m_switch->isOn(); }
    void setSwitchControlState(bool state) { m_switch->setOn(state); }
    void setSwitchControlState(bool state, bool animated) { m_switch->setOn(state, animated); }
    MPSwitcherProtocol *switchControl() const { return m_switch; }
    // The switch as a view (an MPSwitcher or a platform switch).
    platform::ui::Control *switchControlView() const { return m_switchView; }

    MPSwitchControlCellDelegate *delegate() const { return m_delegate; }
    void setDelegate(MPSwitchControlCellDelegate *delegate) { m_delegate = delegate; }

private:
    MPSwitcherProtocol *m_switch = nullptr;
    platform::ui::Control *m_switchView = nullptr;
    MPSwitchControlCellDelegate *m_delegate = nullptr;
};
