#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace traktest {

// One plane row the reference PCL reader decoded.
struct DecodedRow
{
    int page = 0; // from 1
    int row = 0; // position on the page
    int plane = 0;
    std::vector<uint8_t> bytes;
};

// Plane rows by page and row position, each row its plane rows in order; skipped rows are absent.
using DecodedPages = std::map<int, std::map<int, std::vector<std::vector<uint8_t>>>>;
// (page, row, plane) -> the plane's decoded bytes.
using DecodedPlanes = std::map<std::tuple<int, int, int>, std::vector<uint8_t>>;

// What the reference reader made of a stream: the rows it dumped, in stream order, and its
// message when it refused the stream (the rows read up to there are kept).
struct ReferenceDecoding
{
    bool ok = false;
    QString error;
    std::vector<DecodedRow> rows;

    DecodedPages ByPage() const;
    DecodedPlanes ByPlane() const;
};

// Reads a stream file with the reference reader; a refused stream fails the test.
ReferenceDecoding ReferenceDecodeFile(const QString &path);
// The same for a stream held in memory.
ReferenceDecoding ReferenceDecodeStream(const std::string &stream);

} // namespace traktest
