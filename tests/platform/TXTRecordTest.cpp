/*
 * Checks the decoding of DNS TXT record data into a dictionary, with record() building the input
 * from plain strings, and the difference between a damaged record and one that merely has no
 * entries.
 */
#include "platform/TXTRecord.h"

#include <gtest/gtest.h>

using platform::TXTRecord::dictionaryFromTXTRecordData;

namespace {

QByteArray record(std::initializer_list<QByteArray> strings)
{
    QByteArray data;
    for (const QByteArray &string : strings) {
        // The length goes in one byte, so a string may have at most 255 bytes; "txtvers=1" gets
        // the prefix 9.
        data.append(char(string.size()));
        data.append(string);
    }
    return data;
}

} // namespace

TEST(TXTRecordTest, DecodesEntriesAsAnnounced)
{
    const auto dictionary = dictionaryFromTXTRecordData(
        record({ "txtvers=1", "rp=ipp/print", "Color=T", "empty=", "flag", "rp=second", "=nokey", QByteArray("bin=\xff\x00z", 7) }));
    ASSERT_TRUE(dictionary);
    EXPECT_EQ(dictionary->value("txtvers"), QByteArray("1"));
    EXPECT_EQ(dictionary->value("rp"), QByteArray("ipp/print")); // the first of repeated keys
    EXPECT_EQ(dictionary->value("Color"), QByteArray("T")); // case kept
    EXPECT_FALSE(dictionary->contains("color"));
    EXPECT_EQ(dictionary->value("empty"), QByteArray(""));
    ASSERT_TRUE(dictionary->contains("flag"));
    EXPECT_FALSE(dictionary->value("flag").isValid());
    EXPECT_FALSE(dictionary->contains(""));
    EXPECT_EQ(dictionary->value("bin"), QByteArray("\xff\x00z", 3));
    // Eight strings went in; the repeated rp and the entry without a key add nothing.
    EXPECT_EQ(dictionary->size(), 6);
}

TEST(TXTRecordTest, MalformedDataGivesNothing)
{
    // The prefix announces nine bytes but only six follow.
    EXPECT_FALSE(dictionaryFromTXTRecordData(QByteArray("\x09rp=abc", 7)));
    const auto empty = dictionaryFromTXTRecordData(QByteArray("\x00", 1));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}
