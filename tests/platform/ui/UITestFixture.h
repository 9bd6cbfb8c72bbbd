/*
 * Gives UI tests a known phone screen, a window on it and a clock that moves when told to. SetUp()
 * fixes the device before the window is made, so the window comes up at 375 x 667 points. settle()
 * steps the clock by one second, which is enough for animations shorter than that. TearDown()
 * clears the screen of the shared device again.
 */
#pragma once

#include "platform/Device.h"
#include "platform/Scheduler.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"
#include "ui/InputSynthesis.h"
#include "ui/RecordingInterface.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

#include <memory>

// A phone-sized window shown on the offscreen platform, a manual clock and clocked animations.
class UITest : public ::testing::Test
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
        platform::Device::current().setMainScreen(QSizeF(), 0);
    }

    // Runs the animations in flight to their end.
    void settle() { clock.advance(std::chrono::milliseconds(1000)); }

    // Declared before the window, so it is destroyed after it.
    platform::ScopedManualScheduler clock;
    platform::ui::ScopedAnimationMode mode { platform::ui::Animation::Mode::Clocked };
    std::unique_ptr<platform::ui::Window> window;
};

#include <QtCore/QString>
#include <ostream>

// Lets GoogleTest show a QString as quoted text in failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
