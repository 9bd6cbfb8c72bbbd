#include "platform/NamedImageCache.h"

#include "platform/Bundle.h"
#include "platform/StandardPaths.h"

#include <QtCore/QTemporaryDir>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

TEST(NamedImageCache, PrefersTheDoubleResolutionImage)
{
    QTemporaryDir folder(platform::StandardPaths::temporaryDirectory() + "/images-XXXXXX");
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(folder.path() + "/both@2x.png"));
    ASSERT_TRUE(image.save(folder.path() + "/both.png"));
    ASSERT_TRUE(image.save(folder.path() + "/single.png"));
    const platform::Bundle bundle(folder.path());

    const QImage both = platform::NamedImageCache::imageNamed("both", bundle);
    EXPECT_EQ(both.devicePixelRatio(), 2);
    EXPECT_EQ(both.deviceIndependentSize(), QSizeF(2, 2));
    EXPECT_EQ(platform::NamedImageCache::imageNamed("single", bundle).devicePixelRatio(), 1);
    EXPECT_TRUE(platform::NamedImageCache::imageNamed("missing", bundle).isNull());
    EXPECT_TRUE(platform::NamedImageCache::imageNamed("", bundle).isNull());
    // Kept once loaded.
    EXPECT_EQ(platform::NamedImageCache::imageNamed("both", bundle).cacheKey(), both.cacheKey());
}

// Threads asking for the same picture at once share one decoded image; a missing picture stays null
// for each of them.
TEST(NamedImageCache, ThreadsAskingAtOnceShareOneImage)
{
    QTemporaryDir folder(platform::StandardPaths::temporaryDirectory() + "/images-XXXXXX");
    QImage image(1200, 1200, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(folder.path() + "/large.png"));
    const platform::Bundle bundle(folder.path());

    constexpr int kThreads = 6;
    std::vector<QImage> found(kThreads);
    std::vector<QImage> missing(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            found[i] = platform::NamedImageCache::imageNamed("large", bundle);
            missing[i] = platform::NamedImageCache::imageNamed("absent", bundle);
        });
    for (std::thread &thread : threads)
        thread.join();
    ASSERT_FALSE(found[0].isNull());
    EXPECT_EQ(found[0].size(), QSize(1200, 1200));
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(found[i].cacheKey(), found[0].cacheKey()) << i;
        EXPECT_TRUE(missing[i].isNull()) << i;
    }
}
