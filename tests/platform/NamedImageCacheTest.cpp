#include "platform/NamedImageCache.h"

#include "platform/Bundle.h"
#include "platform/StandardPaths.h"

#include <QtCore/QTemporaryDir>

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
