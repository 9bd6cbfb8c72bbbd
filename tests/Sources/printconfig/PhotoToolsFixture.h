/*
 * Lets a test drive photo print tools without a preview screen. One recording host plays
 * appearance, data source and delegate: it swaps details views in below a 60-point bar, answers
 * with the image and transform the test sets, and logs what it is asked for. SetUp builds the root
 * view, then the host on it, then a recording analytics backend. attach() connects a node to the
 * host through its three roles by raw pointer, so the node must not call its host once TearDown
 * has destroyed it.
 */
#pragma once

#include "tests/platform/ui/UITestFixture.h"

#include "RecordingAnalytics.h"

#include "Sources/printconfig/KRPrintConfigurationController.h"
#include "Sources/printconfig/KRPrintConfigurationTabBar.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "platform/ui/ViewController.h"

#include <QtCore/QStringList>

// The photo tools under a host the test plays: it shows details views over a holder, has a bar, hands out a
// preview image and transform, and records what the tools ask of it.
namespace phototoolstest {

class RecordingPhotoHost : public KRPrintConfigurationControllerAppearance,
                           public KRPrintConfigurationControllerDataSource,
                           public KRPrintConfigurationControllerDelegate
{
public:
    // The root is kept as a plain pointer and its bounds are read again at each showing of
    // details, so it must outlive the host.
    explicit RecordingPhotoHost(platform::ui::View *root)
        : m_root(root)
    {
        bar = new KRPrintConfigurationTabBar();
        // The bar takes the top 60 points; details views are placed from the same 60 downwards, so
        // the two numbers must change together.
        bar->setFrame(QRectF(0, 0, root->bounds().width(), 60));
        root->addSubview(bar);
    }

    // Details bars are counted but not placed, and detailsTabBar() answers null to match.
    void showDetailsTabBar(KRPrintConfigurationTabBar *, bool) override { ++detailsBarsShown; }
    void hideDetailsTabBarAnimated(bool) override { ++detailsBarsHidden; }
    void showDetailsViewController(const std::shared_ptr<platform::ui::ViewController> &controller, bool) override
    {
        // Whatever was shown leaves first, with its disappearance calls, so the root holds at most
        // one details view. A null controller therefore just clears the area.
        hideDetailsViewControllerAnimated(false);
        if (!controller)
            return;
        details = controller;
        platform::ui::View *view = controller->view();
        // The rest of the root under the bar: a root 480 points high gives a view 420 high that
        // starts at 60.
        view->setFrame(QRectF(0, 60, m_root->bounds().width(), m_root->bounds().height() - 60));
        // The view is added without a parent controller, so the appearance calls are made here by
        // hand, one before it joins the root and one after.
        controller->viewWillAppear(false);
        m_root->addSubview(view);
        controller->viewDidAppear(false);
    }
    void hideDetailsViewControllerAnimated(bool) override
    {
        // Hiding with nothing shown does nothing, which is what lets showDetailsViewController()
        // call this unconditionally.
        if (!details)
            return;
        details->viewWillDisappear(false);
        details->view()->removeFromSuperview();
        details->viewDidDisappear(false);
        // Let go last, because the calls above still go through this pointer.
        details.reset();
    }
    platform::ui::View *view() override { return m_root; }
    KRPrintConfigurationTabBar *tabBar() override { return bar; }
    KRPrintConfigurationTabBar *detailsTabBar() override { return nullptr; }
    platform::ui::ViewController *detailsViewController() override { return details.get(); }

    std::optional<QImage> previewImage() override { return image; }
    std::optional<QTransform> previewTransform() override
    {
        // The preview shows what the print info says, as a preview view does after an update.
        if (followsPrintInfo)
            return followsPrintInfo->transform();
        // With no print info to follow, the test's own transform is returned. It starts as the
        // identity, so the answer is not an empty optional.
        return transform;
    }

    void printConfigurationControllerWantsDisappear(KRPrintConfigurationController *) override
    {
        log << QStringLiteral("wants disappear");
    }
    void printConfigurationControllerDidDisapear(KRPrintConfigurationController *) override
    {
        log << QStringLiteral("did disappear");
    }
    void printConfigurationControllerRequiresPreviewForPrintInfo(
        KRPrintConfigurationController *, const std::shared_ptr<GBPrintInfo> &info) override
    {
        // The log keeps just the word and the info goes to previewed, so after two requests the
        // log has two entries and previewed the second info.
        log << QStringLiteral("preview");
        previewed = info;
    }
    void printConfigurationControllerRequiresEditMode(KRPrintConfigurationController *, qint64 mode) override
    {
        log << QStringLiteral("mode %1").arg(mode);
    }

    KRPrintConfigurationTabBar *bar = nullptr;
    std::shared_ptr<platform::ui::ViewController> details;
    std::optional<QImage> image;
    QTransform transform;
    std::shared_ptr<GBPrintInfo> followsPrintInfo;
    std::shared_ptr<GBPrintInfo> previewed;
    QStringList log;
    int detailsBarsShown = 0;
    int detailsBarsHidden = 0;

private:
    platform::ui::View *m_root;
};

inline QImage samplePhoto(int width, int height)
{
    QImage photo(width, height, QImage::Format_RGB32);
    // A QImage made from a size has uninitialized pixels; the fill makes the photo the same on
    // each run.
    photo.fill(QColor(70, 130, 180));
    return photo;
}

inline std::shared_ptr<GBPrintInfo> photoPrintInfo(quint64 images = 1)
{
    auto info = GBPrintInfo::defaultPrintInfoForPresetCategory(QStringLiteral("photo"));
    info->setNumberOfImages(images);
    return info;
}

// A host view filling a window, with analytics recorded and switched on.
class PhotoToolsTest : public UITest
{
protected:
    void SetUp() override
    {
        // The base runs first, since the root below is sized from its window and added to it.
        UITest::SetUp();
        root = new platform::ui::View(window->bounds());
        window->addSubview(root);
        host = std::make_unique<RecordingPhotoHost>(root);
        analytics = std::make_shared<testsupport::RecordingAnalytics>();
        analytics->enabled = true;
        KRGATracker::setBackend(analytics);
    }
    void TearDown() override
    {
        // The tracker's backend is static, so without this it would keep this test's recorder into
        // the next test.
        KRGATracker::setBackend(nullptr);
        // The host holds a raw pointer to the root view, so it goes before the base takes its
        // window down.
        host.reset();
        UITest::TearDown();
    }
    void useTablet() { platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad); }
    // A node wired to the host as its parent would wire it.
    template <typename T> void attach(const std::shared_ptr<T> &node)
    {
        node->setAppearance(host.get());
        node->setDataSource(host.get());
        node->setDelegate(host.get());
    }
    // Picks the reported screens out of the analytics in their order. The prefix with its space is
    // 7 characters long, so "screen /a" gives "/a".
    QStringList screens() const
    {
        QStringList found;
        for (const QString &line : analytics->lines())
            if (line.startsWith(QLatin1String("screen ")))
                found << line.mid(7);
        return found;
    }

    platform::ui::View *root = nullptr;
    std::unique_ptr<RecordingPhotoHost> host;
    std::shared_ptr<testsupport::RecordingAnalytics> analytics;
};

} // namespace phototoolstest
