/*
 * Runs a separate reference decoder on a PCL stream and turns its text dump into plane rows that
 * tests can compare. A stream held in memory goes to a scratch file first and then takes the same
 * path as a file.
 */
#include "PclRefDecode.h"

#include "../../PCLm/genPCLm/src/PdfReaders.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

namespace traktest {

ReferenceDecoding ReferenceDecodeFile(const QString &path)
{
    const pclmtest::Scratch scratch;
    const QString dumpPath = scratch.Path("rows.txt");
    // The decoder leaves its rows in dumpPath, so the dump can be read only after this call.
    const auto run = testsupport::runProcess(PCL_REF_DECODE, { "--dump", dumpPath, path });
    ReferenceDecoding decoding;
    decoding.ok = run.ok;
    decoding.error = QString::fromUtf8(run.err);
    EXPECT_TRUE(run.ok) << run.err.toStdString();
    QFile dump(dumpPath);
    if (!dump.open(QIODevice::ReadOnly))
        return decoding;
    // A line: page, row, plane and the plane's bytes in hex (empty for an empty plane row).
    for (const QByteArray &line : dump.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // Drops the empty piece after the last newline. A line "1 0 2 ff00" gives page 1, row 0,
        // plane 2 and two bytes.
        if (fields.size() < 3)
            continue;
        const QByteArray bytes = QByteArray::fromHex(fields.value(3));
        decoding.rows.push_back(
            { fields[0].toInt(), fields[1].toInt(), fields[2].toInt(), { bytes.begin(), bytes.end() } });
    }
    return decoding;
}

ReferenceDecoding ReferenceDecodeStream(const std::string &stream)
{
    const pclmtest::Scratch scratch;
    return ReferenceDecodeFile(scratch.Write("in.pcl", QByteArray(stream.data(), qsizetype(stream.size()))));
}

DecodedPages ReferenceDecoding::ByPage() const
{
    DecodedPages pages;
    for (const DecodedRow &row : rows)
        pages[row.page][row.row].push_back(row.bytes);
    return pages;
}

DecodedPlanes ReferenceDecoding::ByPlane() const
{
    DecodedPlanes planes;
    // A repeated page, row and plane keeps its last bytes here, while ByPage appends both.
    for (const DecodedRow &row : rows)
        planes[{ row.page, row.row, row.plane }] = row.bytes;
    return planes;
}

} // namespace traktest
