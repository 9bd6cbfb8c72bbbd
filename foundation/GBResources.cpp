/*
 * Maps each image getter to a fixed resource name. Plain images come straight from the named-image
 * cache, button images also get margins that leave one column to stretch, and the colour space is
 * built from a bundle file on each call. The class holds no state of its own apart from the
 * profile's file name.
 */
#include "GBResources.h"

#include "platform/NamedImageCache.h"

#include <algorithm>

namespace {

QImage named(const char *name)
{
    return platform::NamedImageCache::imageNamed(QLatin1String(name));
}

// Stretched only across, at the column after a left cap of 15 points.
platform::ResizableImage stretchableButton(const char *name)
{
    const QImage image = named(name);
    constexpr qreal LeftCap = 15;
    // The 1 is the column left to stretch: an image 40 points wide gives 40 - 15 - 1 = 24 for the
    // right end. Below 16 points, a null image included, the result would be negative and is held
    // at 0.
    const qreal right = std::max<qreal>(0, image.deviceIndependentSize().width() - LeftCap - 1);
    return { image, QMarginsF(LeftCap, 0, right, 0) };
}

} // namespace

QImage GBResources::greenBubbleImage()
{
    return named("Bubble_green");
}
QImage GBResources::redBubbleImage()
{
    return named("Bubble_red");
}
platform::ResizableImage GBResources::blueButtonImage()
{
    return stretchableButton("BlueButton");
}
platform::ResizableImage GBResources::redButtonImage()
{
    return stretchableButton("RedButton");
}
platform::ResizableImage GBResources::blackButtonImage()
{
    return stretchableButton("BlackButton");
}
platform::ResizableImage GBResources::greenButtonImage()
{
    return stretchableButton("GreenButton");
}
platform::ResizableImage GBResources::blackRoundButtonImage()
{
    return stretchableButton("BlackRoundButton");
}
QImage GBResources::configurationImage()
{
    return named("Configuration");
}
QImage GBResources::portraitOrientationImage()
{
    return named("Portrait");
}
QImage GBResources::landscapeOrientationImage()
{
    return named("Landscape");
}
QImage GBResources::checkImage()
{
    return named("Check");
}
QImage GBResources::uncheckImage()
{
    return named("Uncheck");
}
// The plain, highlighted and selected forms are separate resources, and there is no fallback here
// from one to another.
QImage GBResources::WIFIPrinterImage()
{
    return named("WIFIPrinterIcon");
}
QImage GBResources::highlightedWIFIPrinterImage()
{
    return named("HighlightedWIFIPrinterIcon");
}
QImage GBResources::selectedWIFIPrinterImage()
{
    return named("SelectedWIFIPrinterIcon");
}
QImage GBResources::orvioerImage()
{
    return named("OrvioerIcon");
}
QImage GBResources::highlightedOrvioerImage()
{
    return named("HighlightedOrvioerIcon");
}
QImage GBResources::selectedOrvioerImage()
{
    return named("SelectedOrvioerIcon");
}
QImage GBResources::checkmarkImage()
{
    return named("Checkmark");
}
QImage GBResources::highlightedCheckmarkImage()
{
    return named("HighlightedCheckmark");
}
QImage GBResources::cancelJobImage()
{
    return named("CancelJobIcon");
}

QColorSpace GBResources::newDefaultTargetColorSpace(const platform::Bundle &bundle)
{
    const auto data = bundle.dataForResource(ColorSpaceProfileName);
    if (!data)
        return {};
    // Only RGB profiles (three components) make a valid colour space.
    const QColorSpace space = QColorSpace::fromIccProfile(*data);
    // fromIccProfile() can return an invalid space that still carries the profile's bytes; a
    // default one is returned in its place.
    return space.isValid() ? space : QColorSpace();
}
