/*
 * Builds the title and message labels of a phone welcome page, adds them to the page's view and
 * hands them to the page.
 */
#include "KRWelcomePageLayout.h"

#include "KRWelcomeBaseViewController.h"

#include "platform/ui/Label.h"

namespace KRWelcomePageLayout {

void addPhoneLabels(KRWelcomeBaseViewController *page)
{
    auto *title = new platform::ui::Label(QRectF(0, 8, 320, 20));
    // The inset is equal on both sides: 20 + 280 + 20 = 320.
    auto *message = new platform::ui::Label(QRectF(20, 32, 280, 20));
    for (platform::ui::Label *label : { title, message }) {
        label->setTextAlignment(platform::ui::TextAlignment::Center);
        label->setNumberOfLines(0);
        page->view()->addSubview(label);
    }
    page->setWelcomeScreenTitle(title);
    page->setWelcomeScreenMessage(message);
}

} // namespace KRWelcomePageLayout
