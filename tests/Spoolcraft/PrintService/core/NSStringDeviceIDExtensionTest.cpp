/*
 * Checks the splitting of a device ID into fields and the test for the accepted maker's printers.
 * The string is cut at ";" and each piece at ":", with nothing trimmed and empty pieces dropped.
 * The maker test then needs both an accepted MFG value and the class PRINTER, in either order and
 * in either letter case.
 */
#include "NSStringDeviceIDExtension.h"

#include <gtest/gtest.h>

using namespace NSStringDeviceIDExtension;

TEST(NSStringDeviceIDExtensionTest, FieldsOfADeviceID)
{
    const struct
    {
        const char *deviceID;
        QVariantMap fields;
    } cases[] = {
        { "MFG:NQ;MDL:Corin 2200dn;CLS:PRINTER", { { "MFG", "NQ" }, { "MDL", "Corin 2200dn" }, { "CLS", "PRINTER" } } },
        { "MFG:NQ;MDL:Corin 2200dn;CLS:PRINTER;",
            { { "MFG", "NQ" }, { "MDL", "Corin 2200dn" }, { "CLS", "PRINTER" } } },
        // A value holding ":" is left out, and so is a piece without one.
        { "MFG:NQ;DES:Corin: laser;SN", { { "MFG", "NQ" } } },
        // Later fields replace earlier ones; keys and values stand as written.
        { "MFG:NQ;MFG:Norvel-Quade; cmd : PCL", { { "MFG", "Norvel-Quade" }, { " cmd ", " PCL" } } },
        { "MFG:;:x", { { "MFG", "" }, { "", "x" } } },
        { "", {} },
        { ";;;", {} },
    };
    for (const auto &c : cases)
        EXPECT_EQ(deviceIDFields(QString::fromUtf8(c.deviceID)), c.fields) << c.deviceID;
}

TEST(NSStringDeviceIDExtensionTest, MakerTest)
{
    // The maker counts only in the MFG field, so "MDL:NQ" does not help "MFG:Other". " NQ" with
    // its leading space fails because values are not trimmed, and a missing CLS fails as well.
    const struct
    {
        const char *deviceID;
        bool valid;
    } cases[] = {
        { "MFG:NQ;MDL:Corin 2200dn;CLS:PRINTER;", true },
        { "mfg:nq;mdl:corin 2200dn;cls:printer", true },
        { "CLS:PRINTER;MDL:Corin;MFG:Norvel Quade", true },
        { "MFG:Norvel-Quade;CLS:PRINTER", true },
        { "MFG: NQ;CLS:PRINTER", false },
        { "MFG:NQ;CLS:SCANNER", false },
        { "MFG:Other;MDL:NQ;CLS:PRINTER", false },
        { "MFG:NQ", false },
        { "", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(isValidPrinterDeviceIDString(QString::fromUtf8(c.deviceID)), c.valid) << c.deviceID;
}
