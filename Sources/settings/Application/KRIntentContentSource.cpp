/*
 * Turns paths from the document manager into content previews and keeps track of the current one.
 * The constructor signs up with the manager; a path is then checked, wrapped as a document and
 * shown by the tablet or the phone route. The preview, its holder and the description beside it
 * are kept as one set, which cleanUp() forgets together. On phones a successful print job closes
 * the preview and returns to the home screen, through an observer added once the presentation
 * ends.
 */
#include "KRIntentContentSource.h"

#include "KRIntentSuggestionViewController.h"

#include "Sources/shell/KRContentSourcesRegistry.h"
#include "Sources/shell/KRPrintJobProgressNotifications.h"
#include "Sources/ui/ApplicationAdditions.h"
#include "Sources/ui/KRAlertController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRHomeScreenNavigationController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/MPUIBuilder.h"
#include "foundation/KRAutoremovableFile.h"
#include "foundation/KRGATracker.h"
#include "Spoolcraft/PrintService/core/GBPrintableFileCheck.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Window.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

const KRContentSourceRegistrar<KRIntentContentSource> kIntentContentSourceRegistrar(KRIntentContentSource::ClassName);

// Whether the file is a copy the application made, which it may remove; the user's own file never is.
bool isOwnCopy(const QString &path)
{
    // Canonical paths resolve links and are empty for a missing file, which then counts as not the
    // application's own. An empty folder must be refused, or the bare slash would match any
    // absolute path. The added slash keeps /tmp/ab/x from matching the folder /tmp/a.
    const QString folder = QFileInfo(KRDocumentInteractionManager::sharedInstance().folder()).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    return !folder.isEmpty() && file.startsWith(folder + QLatin1Char('/'));
}

} // namespace

KRIntentContentSource::KRIntentContentSource()
{
    KRDocumentInteractionManager::sharedInstance().addDelegate(this);
}

KRIntentContentSource::~KRIntentContentSource()
{
    // Signing off comes first, so no document can arrive during the cleanup; the manager does not
    // retain its listeners.
    KRDocumentInteractionManager::sharedInstance().removeDelegate(this);
    cleanUp();
}

void KRIntentContentSource::documentInteractionManager(KRDocumentInteractionManager *, const QString &path)
{
    if (KRAlertController::hasActiveAlerts())
        return;
    // A damaged photo or PDF, or one named as such that holds something else, would only fail to
    // print: said at once, with the same check the print path makes.
    if (const QString problem = GBPrintableFileCheck::problemWithFile(path); !problem.isEmpty()) {
        if (isOwnCopy(path))
            QFile::remove(path);
        auto alert = KRAlertController::alertControllerWithTitle(
            platform::localizedString(QStringLiteral("cCannotPrintFileTitle")), problem + QLatin1Char('.'),
            KRAlertController::AlertViewStyle);
        alert->setCancelWithTitle(platform::localizedString(QStringLiteral("cOK")));
        alert->presentInViewController(ApplicationAdditions::topViewController());
        return;
    }
    // The path may be the user's original when the manager could not copy it, so only a file in
    // the application's folder becomes a KRAutoremovableFile.
    const std::shared_ptr<KRFile> file = isOwnCopy(path)
        ? std::shared_ptr<KRFile>(KRAutoremovableFile::fileWithPath(path))
        : KRFile::fileWithPath(path);
    const KRDocumentInfoPtr documentInfo = KRDocumentInfo::documentInfoWithFile(file);
    const KRContentPreviewControllerPtr preview
        = documentInfo ? KRContentPreviewController::contentPreviewWithDocumentInfos({ documentInfo }) : nullptr;
    if (!preview)
        return;
    preview->setDelegate(this);
    preview->setSource(SourceName);
    KRGATracker::trackScreen(ScreenPath);
    KRGATracker::setCustomVariableAtIndex(4, ContentSourceDimension);
    if (MPUIBuilder::isTablet())
        showOnTablet(documentInfo, preview);
    else
        showOnPhone(preview);
}

void KRIntentContentSource::showOnTablet(
    const KRDocumentInfoPtr &documentInfo, const KRContentPreviewControllerPtr &preview)
{
    // The earlier document's preview lets go of this source before it is replaced.
    if (m_previewController)
        m_previewController->setDelegate(nullptr);
    m_intentViewController = std::make_shared<KRIntentSuggestionViewController>(documentInfo);
    m_previewController = preview;
    auto column = std::make_shared<KRColumnViewController>(m_intentViewController);
    m_previewControllerHolder = column;
    column->pushViewController(preview, false);
    // Open modal screens and popovers are asked to go before the column is handed over. Both
    // requests go through the base class; nothing is presented from here directly.
    notifyWantModalAndPopoverControllersDismissal();
    notifyWantToPresentViewController(column);
}

void KRIntentContentSource::showOnPhone(const KRContentPreviewControllerPtr &preview)
{
    // Read before closing, because cleanUp() resets the field. A first document gives false and is
    // presented with animation; a second gives true, and the old preview goes and the new one
    // comes without any.
    const bool replacing = m_previewController != nullptr;
    if (replacing)
        closePreviewControllerAnimated(false);
    platform::ui::ViewController *top = ApplicationAdditions::topViewController();
    if (!top)
        return;
    auto navigation = std::make_shared<KRNavigationController>(preview);
    // Kept at once, so that a document arriving before the presentation ends still replaces it.
    m_previewController = preview;
    m_previewControllerHolder = navigation;
    const std::weak_ptr<bool> alive = m_alive;
    top->presentViewController(navigation, !replacing, [this, alive] {
        if (alive.expired())
            return;
        // Removed first, so that a repeated presentation leaves one observer and not two handling
        // the same finished job.
        platform::NotificationCenter::defaultCenter().removeObserver(this, KRPrintJobProgressDidFinishNotification);
        platform::NotificationCenter::defaultCenter().addObserver(this, KRPrintJobProgressDidFinishNotification,
            [this](const platform::Notification &notification) { printJobProgressDidFinish(notification); });
    });
}

void KRIntentContentSource::contentPreviewControllerShouldClose(KRContentPreviewController *)
{
    if (!MPUIBuilder::isTablet())
        closePreviewControllerAnimated(true);
}

void KRIntentContentSource::closePreviewControllerAnimated(bool animated, std::function<void()> completion)
{
    // Kept in a local because cleanUp() empties the field while the holder is still needed for the
    // dismissal. When nothing presents the holder, the completion runs at once.
    const auto holder = m_previewControllerHolder;
    cleanUp();
    if (holder && holder->presentingViewController())
        holder->dismissViewControllerAnimated(animated, std::move(completion));
    else if (completion)
        completion();
}

void KRIntentContentSource::cleanUp()
{
    m_intentViewController.reset();
    // The holder may still keep the preview alive, so the preview is detached before the reference
    // is dropped. Nothing is dismissed here, and a second call finds the fields already empty.
    if (m_previewController)
        m_previewController->setDelegate(nullptr);
    m_previewController.reset();
    m_previewControllerHolder.reset();
    platform::NotificationCenter::defaultCenter().removeObserver(this, KRPrintJobProgressDidFinishNotification);
}

void KRIntentContentSource::printJobProgressDidFinish(const platform::Notification &notification)
{
    if (!notification.userInfo.value(KRPrintJobProgressDidFinishNotificationSuccessKey).toBool())
        return;
    // The lambda captures nothing, so it does not need the source to be alive when the dismissal
    // ends.
    closePreviewControllerAnimated(true, [] { goToHomeScreen(); });
}

void KRIntentContentSource::goToHomeScreen()
{
    if (MPUIBuilder::isTablet())
        return;
    platform::ui::Window *window = ApplicationAdditions::keyNormalWindow();
    platform::ui::ViewController *root = window ? window->rootViewController() : nullptr;
    if (!root)
        return;
    platform::ui::ViewController *top = ApplicationAdditions::topViewController();
    // Bounded, and ends when a dismissal changes nothing.
    for (int depth = 0; top && top != root && depth < 64; ++depth) {
        // Say the root presents A and A presents B: B goes, then A, then the top is the root and
        // the loop ends. No animation, because the new top is read on the next line.
        top->dismissViewControllerAnimated(false);
        platform::ui::ViewController *next = ApplicationAdditions::topViewController();
        if (next == top)
            break;
        top = next;
    }
    // The root's first child is taken as the home. With no child both casts below give null and
    // nothing is popped.
    const auto &children = root->childViewControllers();
    platform::ui::ViewController *home = children.empty() ? nullptr : children.front().get();
    if (auto *navigation = dynamic_cast<platform::ui::NavigationController *>(home))
        navigation->popToRootViewControllerAnimated(true);
    else if (auto *homeNavigation = dynamic_cast<KRHomeScreenNavigationController *>(home))
        homeNavigation->popToRootViewControllerAnimated(true);
}
