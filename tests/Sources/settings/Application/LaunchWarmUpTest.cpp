#include "Sources/cloudprint/MPCryptographer.h"
#include "Sources/shell/KRApplicationMain.h"
#include "Spoolcraft/PrintService/core/GBPDFLibrary.h"
#include "platform/Dispatch.h"
#include "platform/mail/IMAPClient.h"

#include <gtest/gtest.h>

#include <QtCore/QFuture>
#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>

#include <functional>

namespace {

// The interface thread's painting hands image scaling to Qt's global pool and waits for it, so the
// work started at launch runs elsewhere: with every thread of that pool held, each warm-up still
// ends once the shared queue has run what it was given.
TEST(LaunchWarmUps, EachEndsWhileQtsGlobalPoolIsHeld)
{
    QThreadPool *global = QThreadPool::globalInstance();
    const int threads = global->maxThreadCount();
    QSemaphore released;
    for (int i = 0; i < threads; ++i)
        global->start([&released] { released.acquire(); });

    const struct
    {
        const char *name;
        std::function<QFuture<void>()> start;
    } warmUps[] = {
        { "TLS library and its default configuration", [] { return KRApplicationMain::prepareTLSInBackground(); } },
        { "PDF library's settings", [] { return GBPDFLibrary::keepSettingsInBackground(); } },
        { "legacy cipher", [] { return MPCryptographer::prepareInBackground(); } },
        { "e-mail trust list", [] { return platform::IMAPClient::readTrustedAuthoritiesAhead(); } },
    };
    for (const auto &warmUp : warmUps) {
        SCOPED_TRACE(warmUp.name);
        const QFuture<void> done = warmUp.start();
        platform::Dispatch::waitForGlobalQueue();
        EXPECT_TRUE(done.isFinished());
    }

    released.release(threads);
    global->waitForDone();
}

} // namespace
