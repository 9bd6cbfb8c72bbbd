#pragma once

#include "platform/Bundle.h"
#include "platform/ResizableImage.h"

#include <QtGui/QColorSpace>
#include <QtGui/QImage>

// The images of the printing library among the application's resources, and the colour space
// images are converted to before printing. Images come from the named-image cache; a missing
// one is a null image.
class GBResources
{
public:
    GBResources() = delete;

    static QImage greenBubbleImage();
    static QImage redBubbleImage();
    // Buttons stretch horizontally: 15 points at the left stay, so does the right end.
    static platform::ResizableImage blueButtonImage();
    static platform::ResizableImage redButtonImage();
    static platform::ResizableImage blackButtonImage();
    static platform::ResizableImage greenButtonImage();
    static platform::ResizableImage blackRoundButtonImage();
    static QImage configurationImage();
    static QImage portraitOrientationImage();
    static QImage landscapeOrientationImage();
    static QImage checkImage();
    static QImage uncheckImage();
    static QImage WIFIPrinterImage();
    static QImage highlightedWIFIPrinterImage();
    static QImage selectedWIFIPrinterImage();
    static QImage orvioerImage();
    static QImage highlightedOrvioerImage();
    static QImage selectedOrvioerImage();
    static QImage checkmarkImage();
    static QImage highlightedCheckmarkImage();
    static QImage cancelJobImage();

    // The profile file of the default target colour space.
    static inline const QString ColorSpaceProfileName = QStringLiteral("sRGB Color Space Profile.icc");

    // A new RGB colour space read from the bundle's "sRGB Color Space Profile.icc"; invalid when
    // the file is missing or is not a usable RGB profile.
    static QColorSpace newDefaultTargetColorSpace(const platform::Bundle &bundle = platform::Bundle::main());
};
