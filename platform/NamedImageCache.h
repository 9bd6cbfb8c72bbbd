#pragma once

#include <QtGui/QImage>

namespace platform {

class Bundle;

// Images of the application's resources by name, loaded once and kept for the life of the
// process. "<name>@2x.png" is preferred (device pixel ratio 2), then "<name>.png".
namespace NamedImageCache {

// A null image when the bundle has no such image.
QImage imageNamed(const QString &name);
QImage imageNamed(const QString &name, const Bundle &bundle);

} // namespace NamedImageCache
} // namespace platform
