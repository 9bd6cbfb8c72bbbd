#pragma once

namespace platform {

// How an image's stored pixels are turned to be shown upright. Values outside the list may
// reach code that reads orientations from files; such code treats them as "up".
enum ImageOrientation : int {
    ImageOrientationUp = 0,
    ImageOrientationDown = 1,
    ImageOrientationLeft = 2,
    ImageOrientationRight = 3,
    ImageOrientationUpMirrored = 4,
    ImageOrientationDownMirrored = 5,
    ImageOrientationLeftMirrored = 6,
    ImageOrientationRightMirrored = 7,
};

} // namespace platform
