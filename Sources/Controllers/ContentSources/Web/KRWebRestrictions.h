#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace platform::ui {
class ViewController;
} // namespace platform::ui

// Told about changes of the parental lock.
class KRWebRestrictionsListener
{
public:
    virtual ~KRWebRestrictionsListener() = default;
    // The lock was switched on or off.
    virtual void webRestrictionsDidEnable(bool enabled) = 0;
    // The area "Web" now requires the passcode, or no longer does.
    virtual void webRestrictionsDidChangeWebArea(bool passcodeRequired) = 0;
};

// A PIN screen of the lock: in-screen over the browser (phone) or a screen of its own (tablet).
class KRWebPinScreen
{
public:
    virtual ~KRWebPinScreen() = default;
    virtual std::shared_ptr<platform::ui::ViewController> viewController() = 0;
    // In-screen: laid over the host's view with the keyboard up.
    virtual void presentInViewController(platform::ui::ViewController *host, bool animated) = 0;
    virtual void dismissAnimated(bool animated) = 0;
    virtual bool isPresented() const = 0;
    // The standalone screen closes itself.
    virtual void close() = 0;
};

// The parental lock as the browser reaches it. The settings side installs it at start-up; until
// then nothing is locked.
class KRWebRestrictions
{
public:
    static inline const QString WebAreaName = QStringLiteral("Web");

    // The installed lock; a lock that never locks while none is.
    static KRWebRestrictions &current();
    static void install(std::shared_ptr<KRWebRestrictions> restrictions);
    // The installed lock itself (null while none is), so that a stand-in can put it back.
    static std::shared_ptr<KRWebRestrictions> installed();

    virtual ~KRWebRestrictions() = default;

    // Whether the area "Web" exists (the lock is on) and requires the passcode.
    virtual bool isWebPasscodeRequired() const = 0;
    virtual bool isWebPasscodeAccepted() const = 0;
    virtual void setWebPasscodeAccepted(bool accepted) = 0;
    virtual void addListener(KRWebRestrictionsListener *listener) = 0;
    virtual void removeListener(KRWebRestrictionsListener *listener) = 0;
    // A PIN screen whose accepted PIN runs the callback; null when there is no lock.
    virtual std::unique_ptr<KRWebPinScreen> makeInScreenPinView(std::function<void()> accepted) = 0;
    virtual std::unique_ptr<KRWebPinScreen> makeStandalonePinScreen(std::function<void()> accepted) = 0;
};
