#pragma once

#include "ScriptedWebViewEngine.h"

#include "Sources/Controllers/ContentSources/Web/KRWebRestrictions.h"
#include "Sources/preview/KRContentPreviewController.h"

#include "platform/ui/ViewController.h"

#include "tests/Sources/ui/UIFixture.h"

#include <QtCore/QHash>

// A parental lock the test sets by hand; its PIN screens are plain screens the test accepts.
class FakeWebRestrictions : public KRWebRestrictions
{
public:
    class Pin : public KRWebPinScreen
    {
    public:
        Pin(FakeWebRestrictions *owner, std::function<void()> accepted)
            : m_owner(owner)
            , m_accepted(std::move(accepted))
            , m_controller(std::make_shared<platform::ui::ViewController>())
        {
            m_owner->lastPin = this;
        }
        ~Pin() override
        {
            // Only the latest screen clears the pointer. If A is made, then B, and A is destroyed,
            // lastPin still points to B.
            if (m_owner->lastPin == this)
                m_owner->lastPin = nullptr;
        }
        std::shared_ptr<platform::ui::ViewController> viewController() override { return m_controller; }
        void presentInViewController(platform::ui::ViewController *, bool) override { m_presented = true; }
        void dismissAnimated(bool) override { m_presented = false; }
        bool isPresented() const override { return m_presented; }
        void close() override { m_closed = true; }
        // Runs the callback and nothing else: the lock's accepted flag and the presented and
        // closed states stay as they are unless the callback changes them. The callback must not
        // be empty, since calling an empty std::function throws.
        void accept() { m_accepted(); }
        bool isClosed() const { return m_closed; }

    private:
        // Not owned, and the destructor writes through it, so the lock has to outlive its screens.
        FakeWebRestrictions *m_owner;
        std::function<void()> m_accepted;
        std::shared_ptr<platform::ui::ViewController> m_controller;
        bool m_presented = false;
        bool m_closed = false;
    };

    bool isWebPasscodeRequired() const override { return required; }
    bool isWebPasscodeAccepted() const override { return accepted; }
    void setWebPasscodeAccepted(bool value) override { accepted = value; }
    void addListener(KRWebRestrictionsListener *listener) override { listeners << listener; }
    // Drops every entry for the listener, so one call undoes repeated registrations.
    void removeListener(KRWebRestrictionsListener *listener) override { listeners.removeAll(listener); }
    std::unique_ptr<KRWebPinScreen> makeInScreenPinView(std::function<void()> done) override
    {
        return std::make_unique<Pin>(this, std::move(done));
    }
    std::unique_ptr<KRWebPinScreen> makeStandalonePinScreen(std::function<void()> done) override
    {
        // Counts the standalone screens only; both makers set lastPin, so this number tells which
        // kind was asked for.
        ++standaloneScreens;
        return std::make_unique<Pin>(this, std::move(done));
    }

    bool required = false;
    bool accepted = false;
    int standaloneScreens = 0;
    Pin *lastPin = nullptr;
    QList<KRWebRestrictionsListener *> listeners;
};

// Installs a fake lock for the scope of a test.
struct ScopedFakeWebRestrictions
{
    ScopedFakeWebRestrictions()
        : lock(std::make_shared<FakeWebRestrictions>())
        , previous(KRWebRestrictions::installed())
    {
        // The member initialisers have run by now, so previous already holds the earlier lock and
        // not the fake.
        KRWebRestrictions::install(lock);
    }
    // The product's lock comes back for the tests that follow.
    ~ScopedFakeWebRestrictions() { KRWebRestrictions::install(previous); }
    FakeWebRestrictions *operator->() const { return lock.get(); }
    std::shared_ptr<FakeWebRestrictions> lock;
    std::shared_ptr<KRWebRestrictions> previous;
};

// What the preview factory was asked for.
class WebStandInPreview : public KRContentPreviewController
{
public:
    explicit WebStandInPreview(QList<KRDocumentInfoPtr> documents)
        : m_documents(std::move(documents))
    { }
    KRContentPreviewControllerDelegate *delegate() const override { return nullptr; }
    // The delegate is dropped, and the getter above keeps answering null.
    void setDelegate(KRContentPreviewControllerDelegate *) override { }
    bool disableUIRotation() const override { return m_disableRotation; }
    void setDisableUIRotation(bool disable) override { m_disableRotation = disable; }
    QList<KRDocumentInfoPtr> documentInfos() const override { return m_documents; }

private:
    QList<KRDocumentInfoPtr> m_documents;
    bool m_disableRotation = false;
};

// Puts stand-in previews behind the factory for the scope of a test.
struct ScopedWebStandInPreviews
{
    ScopedWebStandInPreviews()
    {
        for (const QString &name : names()) {
            before.insert(name, KRContentPreviewController::previewClassMaker(name));
            KRContentPreviewController::registerPreviewClass(
                name, [](const QList<KRDocumentInfoPtr> &documents, int, const GBPrintInfo::Ptr &) {
                    return std::make_shared<WebStandInPreview>(documents);
                });
        }
    }
    ~ScopedWebStandInPreviews()
    {
        for (const QString &name : names()) {
            KRContentPreviewController::unregisterPreviewClass(name);
            if (before.value(name))
                KRContentPreviewController::registerPreviewClass(name, before.value(name));
        }
    }
    // Both loops walk this one list, so whatever is replaced is also restored. A name may appear
    // only once: a second pass over it would save what the first pass registered over the earlier
    // maker.
    static QStringList names()
    {
        return { KRContentPreviewController::iPadComplexClassName, KRContentPreviewController::iPhoneComplexClassName,
            KRContentPreviewController::iPadClassName, KRContentPreviewController::iPhoneClassName,
            KRContentPreviewController::simpleClassName };
    }
    QHash<QString, KRContentPreviewController::Maker> before;
};
