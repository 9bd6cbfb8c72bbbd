/*
 * Creates the settings popover on demand: the first request builds it, later requests return the
 * same object, and dismissal drops it so that the next opening starts afresh.
 */
#include "KRSettingsContentSource.h"

#include "KRApplicationSettingsViewController.h"

#include "Sources/ui/KRNavigationController.h"
#include "platform/NamedImageCache.h"

KRSettingsContentSource::KRSettingsContentSource() = default;
KRSettingsContentSource::~KRSettingsContentSource() = default;

QImage KRSettingsContentSource::icon() const
{
    return platform::NamedImageCache::imageNamed(QStringLiteral("Gear_icon"));
}

std::shared_ptr<platform::ui::ViewController> KRSettingsContentSource::contentControllerForViewInPopover()
{
    if (!m_navigationController)
        m_navigationController = std::make_shared<KRNavigationController>(
            KRApplicationSettingsViewController::applicationSettingsViewController());
    return m_navigationController;
}

void KRSettingsContentSource::contentSourceDidDismiss()
{
    // Releases this source's reference only; a caller still holding the shared pointer keeps the
    // controller alive.
    m_navigationController.reset();
}
