/*
 * Builds the table sections that show and change the parental lock: a row that leads to the lock's
 * screen, a section with the lock's switch, and a section with one switch per restricted area. The
 * lock's state comes from the restrictions manager. A turned area switch writes straight to its
 * area, whereas the lock's switch only reports to the section's delegate, which decides what
 * happens to the lock. Switch elements are made on first use and then kept.
 */
#include "KRRestrictionsTableViewSections.h"

#include "KRRestrictionsViewController.h"

#include "Sources/ui/MPSwitchControlCell.h"
#include "platform/Bundle.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

const QString KRParentalControlTableViewSection::cellReuseIdentifier
    = QStringLiteral("ParentalControlTableViewSectionCell");

platform::ui::TableViewCell *KRParentalControlTableViewSection::cellForRowIndex(
    quint64 row, platform::ui::TableView *tableView)
{
    // The only row is 0; a larger number gets no cell.
    if (row >= numberOfRows())
        return nullptr;
    using platform::ui::TableViewCell;
    TableViewCell *cell = tableView ? tableView->dequeueReusableCellWithIdentifier(cellReuseIdentifier) : nullptr;
    if (!cell) {
        // The title is set once, when the cell is made, while the state text below is set on each
        // call, because a recycled cell may still show the old state.
        cell = new TableViewCell(TableViewCell::Style::Value1, cellReuseIdentifier);
        cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
        cell->textLabel()->setText(platform::localizedString(QStringLiteral("cParentalControl")));
    }
    cell->detailTextLabel()->setText(platform::localizedString(
        KRRestrictionsManager::sharedRestrictionsManager().areRestrictionsEnabled() ? QStringLiteral("c2SidedOn")
                                                                                    : QStringLiteral("c2SidedOff")));
    return cell;
}

std::shared_ptr<platform::ui::ViewController> KRParentalControlTableViewSection::contentViewControllerForRowAtIndex(
    quint64 row)
{
    // A new controller for each call, so a PIN given in an earlier one doesn't count in the next.
    return row < numberOfRows() ? std::make_shared<KRRestrictionsViewController>() : nullptr;
}

KREnableRestrictionsTableViewSection::KREnableRestrictionsTableViewSection(KRRestrictionsManager *manager)
    : m_manager(manager)
{ }

KRSwitchTableViewSectionElement *KREnableRestrictionsTableViewSection::switchElement() const
{
    if (!m_switchElement) {
        m_switchElement = std::make_shared<KRSwitchTableViewSectionElement>();
        m_switchElement->setTitle(platform::localizedString(QStringLiteral("cParentalControl")));
        m_switchElement->setDelegate(const_cast<KREnableRestrictionsTableViewSection *>(this));
    }
    return m_switchElement.get();
}

QList<std::shared_ptr<KRTableViewSectionElement>> KREnableRestrictionsTableViewSection::elements() const
{
    // Called for its side effect of filling m_switchElement, which would otherwise still be null
    // in the first list returned.
    switchElement();
    return { m_switchElement };
}

void KREnableRestrictionsTableViewSection::updateAnimated(bool animated)
{
    if (!m_stateLocked)
        switchElement()->setState(m_manager->areRestrictionsEnabled(), animated);
    KRElementsTableViewSection::updateAnimated(animated);
}

void KREnableRestrictionsTableViewSection::switchTableViewSectionElementDidChangeState(
    KRSwitchTableViewSectionElement *, bool state)
{
    // The cast gives null for a missing delegate or one of another type, and the change is then
    // dropped.
    if (auto *listener = dynamic_cast<KREnableRestrictionsTableViewSectionDelegate *>(delegate()))
        listener->restrictionsTableViewSectionDidChangeState(this, state);
}

KRRestrictionAreaTableViewSectionElement::KRRestrictionAreaTableViewSectionElement(
    KRRestrictionsManager *manager, QString areaName)
    : m_manager(manager)
    , m_areaName(std::move(areaName))
{ }

void KRRestrictionAreaTableViewSectionElement::setupSwitchControlCell(MPSwitchControlCell *cell)
{
    if (KRRestrictionArea *area = restrictedArea())
        cell->setLabelText(area->humanReadableName());
}

void KRRestrictionAreaTableViewSectionElement::updateAnimated(bool animated)
{
    // An area the manager can't find leaves the title and state as they were.
    if (KRRestrictionArea *area = restrictedArea()) {
        setTitle(area->humanReadableName());
        setState(area->isPasscodeRequired(), animated);
    }
    KRSwitchTableViewSectionElement::updateAnimated(animated);
}

void KRRestrictionAreaTableViewSectionElement::onChangeState(bool state)
{
    // The area is written before the base class handles the change.
    if (KRRestrictionArea *area = restrictedArea())
        area->setPasscodeRequired(state);
    KRSwitchTableViewSectionElement::onChangeState(state);
}

KRRestrictionAreasTableViewSection::KRRestrictionAreasTableViewSection(KRRestrictionsManager *manager)
    : m_manager(manager)
{
    setTitle(platform::localizedString(QStringLiteral("cRequestPassword")));
    setTitleAlignment(platform::ui::TextAlignment::Center);
}

QList<std::shared_ptr<KRTableViewSectionElement>> KRRestrictionAreasTableViewSection::elements() const
{
    // The optional tells a list not yet made from an empty one, so a manager without areas isn't
    // asked again.
    if (!m_elements) {
        QList<std::shared_ptr<KRTableViewSectionElement>> made;
        for (const auto &area : m_manager->restrictionAreas())
            made.append(std::make_shared<KRRestrictionAreaTableViewSectionElement>(m_manager, area->name()));
        m_elements = made;
    }
    return *m_elements;
}
