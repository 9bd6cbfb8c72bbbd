#pragma once

#include <QtGui/QImage>

// What the screen previews of every library set up alike.
namespace demo {

// The application's default look for the device, as the root screen installs it.
void installDefaultBuilder();

// A landscape or portrait picture: sky, sun, hills and a lake.
QImage demoPhoto(bool landscape);

} // namespace demo
