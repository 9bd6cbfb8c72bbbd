#pragma once

#include <QtCore/QtGlobal>

// Every navigation bar of the application is a little taller on tablets.
namespace NavigationBarCustomHeight {

// 46 on a tablet, 44 otherwise.
qreal heightForCurrentDevice();
// Makes every bar answer that height from sizeThatFits (the idiom is read now).
void install();

} // namespace NavigationBarCustomHeight
