#pragma once

namespace platform::ui {
class Label;
}

namespace LabelAdditions {

// Shrinks the label's font from maxSize down, a point at a time, until its text wrapped to the
// label's width fits the label's height; keeps the current font when maxSize is below the
// smallest allowed size (point size × minimum scale factor) or nothing fits.
void adjustFontSizeToFitHeightMaxSize(platform::ui::Label *label, double maxSize);

} // namespace LabelAdditions
