/*
 * Keeps the shared maker in a function-local static, built on first use.
 */
#include "KRPhotoEditPreviewView.h"

KRPhotoEditPreviewView::Maker &KRPhotoEditPreviewView::maker()
{
    static Maker made;
    return made;
}
