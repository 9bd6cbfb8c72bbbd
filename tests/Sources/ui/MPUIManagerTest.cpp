/*
 * Checks how a builder is chosen for a screen class and for a device idiom. The manager maps
 * classes to builders and answers a lookup by walking up the superclass chain, ending at the
 * default builder or null. Separately, initForDeviceIdiom creates the tablet counterpart of a
 * builder class when one is known. The manager is shared by the whole process, so its fixture
 * resets it on both sides of a test.
 */
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/KRiPadUIBuilder.h"
#include "Sources/ui/MPUIManager.h"

#include <gtest/gtest.h>

namespace {

// Root of a small hierarchy: B derives from A, C from B, and D from A. Q_OBJECT gives each class
// its own meta-object; without it a class would share its parent's and the lookups could not tell
// them apart.
class ScreenA : public QObject
{
    Q_OBJECT
};
class ScreenB : public ScreenA
{
    Q_OBJECT
};
class ScreenC : public ScreenB
{
    Q_OBJECT
};
// A sibling branch to B, used to show that B's builder does not answer for a class outside its own
// line.
class ScreenD : public ScreenA
{
    Q_OBJECT
};

class KRFeatureUIBuilder : public KRUIBuilder
{
    Q_OBJECT
};
// The tablet twin also derives from the plain builder, so a caller asking for the plain type can
// be given this one.
class KRiPadFeatureUIBuilder : public KRFeatureUIBuilder
{
    Q_OBJECT
};
// Has no tablet twin, for the case where the requested class itself must be created.
class KRLonelyUIBuilder : public KRUIBuilder
{
    Q_OBJECT
};

class MPUIManagerTest : public ::testing::Test
{
protected:
    // Resetting beforehand clears whatever other suites in the same process registered.
    void SetUp() override { MPUIManager::sharedManager().reset(); }
    void TearDown() override { MPUIManager::sharedManager().reset(); }
    MPUIManager &manager = MPUIManager::sharedManager();
};

} // namespace

TEST_F(MPUIManagerTest, AnswersExactClassThenMostDerivedRegisteredSuperclassThenDefault)
{
    auto a = std::make_shared<KRUIBuilder>();
    auto b = std::make_shared<KRUIBuilder>();
    auto fallback = std::make_shared<KRUIBuilder>();
    // Registered subclass first, so the answer cannot come from the order.
    manager.setUIBuilder(b, &ScreenB::staticMetaObject);
    manager.setUIBuilder(a, &ScreenA::staticMetaObject);

    EXPECT_EQ(manager.UIBuilderForClass<ScreenA>(), a);
    EXPECT_EQ(manager.UIBuilderForClass<ScreenB>(), b);
    // C is not registered itself. Both B and A are above it, and the nearer one, B, wins.
    EXPECT_EQ(manager.UIBuilderForClass<ScreenC>(), b);
    EXPECT_EQ(manager.UIBuilderForClass<ScreenD>(), a);
    // QObject sits above the registered classes, and a lookup goes up and never down, so without a
    // default there is no answer.
    EXPECT_EQ(manager.UIBuilderForClass<QObject>(), nullptr);
    EXPECT_EQ(manager.UIBuilderForClass(nullptr), nullptr);

    manager.setDefaultUIBuilder(fallback);
    EXPECT_EQ(manager.UIBuilderForClass<QObject>(), fallback);
    EXPECT_EQ(manager.UIBuilderForClass(nullptr), fallback);
    // The default must not displace a match found on the superclass chain.
    EXPECT_EQ(manager.UIBuilderForClass<ScreenC>(), b);

    ScreenC screen;
    EXPECT_EQ(UIBuilder(&screen), b);
}

TEST_F(MPUIManagerTest, RegisteringAgainReplacesAndNullArgumentsAreIgnored)
{
    auto first = std::make_shared<KRUIBuilder>();
    auto second = std::make_shared<KRUIBuilder>();
    manager.setUIBuilder(first, &ScreenA::staticMetaObject);
    manager.setUIBuilder(second, &ScreenA::staticMetaObject);
    // A null builder does not clear the entry, so second stays registered. The cast on the next
    // line selects the meta-object overload, since setUIBuilder also accepts a class name.
    manager.setUIBuilder(nullptr, &ScreenA::staticMetaObject);
    manager.setUIBuilder(first, static_cast<const QMetaObject *>(nullptr));
    EXPECT_EQ(manager.UIBuilderForClass<ScreenB>(), second);
}

TEST_F(MPUIManagerTest, RegistersByClassName)
{
    // Qt can find a meta-object by name only for a type registered with its meta-type system, so
    // this has to precede the registration by name.
    qRegisterMetaType<ScreenB *>();
    auto builder = std::make_shared<KRUIBuilder>();
    // An unknown name is ignored; the null answer for ScreenA below shows that it did not become a
    // default either.
    manager.setUIBuilder(builder, QStringLiteral("NoSuchScreen"));
    manager.setUIBuilder(builder, QString::fromLatin1(ScreenB::staticMetaObject.className()));
    EXPECT_EQ(manager.UIBuilderForClass<ScreenC>(), builder);
    EXPECT_EQ(manager.UIBuilderForClass<ScreenA>(), nullptr);
}

TEST(KRUIBuilderTest, DeviceIdiomPicksTheTabletTwinWhereThereIsOne)
{
    // C++ cannot create an object from a class name, so the twin supplies a factory under its name
    // before it is looked up.
    KRUIBuilder::registerBuilderClass(QString::fromLatin1(KRiPadFeatureUIBuilder::staticMetaObject.className()),
                                      [] { return std::make_shared<KRiPadFeatureUIBuilder>(); });
    auto className = [](const std::shared_ptr<KRUIBuilder> &b) { return QString::fromLatin1(b->metaObject()->className()); };

    EXPECT_EQ(className(KRUIBuilder::initForDeviceIdiom<KRUIBuilder>(1)), "KRiPadUIBuilder");
    EXPECT_EQ(className(KRUIBuilder::initForDeviceIdiom<KRUIBuilder>(0)), "KRUIBuilder");
    EXPECT_EQ(className(KRUIBuilder::initForDeviceIdiom<KRiPadUIBuilder>(1)), "KRiPadUIBuilder");
    // The idiom can swap in a tablet class but does not swap one out: asking for the tablet
    // builder on a phone still gives it.
    EXPECT_EQ(className(KRUIBuilder::initForDeviceIdiom<KRiPadUIBuilder>(0)), "KRiPadUIBuilder");
    EXPECT_TRUE(KRUIBuilder::initForDeviceIdiom<KRFeatureUIBuilder>(1)->inherits("KRiPadFeatureUIBuilder"));
    EXPECT_TRUE(KRUIBuilder::initForDeviceIdiom<KRLonelyUIBuilder>(1)->metaObject()->className()
                == QByteArray(KRLonelyUIBuilder::staticMetaObject.className()));
    // The twin would pass as a KRFeatureUIBuilder too, so the check is that the result is not a
    // twin.
    EXPECT_FALSE(KRUIBuilder::initForDeviceIdiom<KRFeatureUIBuilder>(0)->inherits("KRiPadFeatureUIBuilder"));
}

#include "MPUIManagerTest.moc"
