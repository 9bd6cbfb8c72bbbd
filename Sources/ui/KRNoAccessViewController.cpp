/*
 * Fills in a suggestion screen with an icon and centred content on white, and closes by dismissing
 * itself with animation.
 */
#include "KRNoAccessViewController.h"

#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"

KRNoAccessViewController::KRNoAccessViewController()
{
    setIcon(platform::NamedImageCache::imageNamed("no_access_icon"));
    setContentAlignment(KRSuggestionAlignmentCenter);
    view()->setBackgroundColor(Qt::white);
}

QString KRNoAccessViewController::closeButtonTitle() const
{
    return platform::Bundle::main().localizedString("cCancel", QString(""));
}

void KRNoAccessViewController::close()
{
    dismissViewControllerAnimated(true);
}

// Leaves 16 in total on each axis: a view of 320 by 480 gives 304 by 464.
QSizeF KRNoAccessViewController::contentViewMaxSize()
{
    return QSizeF(view()->bounds().width() - 16, view()->bounds().height() - 16);
}
