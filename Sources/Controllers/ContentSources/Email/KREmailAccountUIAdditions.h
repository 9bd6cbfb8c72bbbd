#pragma once

#include "KREmailAccount.h"
#include "KREmailAccountPreset.h"

#include <QtGui/QImage>

// The pictures of accounts and presets; the state argument plays no part.
namespace EmailAccountUIAdditions {

// "<service>_active" or "_inactive", "email_default_thumbnail…" for an account without a service
// name; null when there is no such image.
QImage thumbnailForUIControlState(const KREmailAccount &account, unsigned state, bool isActive);
QString thumbnailNameForEmailAccount(const KREmailAccount &account, bool isActive);

// "<description>_preset_image" with the lower-cased description; null when there is no such image.
QImage imageForUIControlState(const KREmailAccountPreset &preset, unsigned state);

} // namespace EmailAccountUIAdditions
