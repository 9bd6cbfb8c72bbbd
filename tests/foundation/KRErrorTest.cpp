/*
 * Checks that an error's user info can be edited after creation, and that an error made from a
 * received one keeps separate info.
 */
#include "foundation/KRError.h"

#include <gtest/gtest.h>

TEST(KRError, UserInfoCanChangeAfterCreation)
{
    auto error = KRError::errorWithDomain("PrinterDomain", 0);
    EXPECT_TRUE(error->userInfo().isEmpty());
    EXPECT_FALSE(error->userInfoPropertyForKey("Service").isValid());

    const QString fallback = error->localizedDescription();
    error->setLocalizedDescription("cCommunicationWithPrinterLostTryAgain");
    EXPECT_EQ(error->localizedDescription(), "cCommunicationWithPrinterLostTryAgain");
    // Clearing the text brings the fallback back.
    error->setLocalizedDescription({});
    EXPECT_EQ(error->localizedDescription(), fallback);

    // This is a reference to the error's own map, so it shows changes made later through the
    // setter.
    QVariantMap &live = error->mutableUserInfo();
    error->setUserInfoProperty("x", "Service");
    EXPECT_EQ(live.value("Service").toString(), "x");
    // A value under an empty key is ignored, so the size stays 1.
    error->setUserInfoProperty("y", "");
    EXPECT_EQ(live.size(), 1);
    // An invalid value removes the entry.
    error->setUserInfoProperty(QVariant(), "Service");
    EXPECT_TRUE(error->userInfo().isEmpty());
}

TEST(KRError, CopyOfAReceivedErrorLeavesTheOriginalAlone)
{
    platform::Error received("NSPOSIXErrorDomain", 32, { { "a", 1 } });
    auto copy = KRError::errorWithError(received);
    copy->setUserInfoProperty("printer", "Service");
    EXPECT_EQ(copy->domain(), "NSPOSIXErrorDomain");
    EXPECT_EQ(copy->code(), 32);
    EXPECT_EQ(copy->userInfo().size(), 2);
    EXPECT_EQ(received.userInfo().size(), 1);
}
