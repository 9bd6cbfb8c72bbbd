#pragma once

#include <QtCore/QStringList>

namespace platform::ui {
class Window;
}

// The screens the window shows until the application shell replaces them: a navigation
// controller with a table, and a few states of it a person (or a screenshot) can look at.
namespace demo {

QStringList screenNames();
// Shows the named screen in the window; false for an unknown name.
bool showScreen(platform::ui::Window &window, const QString &name);

} // namespace demo
