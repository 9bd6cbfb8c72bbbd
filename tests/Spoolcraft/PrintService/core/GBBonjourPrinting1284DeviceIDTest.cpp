/*
 * Checks how a printer's IEEE 1284 device ID is put together from the usb_ entries of a Bonjour
 * TXT record. One test hands ready-made maps to the functions, the other starts from raw record
 * bytes, so that decoding and assembly run one after the other.
 */
#include "GBBonjourPrinting1284DeviceID.h"
#include "GBBonjourPrintingExtension.h"

#include <gtest/gtest.h>

using namespace GBBonjourPrinting1284DeviceID;

TEST(GBBonjourPrinting1284DeviceIDTest, AssemblesTheDeviceIDFromUsbKeys)
{
    const struct
    {
        QVariantMap info;
        QString deviceID;
    } cases[] = {
        { {}, QString() },
        { { { "ty", "NQ Corin 2200dn" }, { "usb_XYZ", "1" }, { "usb_", "2" } }, QString() },
        { { { "usb_SN", "A1B2" } }, "SN:A1B2" },
        { { { "usb_MFG", "" } }, "MFG:" },
        // Fixed order, whatever the record's order; other keys never enter.
        { { { "usb_Z", "z" }, { "usb_CLS", "PRINTER" }, { "usb_MDL", "Corin 2200dn" }, { "usb_MFG", "NQ" },
              { "rp", "raw" }, { "usb_CMD", "PCL,PJL" }, { "usb_DES", "d" }, { "usb_SN", "s" }, { "usb_S", "x" },
              { "usb_J", "j" } },
            "MFG:NQ;MDL:Corin 2200dn;CMD:PCL,PJL;CLS:PRINTER;DES:d;SN:s;S:x;J:j;Z:z" },
        // Values go in as they are.
        { { { "usb_MFG", " nq " }, { "usb_DES", "a:b;c" } }, "MFG: nq ;DES:a:b;c" },
    };
    // QString equality treats null and empty alike, so the first two rows only show that no text
    // comes out.
    for (const auto &c : cases)
        EXPECT_EQ(printer1284DeviceID(c.info), c.deviceID) << qPrintable(c.deviceID);

    const QVariantMap info { { "usb_MFG", "NQ" }, { "usb_MDL", "Corin 2200dn" } };
    EXPECT_EQ(printerManufacturer(info), "NQ");
    EXPECT_EQ(printerModel(info), "Corin 2200dn");
    EXPECT_TRUE(printerModel({}).isNull());
}

TEST(GBBonjourPrinting1284DeviceIDTest, UndecodableValuesAreLeftOut)
{
    QByteArray txt;
    for (const QByteArray &entry :
        { QByteArray("usb_MFG=NQ"), QByteArray("usb_MDL=Corin \xff\xfe"), QByteArray("usb_CLS=PRINTER") }) {
        // One length byte goes before its entry: "usb_MFG=NQ" is stored as 10 and then its ten
        // characters.
        txt.append(char(entry.size()));
        txt.append(entry);
    }
    // The bytes ff fe are never valid UTF-8, so the model is dropped while decoding and the ID
    // closes up without an empty MDL field.
    const QVariantMap info = GBBonjourPrintingExtension::bonjourDiscoveryInfo(txt);
    EXPECT_FALSE(info.contains("usb_MDL"));
    EXPECT_EQ(printer1284DeviceID(info), "MFG:NQ;CLS:PRINTER");
}
