#pragma once

// Adds the library's screen previews to the ScreenPreviewRegistry.
void registerSettingsPreviews();
