/*
 * Restyles the tablet builder for the suggestion screens: white holders, list fonts on buttons,
 * and the system font wherever defaultFontOfSize is asked for.
 */
#include "KRiPadSuggestionUIBuilder.h"

#include "platform/ui/View.h"

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

void KRiPadSuggestionUIBuilder::setupHolderView(View *view)
{
    if (view)
        view->setBackgroundColor(Qt::white);
}

void KRiPadSuggestionUIBuilder::setupButton(Button *button, int style)
{
    if (!button)
        return;
    // The base call sets its own bold title font, so the font below must be set after it.
    KRiPadUIBuilder::setupButton(button, style);
    button->titleLabel()->setFont(boldListFontOfSize(18));
}

QFont KRiPadSuggestionUIBuilder::defaultFontOfSize(qreal size)
{
    return Font::systemFont(size);
}
