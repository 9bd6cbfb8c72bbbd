/*
 * Checks the cache for analytics hits: screens and events sit in bounded lists that are emptied
 * when flushed, while custom variables are kept by index and survive a flush. Flushing hands each
 * entry to a callback, which may itself add to the cache.
 */
#include "KRGANCache.h"

#include <gtest/gtest.h>

TEST(KRGANCacheTest, HoldsTheNewestHitsUpToItsBound)
{
    KRGANCache cache;
    // Twenty hits too many push out numbers 0 to 19, so the oldest one left is 20 and the newest
    // is the bound plus 19.
    for (int i = 0; i < KRGANCache::maximumCachedHits + 20; ++i) {
        cache.cacheScreen(QStringLiteral("/screen/%1").arg(i));
        cache.cacheEvent("Category", QString::number(i), {}, {});
    }
    const QStringList screens = cache.cachedScreens();
    ASSERT_EQ(screens.size(), KRGANCache::maximumCachedHits);
    EXPECT_EQ(screens.first(), "/screen/20");
    EXPECT_EQ(screens.last(), QStringLiteral("/screen/%1").arg(KRGANCache::maximumCachedHits + 19));
    ASSERT_EQ(cache.cachedEvents().size(), KRGANCache::maximumCachedHits);
    EXPECT_EQ(cache.cachedEvents().first().action, "20");
}

TEST(KRGANCacheTest, FlushesOldestFirstAndKeepsDimensions)
{
    KRGANCache cache;
    cache.cacheScreen("/a");
    cache.cacheScreen(QString()); // ignored
    cache.cacheScreen("/b");
    cache.cacheEvent("Print", "Start", "Photo", 2);
    cache.cacheCustomVariableAtIndex(3, "Old");
    // A second value for the same index replaces the first, so "Old" is never replayed.
    cache.cacheCustomVariableAtIndex(3, "New");
    cache.cacheCustomVariableAtIndex(1, "WiFi");

    QStringList replayed;
    // Variables come out by rising index, 1 before 3, although 3 was cached first.
    cache.flushCachedCustomVariables([&](const KRGANCustomVariable &variable) {
        replayed << QStringLiteral("var %1=%2").arg(variable.index).arg(variable.value);
        cache.cacheCustomVariableAtIndex(variable.index, variable.value); // re-entering is fine
    });
    cache.flushCachedEvents([&](const KRGANEvent &event) {
        replayed
            << QStringLiteral("event %1/%2/%3/%4").arg(event.event, event.action, event.label, event.value.toString());
    });
    cache.flushCachedScreens([&](const QString &screen) {
        replayed << "screen " + screen;
        cache.cacheScreen("/during"); // a hit cached while replaying is emptied with the rest
    });
    EXPECT_EQ(
        replayed, (QStringList { "var 1=WiFi", "var 3=New", "event Print/Start/Photo/2", "screen /a", "screen /b" }));
    EXPECT_TRUE(cache.cachedScreens().isEmpty());
    EXPECT_TRUE(cache.cachedEvents().isEmpty());
    // Flushing left both variables in place; only the explicit clear removes them.
    EXPECT_EQ(cache.cachedCustomVariables().size(), 2);
    cache.clearCachedCustomVariables();
    EXPECT_TRUE(cache.cachedCustomVariables().isEmpty());
}
