/*
 * Keeps the parental-control screen in step with the lock: two flags, access granted and areas
 * shown, decide which of the two sections is visible. viewDidLoad() sets the access from the lock,
 * and viewWillAppear() marks the sections for rebuilding and asks for the PIN when access is
 * missing. The PIN and switch callbacks first change the lock or the flags and then call
 * updateSectionsAnimated(), which inserts or deletes table sections to match. Obtaining a new PIN
 * is what puts the lock on, while turning the switch off takes it off at once.
 */
#include "KRRestrictionsViewController.h"

#include "Sources/ui/KRGroupedTableViewUIBuilder.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/ui/TableView.h"

namespace {
const QString kParentalControlScreen = QStringLiteral("/settings/parental-control");
const QString kParentalControlDetailScreen = QStringLiteral("/settings/parental-control/detail");
} // namespace

KRRestrictionsViewController::KRRestrictionsViewController()
    : KRSectionsTableViewController(1)
    , m_manager(KRRestrictionsManager::sharedRestrictionsManagerPointer())
    , m_restrictionsManager(*m_manager)
{
    // Registered for the class's meta object, not for this one instance.
    MPUIManager::sharedManager().setUIBuilder(
        KRUIBuilder::initForDeviceIdiom<KRGroupedTableViewUIBuilder>(KRUIBuilder::currentDeviceIdiom()),
        &KRRestrictionsViewController::staticMetaObject);
    m_restrictionAreasShown = m_restrictionsManager.areRestrictionsEnabled();
}

KRRestrictionsViewController::~KRRestrictionsViewController()
{
    // The PIN controllers are shared and may outlive this screen, so they must stop reporting to
    // it.
    if (m_setupPinViewController)
        m_setupPinViewController->setDelegate(nullptr);
    if (m_validatePinViewController)
        m_validatePinViewController->setDelegate(nullptr);
}

KREnableRestrictionsTableViewSection *KRRestrictionsViewController::enableSection() const
{
    if (!m_enableSection)
        m_enableSection = std::make_shared<KREnableRestrictionsTableViewSection>(&m_restrictionsManager);
    return m_enableSection.get();
}

KRRestrictionAreasTableViewSection *KRRestrictionsViewController::areasSection() const
{
    if (!m_areasSection)
        m_areasSection = std::make_shared<KRRestrictionAreasTableViewSection>(&m_restrictionsManager);
    return m_areasSection.get();
}

// Sections are told apart by address, so both must have been made before this is asked.
bool KRRestrictionsViewController::shouldShow(const KRTableViewSection *section) const
{
    if (section == m_enableSection.get())
        return m_accessGranted;
    if (section == m_areasSection.get())
        return areRestrictionAreasShown();
    return false;
}

const QList<std::shared_ptr<KRTableViewSection>> &KRRestrictionsViewController::mutableSections() const
{
    if (!m_mutableSections) {
        enableSection();
        // The areas are read afresh: the lock may have been switched since.
        m_areasSection.reset();
        // Makes a new section, as the old one was just dropped; a pointer taken from
        // areasSection() before the rebuild doesn't refer to this one.
        areasSection();
        m_mutableSections = QList<std::shared_ptr<KRTableViewSection>> { m_enableSection, m_areasSection };
        for (const auto &section : *m_mutableSections)
            section->setHidden(!shouldShow(section.get()));
    }
    return *m_mutableSections;
}

QList<std::shared_ptr<KRTableViewSection>> KRRestrictionsViewController::sections() const
{
    QList<std::shared_ptr<KRTableViewSection>> shown;
    for (const auto &section : mutableSections()) {
        if (!section->isHidden())
            shown.append(section);
    }
    return shown;
}

void KRRestrictionsViewController::updateSectionsAnimated(bool animated)
{
    using platform::ui::TableView;
    const auto animation = animated ? TableView::RowAnimation::Fade : TableView::RowAnimation::None;
    // The table counts its sections from the old hidden marks first, so that the insertions and
    // deletions below start from a matching count.
    if (isViewLoaded())
        tableView()->reloadData();
    std::set<int> inserted;
    for (const auto &section : mutableSections()) {
        if (shouldShow(section.get()) && section->isHidden()) {
            section->setDelegate(this);
            // Unhidden before its index is asked for, because sections() leaves hidden ones out.
            // When the PIN is accepted with the lock on, the switch gets index 0 and the areas get
            // index 1.
            section->setHidden(false);
            inserted.insert(indexOfSection(section.get()));
        }
    }
    if (!inserted.empty() && isViewLoaded())
        tableView()->insertSections(inserted, animation);
    std::set<int> deleted;
    for (const auto &section : mutableSections()) {
        if (!shouldShow(section.get()) && !section->isHidden()) {
            // The index is taken while the section still counts as shown. Turning the lock off
            // removes the areas at index 1 and leaves the switch at 0.
            deleted.insert(indexOfSection(section.get()));
            section->setHidden(true);
            section->setDelegate(nullptr);
        }
    }
    if (!deleted.empty() && isViewLoaded())
        tableView()->deleteSections(deleted, animation);
    for (const auto &section : sections())
        section->updateAnimated(animated);
}

void KRRestrictionsViewController::viewDidLoad()
{
    KRSectionsTableViewController::viewDidLoad();
    setTitle(platform::localizedString(QStringLiteral("cParentalControl")));
    // Without a lock there is no PIN to ask for, so access is given at once; otherwise it waits
    // for pinViewControllerDidValidatePin().
    m_accessGranted = !m_restrictionsManager.areRestrictionsEnabled();
}

void KRRestrictionsViewController::viewWillAppear(bool animated)
{
    const bool locked = m_restrictionsManager.areRestrictionsEnabled();
    KRGATracker::trackScreen(locked ? kParentalControlScreen : KRValidatePinViewController::wrongPasswordScreen);
    // Set before the list is emptied and used again, because the rebuild works out the hidden
    // marks from this flag.
    m_restrictionAreasShown = locked;
    m_mutableSections.reset();
    KRSectionsTableViewController::viewWillAppear(animated);
    for (const auto &section : sections())
        section->update();
    tableView()->reloadData();
    // Shown without animation, on each appearance until access has been granted.
    if (!m_accessGranted)
        presentPinViewController(validatePinViewController(), false);
}

KRSetupPinViewController *KRRestrictionsViewController::setupPinViewController()
{
    if (!m_setupPinViewController) {
        m_setupPinViewController = std::make_shared<KRSetupPinViewController>();
        m_setupPinViewController->setDelegate(this);
        m_setupPinViewController->setTranslucent(true);
        m_setupPinViewController->setAnimation(
            MPUIBuilder::isTablet() ? KRPinViewController::AnimationFade : KRPinViewController::AnimationSlide);
    }
    return m_setupPinViewController.get();
}

KRRestrictionsValidatePinViewController *KRRestrictionsViewController::validatePinViewController()
{
    if (!m_validatePinViewController) {
        m_validatePinViewController = std::make_shared<KRRestrictionsValidatePinViewController>();
        m_validatePinViewController->setDelegate(this);
        m_validatePinViewController->setTranslucent(true);
        m_validatePinViewController->setAnimation(KRPinViewController::AnimationNone);
    }
    return m_validatePinViewController.get();
}

void KRRestrictionsViewController::presentPinViewController(KRPinViewController *controller, bool animated)
{
    // The table stays still under the PIN entry; dismissPinViewController() lets it scroll again.
    tableView()->setScrollEnabled(false);
    controller->presentInViewController(this, animated);
}

void KRRestrictionsViewController::dismissPinViewController(KRPinViewController *controller, bool animated)
{
    tableView()->setScrollEnabled(true);
    controller->dismissAnimated(animated);
}

void KRRestrictionsViewController::pinViewControllerDidValidatePin(KRPinViewController *controller)
{
    // Access and the lock are both checked, so a repeated callback changes no flags and only
    // dismisses the entry.
    if (!m_accessGranted && m_restrictionsManager.areRestrictionsEnabled()) {
        KRGATracker::trackScreen(kParentalControlDetailScreen);
        // Granted before the entry is dismissed below, since pinViewControllerWillDisappear()
        // closes the tablet screen while access is missing.
        m_accessGranted = true;
        updateSectionsAnimated(true);
    }
    dismissPinViewController(controller, true);
}

void KRRestrictionsViewController::pinViewControllerDidObtainPin(KRPinViewController *controller, const QString &pin)
{
    // The opposite case: access is already there and the lock is still off. The lock goes on
    // before the sections are updated, so the switch and the areas read the new state.
    if (m_accessGranted && !m_restrictionsManager.areRestrictionsEnabled()) {
        KRGATracker::trackScreen(kParentalControlDetailScreen);
        m_restrictionsManager.enableRestrictionsWithPasscode(pin);
        m_restrictionAreasShown = true;
        updateSectionsAnimated(true);
    }
    dismissPinViewController(controller, true);
}

void KRRestrictionsViewController::pinViewControllerWillDisappear(KRPinViewController *controller, bool)
{
    // On a tablet, an unlock entry that goes away without a valid PIN takes the whole screen with
    // it. The setup entry isn't affected.
    if (MPUIBuilder::isTablet() && controller == m_validatePinViewController.get() && !m_accessGranted)
        close();
}

void KRRestrictionsViewController::restrictionsTableViewSectionDidChangeState(
    KREnableRestrictionsTableViewSection *section, bool state)
{
    KRSetupPinViewController *setup = setupPinViewController();
    if (m_restrictionsManager.areRestrictionsEnabled()) {
        // With the lock on, only turning the switch off has an effect; the areas then disappear,
        // but access stays granted.
        if (!state) {
            KRGATracker::trackScreen(kParentalControlScreen);
            m_restrictionsManager.disableRestrictions();
            m_restrictionAreasShown = false;
            updateSectionsAnimated(true);
        }
        return;
    }
    if (state && !setup->isPresented()) {
        if (MPUIBuilder::isTablet()) {
            setup->setAlignment(KRPinViewController::AlignmentTop);
            // Places the entry just below the switch's section, which is section 0 when the lock
            // is off.
            setup->setYOffset(tableView()->rectForSection(0).bottom());
        }
        KRGATracker::trackScreen(QStringLiteral("/settings/parental-control/on/password"));
        presentPinViewController(setup, true);
        // The lock is still off while the new PIN is being typed, so an update would turn the
        // switch back off; locking its state keeps it on.
        section->setStateLocked(true);
    } else if (!state && setup->isPresented()) {
        // Turning the switch off during setup cancels the entry, and the switch follows the
        // manager again.
        dismissPinViewController(setup, true);
        section->setStateLocked(false);
    }
}
