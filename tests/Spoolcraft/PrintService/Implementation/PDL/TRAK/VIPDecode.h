/*
 * Decodes a print stream with an external program and turns its text dump into a map of rows for
 * tests to compare. ReferenceDecode saves the bytes to a temporary file and passes its path to
 * ReferenceDecodeFile, which runs the program and parses the dump.
 */
#pragma once

#include "TestSupport.h"
#include "platform/StandardPaths.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace traktest {

using Row = std::vector<uint8_t>;
// (page, row, plane) -> the plane's decoded bytes.
using Decoded = std::map<std::tuple<int, int, int>, Row>;

// Reads a stream file back with the reference reader.
inline Decoded ReferenceDecodeFile(const QString &path)
{
    // The directory and the dump vanish on return, so everything is copied into the map first.
    QTemporaryDir dir(platform::StandardPaths::temporaryDirectory() + "/vip-XXXXXX");
    const auto run = testsupport::runProcess(PCL_REF_DECODE, { "--dump", dir.filePath("rows.txt"), path });
    EXPECT_TRUE(run.ok) << run.err.toStdString();
    Decoded rows;
    QFile dump(dir.filePath("rows.txt"));
    if (!dump.open(QIODevice::ReadOnly))
        return rows;
    for (const QByteArray &line : dump.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // Skips the empty piece after the last newline.
        if (fields.size() < 3)
            continue;
        // A missing fourth field gives an empty row, which is still entered in the map.
        const QByteArray hex = QByteArray::fromHex(fields.value(3));
        rows[{ fields[0].toInt(), fields[1].toInt(), fields[2].toInt() }] = Row(hex.begin(), hex.end());
    }
    return rows;
}

inline Decoded ReferenceDecode(const std::string &stream)
{
    QTemporaryDir dir(platform::StandardPaths::temporaryDirectory() + "/vip-XXXXXX");
    QFile file(dir.filePath("in.pcl"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(stream.data(), qint64(stream.size()));
    // Closing writes out buffered bytes before the other process opens the file.
    file.close();
    return ReferenceDecodeFile(file.fileName());
}

} // namespace traktest
