#pragma once

#include "KRRestrictionsManager.h"

#include "Sources/ui/KRElementsTableViewSection.h"
#include "Sources/ui/KRSwitchTableViewSectionElement.h"

#include <memory>

class KREnableRestrictionsTableViewSection;

// What the enable section tells its table delegate when the user turns the switch.
class KREnableRestrictionsTableViewSectionDelegate
{
public:
    virtual ~KREnableRestrictionsTableViewSectionDelegate() = default;
    virtual void restrictionsTableViewSectionDidChangeState(KREnableRestrictionsTableViewSection *, bool) { }
};

// The parental-control row of the settings: opens the parental-control screen and shows whether
// the lock is on.
class KRParentalControlTableViewSection : public KRTableViewSection
{
    Q_OBJECT

public:
    static const QString cellReuseIdentifier;

    quint64 numberOfRows() const override { return 1; }
    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    std::shared_ptr<platform::ui::ViewController> contentViewControllerForRowAtIndex(quint64 row) override;
};

// The lock's on/off switch.
class KREnableRestrictionsTableViewSection : public KRElementsTableViewSection,
                                             public KRSwitchTableViewSectionElementDelegate
{
    Q_OBJECT

public:
    explicit KREnableRestrictionsTableViewSection(KRRestrictionsManager *manager);

    QList<std::shared_ptr<KRTableViewSectionElement>> elements() const override;
    KRSwitchTableViewSectionElement *switchElement() const;
    bool state() const { return switchElement()->state(); }
    // Sets the switch to the lock's state unless the state is locked.
    void updateAnimated(bool animated) override;
    bool isStateLocked() const { return m_stateLocked; }
    void setStateLocked(bool locked) { m_stateLocked = locked; }

    void switchTableViewSectionElementDidChangeState(KRSwitchTableViewSectionElement *element, bool state) override;

private:
    KRRestrictionsManager *m_manager;
    mutable std::shared_ptr<KRSwitchTableViewSectionElement> m_switchElement;
    bool m_stateLocked = false;
};

// One switch per area: whether it asks for the PIN.
class KRRestrictionAreaTableViewSectionElement : public KRSwitchTableViewSectionElement
{
public:
    KRRestrictionAreaTableViewSectionElement(KRRestrictionsManager *manager, QString areaName);

    QString areaName() const { return m_areaName; }
    // Looked up by name, so that replaced area objects are followed.
    KRRestrictionArea *restrictedArea() const { return m_manager->restrictionAreaWithName(m_areaName); }
    void updateAnimated(bool animated) override;

protected:
    void setupSwitchControlCell(MPSwitchControlCell *cell) override;
    void onChangeState(bool state) override;

private:
    KRRestrictionsManager *m_manager;
    QString m_areaName;
};

class KRRestrictionAreasTableViewSection : public KRElementsTableViewSection
{
    Q_OBJECT

public:
    explicit KRRestrictionAreasTableViewSection(KRRestrictionsManager *manager);

    // Made once, on first use, from the manager's areas.
    QList<std::shared_ptr<KRTableViewSectionElement>> elements() const override;

private:
    KRRestrictionsManager *m_manager;
    mutable std::optional<QList<std::shared_ptr<KRTableViewSectionElement>>> m_elements;
};
