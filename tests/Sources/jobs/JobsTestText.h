#pragma once

// The localised text of a key, for the job screen tests. One function for every test namespace
// that offers `text()`, so that files using several of those namespaces in one unity batch see one
// entity, never two that clash.
#include "platform/Bundle.h"

#include <QtCore/QString>

namespace jobstesttext {

inline QString text(const char *key)
{
    return platform::localizedString(QLatin1String(key));
}

} // namespace jobstesttext
