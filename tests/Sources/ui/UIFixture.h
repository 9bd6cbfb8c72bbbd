#pragma once

#include "Sources/ui/MPUIManager.h"

#include "platform/Device.h"
#include "platform/Scheduler.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <memory>

// A phone-sized key window on the offscreen platform, a manual clock and clocked animations;
// restores the idiom, the device and status-bar orientations and the builders it may change.
class KRUITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        platform::Device::current().setMainScreen(QSizeF(375, 667), 2);
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        window.reset();
        platform::ui::Animation::finishAll();
        platform::ui::Application::shared().setDeviceOrientation(1);
        platform::ui::Application::shared().setStatusBarOrientation(1);
        platform::Device::current().setMainScreen(QSizeF(), 0);
        platform::Device::current().setUserInterfaceIdiom(savedIdiom);
        MPUIManager::sharedManager().reset();
    }

    void advance(int ms) { clock.advance(std::chrono::milliseconds(ms)); }
    // Turns the device; the key window turns with it when its controllers allow.
    static void turnDevice(int orientation) { platform::ui::Application::shared().setDeviceOrientation(orientation); }
    // Runs the animations in flight to their end.
    void settle() { advance(1000); }

    platform::Device::UserInterfaceIdiom savedIdiom = platform::Device::current().userInterfaceIdiom();
    platform::ScopedManualScheduler clock;
    platform::ui::ScopedAnimationMode mode { platform::ui::Animation::Mode::Clocked };
    std::unique_ptr<platform::ui::Window> window;
};
