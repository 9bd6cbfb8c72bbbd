#pragma once

#include "tests/Sources/ui/UIFixture.h"

#include "Sources/Controllers/ContentSources/Photos/KRAssetsLibrary.h"
#include "Sources/Controllers/ContentSources/Photos/KRPhotosUIBuilder.h"

#include "FakePhotoStore.h"
#include "RecordingAnalytics.h"
#include "ui/InputSynthesis.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/Window.h"

// A phone window, a photo store the test fills, and the recording analytics.
class PhotoScreensTest : public KRUITest
{
protected:
    void SetUp() override
    {
        KRUITest::SetUp();
        // Four tiles of 78.5 points and three gaps of 2 fill a row of 320.
        window.reset();
        platform::Device::current().setMainScreen(QSizeF(320, 568), 2);
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
        KRPhotosUIBuilder::installForPhotoScreens();
    }
    void useTablet()
    {
        window.reset();
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
        platform::Device::current().setMainScreen(QSizeF(1024, 768), 2);
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
        KRPhotosUIBuilder::installForPhotoScreens();
    }
    // Reads the store into the library.
    void readLibrary(KRAssetsLibrary &library)
    {
        library.enumerate();
        store->answerEnumerations();
    }
    // Taps the tile of the item in the window.
    void tapItem(platform::ui::CollectionView *grid, int item)
    {
        const QRectF frame = grid->frameForItemAtIndexPath(platform::ui::IndexPath { 0, item });
        const QRectF inWindow = grid->convertRectToView(frame, nullptr);
        testsupport::tap(*window, inWindow.center());
    }

    testsupport::ScopedFakePhotoStore store;
    testsupport::ScopedRecordingAnalytics analytics;
};
