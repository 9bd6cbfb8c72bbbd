/*
 * Checks what can be read from a printer's model name alone: laser, colour and duplex. The laser
 * test is the gate, since a name that fails it is neither colour nor duplex. The second test calls
 * the duplex check from several threads at once.
 */
#include "NSStringModelNameExtension.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace NSStringModelNameExtension;

TEST(NSStringModelNameExtensionTest, LaserColourAndDuplexNames)
{
    // In these names a "d" or "x" after the model number marks duplex: "2400n" has neither and
    // fails, "2400nd" and "2400x" pass.
    const struct
    {
        const char *name;
        bool laser;
        bool color;
        bool duplex;
    } cases[] = {
        { "NQ Corin 2200dn", true, false, true },
        { "NQ Corin 2400", true, false, false },
        { "NQ Corin 2400n", true, false, false },
        { "NQ Corin 2400nd", true, false, true },
        { "NQ Corin 2400x", true, false, true },
        { "NQ Corin Color C410dn", true, true, true },
        { "NQ Corin CX410", true, true, false },
        { "NQ Corin C410", true, false, false }, // a capital C, then a digit: no colour model
        { "Norvel-Quade Corin Pro 4100x, color", true, true, true },
        { "NQ Cn 2200d", true, false, true },
        { "nq corin 2200dn", true, false, false }, // the duplex test needs the capital C
        { "NQ CORIN 2200DN", true, false, false },
        // Names that fail the laser test fail the others too, whatever else they hold.
        { "NQ Tessel T40", false, false, false },
        { "Other Colorjet CX40dx", false, false, false },
        { "", false, false, false },
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(isCorinDeviceModelName(name), c.laser) << c.name;
        EXPECT_EQ(isColorCorinDeviceModelName(name), c.color) << c.name;
        EXPECT_EQ(isCorinDeviceWithDuplexModelName(name), c.duplex) << c.name;
    }
}

TEST(NSStringModelNameExtensionTest, PatternsAreMadeOnceUnderConcurrentFirstUse)
{
    std::vector<std::thread> threads;
    // Ints rather than bools, because std::vector<bool> packs its elements into shared words and
    // the threads would race on them. The start value -1 shows a slot that was not written.
    std::vector<int> results(8, -1);
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = isCorinDeviceWithDuplexModelName("NQ Corin Color C410dn"); });
    // All threads must be joined before the results are read.
    for (auto &thread : threads)
        thread.join();
    for (int result : results)
        EXPECT_EQ(result, 1);
}
