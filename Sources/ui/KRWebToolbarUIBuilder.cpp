/*
 * Styles the address bar: a light grey holder and a 14 point grey text field. Null views are
 * skipped, and the tint is set only when version() is at least 70000.
 */
#include "KRWebToolbarUIBuilder.h"

#include "platform/ui/View.h"

#include "foundation/GBSystemVersion.h"
#include "platform/ui/TextField.h"

using namespace platform::ui;

void KRWebToolbarUIBuilder::setupHolderView(View *view)
{
    if (view)
        view->setBackgroundColor(QColor::fromRgbF(0.94f, 0.94f, 0.94f));
}

void KRWebToolbarUIBuilder::setupTextField(TextField *textField)
{
    if (!textField)
        return;
    textField->setFont(defaultFontOfSize(14));
    textField->setTextColor(QColor::fromRgbF(0.55f, 0.55f, 0.55f));
    if (GBSystemVersion::version() >= 70000)
        textField->setTintColor(lightBlueTextColor());
}
