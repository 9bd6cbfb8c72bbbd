#pragma once

class KRWelcomeBaseViewController;

// The views the phone welcome pages share, laid out for a pager 320 points wide like their scenes.
namespace KRWelcomePageLayout {

// Adds the title and the message (centred, as many lines as needed) and makes them the page's.
void addPhoneLabels(KRWelcomeBaseViewController *page);

} // namespace KRWelcomePageLayout
