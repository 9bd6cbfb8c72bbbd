/*
 * Builds image names from an account's service name or a preset's description and looks them up in
 * the named image cache.
 */
#include "KREmailAccountUIAdditions.h"

#include "platform/NamedImageCache.h"

namespace EmailAccountUIAdditions {

QString thumbnailNameForEmailAccount(const KREmailAccount &account, bool isActive)
{
    // Lower-casing makes the lookup independent of how the name is written: "Gmail" gives
    // "gmail_active" when active and "gmail_inactive" otherwise.
    const QString name = account.emailName().toLower();
    return (name.isEmpty() ? QStringLiteral("email_default_thumbnail") : name)
        + (isActive ? QStringLiteral("_active") : QStringLiteral("_inactive"));
}

QImage thumbnailForUIControlState(const KREmailAccount &account, unsigned, bool isActive)
{
    return platform::NamedImageCache::imageNamed(thumbnailNameForEmailAccount(account, isActive));
}

QImage imageForUIControlState(const KREmailAccountPreset &preset, unsigned)
{
    return platform::NamedImageCache::imageNamed(
        preset.presetDescription().toLower() + QStringLiteral("_preset_image"));
}

} // namespace EmailAccountUIAdditions
