#pragma once

#include <QtCore/QString>

#include <memory>

class KRPreviewHolderController;

namespace demo {

// Waits until the factory's photo holder shows its photo; nothing for other holders.
void waitForPhotoHolder(const std::shared_ptr<KRPreviewHolderController> &holder);
// A four-page report PDF in the private temporary folder; its path.
QString writePhotoRowDemoPDF();

} // namespace demo

// Adds the library's screen previews to the ScreenPreviewRegistry.
void registerPreviewPreviews();
