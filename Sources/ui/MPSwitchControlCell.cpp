/*
 * Builds a table row with a title and a switch as its accessory, choosing the switch by device.
 * Both kinds are driven through MPSwitcherProtocol, and their value changes go on to the cell's
 * delegate.
 */
#include "MPSwitchControlCell.h"

#include "MPUIManager.h"

#include "platform/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

namespace {

// The system switch behind the same interface as MPSwitcher.
class SystemSwitch : public platform::ui::Switch, public MPSwitcherProtocol
{
public:
    void setOn(bool on, bool animated) override { platform::ui::Switch::setOn(on, animated); }
    // The short form changes the state without animation, as MPSwitcher's does.
    void setOn(bool on) override { platform::ui::Switch::setOn(on, false); }
    bool isOn() const override { return platform::ui::Switch::isOn(); }
};

} // namespace

// The protocol is not a view, so the one switch is kept under two pointers: m_switch for its
// state, m_switchView for placing it and adding targets. Both must be set together.
MPSwitchControlCell::MPSwitchControlCell(const QString &reuseIdentifier)
    : TableViewCell(Style::Default, reuseIdentifier)
{
    if (platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad) {
        auto *switcher = new MPSwitcher;
        m_switch = switcher;
        m_switchView = switcher;
    } else {
        auto *system = new SystemSwitch;
        m_switch = system;
        m_switchView = system;
    }
    setAccessoryView(m_switchView);
    textLabel()->setFont(UIBuilderOrPlain(this)->boldDefaultFontOfSize(16));
    textLabel()->setBackgroundColor(Qt::transparent);
    m_switchView->addTarget(
        [this](platform::ui::Control *) {
            // The delegate is looked up at each change, so it may be set, replaced or cleared
            // after construction.
            if (m_delegate)
                m_delegate->switchControlCellDidChangeState(this, m_switch->isOn());
        },
        platform::ui::Control::ValueChanged);
}

QString MPSwitchControlCell::labelText() const
{
    return textLabel()->text();
}

void MPSwitchControlCell::setLabelText(const QString &text)
{
    // An empty but non-null string does clear the title.
    if (!text.isNull())
        textLabel()->setText(text);
}
