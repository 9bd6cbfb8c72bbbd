#include "platform/Bundle.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Bundle, ReadsCompiledInResources)
{
    EXPECT_EQ(Bundle::main().objectForInfoDictionaryKey("CFBundleName").toString(), "Orvio");
    EXPECT_TRUE(Bundle::main().propertyListForResource("Defaults").has_value());
    EXPECT_TRUE(Bundle::main().pathForResource("Defaults", "plist").startsWith(":/Resources/"));
    EXPECT_TRUE(Bundle::main().pathForResource("NoSuchThing", "plist").isEmpty());
    EXPECT_TRUE(Bundle::main().pathForResource("../Info", "plist").isEmpty());
}

TEST(Bundle, UnknownStringKeysAreEmpty)
{
    EXPECT_FALSE(localizedString("cCommunicationWithPrinterLostTryAgain").isEmpty());
    EXPECT_EQ(localizedString("cNoSuchKeyAnywhere"), QString());
}
