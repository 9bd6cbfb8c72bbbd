/*
 * Fills the gadget's view with one image button and passes a tap on it to settings(), which wraps
 * the settings screen in a navigation controller and hands it on for presentation instead of
 * presenting it itself.
 */
#include "KRSettingsGadget.h"

#include "Sources/settings/KRAppServicesBinding.h"
#include "Sources/ui/KRNavigationController.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Button.h"

using namespace platform::ui;

void KRSettingsGadget::viewDidLoad()
{
    KRGadgetBase::viewDidLoad();
    m_button = new Button(Button::Type::Custom);
    // The tap action holds a guarded pointer, so a button that outlives the gadget does nothing.
    QPointer<KRSettingsGadget> guard(this);
    m_button->addTarget(
        [guard](Control *) {
            if (guard)
                guard->settings();
        },
        Control::TouchUpInside);
    m_button->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_button->setFrame(view()->bounds());
    m_button->setExclusiveTouch(true);
    view()->addSubview(m_button);
    update();
}

void KRSettingsGadget::update()
{
    // Before viewDidLoad there is no button to draw on; viewDidLoad calls update() again once it
    // has made one.
    if (!m_button)
        return;
    const bool sidebar = representationStyle() == KRGadgetRepresentationStyleSidebar;
    m_button->setImage(
        platform::NamedImageCache::imageNamed(sidebar ? QStringLiteral("Gear_icon") : QStringLiteral("Gear_icon_black")));
}

void KRSettingsGadget::settings()
{
    const auto screen = KRAppServicesBinding::applicationSettingsViewController();
    if (!screen)
        return;
    auto navigation = std::make_shared<KRNavigationController>(screen);
    navigation->setModalPresentationStyle(ViewController::ModalPresentationStyle::FormSheet);
    notifyGadgetWantToPresentModalViewController(this, navigation);
}
