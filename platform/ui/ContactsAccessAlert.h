#pragma once

namespace platform::ui {

// The question the contacts store asks when access is undecided: an alert over the window with
// "Don't Allow" and "OK", answered when the user taps one.
namespace ContactsAccessAlert {

// Makes the alert the contacts store's way of asking.
void install();

} // namespace ContactsAccessAlert
} // namespace platform::ui
