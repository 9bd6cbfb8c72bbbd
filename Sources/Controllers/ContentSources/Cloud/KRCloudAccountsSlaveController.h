#pragma once

namespace platform::ui {
class ViewController;
}

// A picker shown inside the accounts holder: the holder is its owner.
class KRCloudAccountsSlaveController
{
public:
    virtual ~KRCloudAccountsSlaveController() = default;
    platform::ui::ViewController *owner() const { return m_owner; }
    void setOwner(platform::ui::ViewController *owner) { m_owner = owner; }

private:
    platform::ui::ViewController *m_owner = nullptr;
};
