#pragma once

#include "OVModelProperty.h"

#include <QtCore/QString>

// A text the user agrees to before printing to a directory's services.
class OVDisclaimer
{
    OV_PROPERTY(QString, title, setTitle)
    OV_PROPERTY(QString, text, setText)
    OV_PROPERTY(QString, linkUrl, setLinkUrl)
    OV_PROPERTY(QString, LinkText, setLinkText)
};
