/*
 * Declares a screen whose visible sections follow from two flags that are set from the lock and
 * the PIN entry. Sections and PIN controllers are made on demand and kept in shared pointers,
 * while the accessors hand out raw pointers that give the caller no ownership. The delegate
 * overrides bring the results of PIN entry and the turns of the switch back to the screen.
 */
#pragma once

#include "KRRestrictionsTableViewSections.h"
#include "KRSetupPinViewController.h"
#include "KRValidatePinViewController.h"

#include "Sources/ui/KRSectionsTableViewController.h"

#include <memory>

// The parental-control screen: the lock's switch and, while it is on, the areas that ask for the
// PIN. While the lock is on nothing shows until the PIN has been given; access then lasts as long
// as this screen object.
class KRRestrictionsViewController : public KRSectionsTableViewController,
                                     public KRValidatePinViewControllerDelegate,
                                     public KRSetupPinViewControllerDelegate,
                                     public KREnableRestrictionsTableViewSectionDelegate
{
    Q_OBJECT

public:
    KRRestrictionsViewController();
    ~KRRestrictionsViewController() override;

    QList<std::shared_ptr<KRTableViewSection>> sections() const override;
    void updateSectionsAnimated(bool animated);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    bool isAccessGranted() const { return m_accessGranted; }
    // Both are needed: with the lock on and no PIN given yet, m_restrictionAreasShown is true but
    // the areas stay hidden.
    bool areRestrictionAreasShown() const { return m_restrictionAreasShown && m_accessGranted; }
    KREnableRestrictionsTableViewSection *enableSection() const;
    KRRestrictionAreasTableViewSection *areasSection() const;
    KRSetupPinViewController *setupPinViewController();
    KRRestrictionsValidatePinViewController *validatePinViewController();

    void pinViewControllerDidValidatePin(KRPinViewController *controller) override;
    void pinViewControllerDidObtainPin(KRPinViewController *controller, const QString &pin) override;
    void pinViewControllerWillDisappear(KRPinViewController *controller, bool animated) override;
    void restrictionsTableViewSectionDidChangeState(KREnableRestrictionsTableViewSection *section, bool state) override;

private:
    // The full list, hidden sections included; sections() filters it.
    const QList<std::shared_ptr<KRTableViewSection>> &mutableSections() const;
    bool shouldShow(const KRTableViewSection *section) const;
    void presentPinViewController(KRPinViewController *controller, bool animated);
    void dismissPinViewController(KRPinViewController *controller, bool animated);

    std::shared_ptr<KRRestrictionsManager> m_manager;
    // Bound to *m_manager, so it must be declared after it, since members are initialized in this
    // order; the sections are given its address.
    KRRestrictionsManager &m_restrictionsManager;
    bool m_accessGranted = false;
    bool m_restrictionAreasShown = false;
    // Empty until first asked for and emptied again at each appearance, so that the next use
    // rebuilds the list.
    mutable std::optional<QList<std::shared_ptr<KRTableViewSection>>> m_mutableSections;
    mutable std::shared_ptr<KREnableRestrictionsTableViewSection> m_enableSection;
    mutable std::shared_ptr<KRRestrictionAreasTableViewSection> m_areasSection;
    std::shared_ptr<KRSetupPinViewController> m_setupPinViewController;
    std::shared_ptr<KRRestrictionsValidatePinViewController> m_validatePinViewController;
};
