#pragma once

#include "FakeSystemServices.h"
#include "Job.h"
#include "PrintContext.h"
#include "PrintMode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace traktest {

using Bytes = std::vector<uint8_t>;

// One RGB page: rows of width x 3 bytes.
struct RgbPage
{
    int width = 0;
    std::vector<Bytes> rows;
};

// A page of colour blocks with a black frame and a gray ramp: every row differs from the one
// before somewhere, and runs of equal bytes alternate with changes.
inline RgbPage PatternPage(int width, int height)
{
    static const uint8_t colours[][3] = { { 0, 0, 0 }, { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 0 },
        { 0, 255, 255 }, { 255, 0, 255 }, { 255, 255, 255 } };
    RgbPage page;
    page.width = width;
    for (int y = 0; y < height; ++y) {
        Bytes row(size_t(width) * 3, 255);
        for (int x = 0; x < width; ++x) {
            uint8_t *px = &row[size_t(x) * 3];
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1) {
                px[0] = px[1] = px[2] = 0;
            } else if (y < height / 2) {
                const uint8_t *c = colours[(x * 8 / width + y / 4) % 8];
                std::copy_n(c, 3, px);
            } else {
                px[0] = px[1] = px[2] = uint8_t((x * 255 / width + y) & 0xFF);
            }
        }
        page.rows.push_back(std::move(row));
    }
    return page;
}

// A print context on fake services with a kit family selected by name, a print mode chosen by
// its settings and rows of the given width (no scaling).
struct FamilyJob
{
    FamilyJob(const char *family, int paper, int quality, int media, int color, uint32_t width = 0,
        std::unique_ptr<FakeSystemServices> fake = nullptr)
        : services(fake ? std::move(fake) : std::make_unique<FakeSystemServices>())
        , context(std::make_unique<trak::PrintContext>(*services, width, width, paper, quality, media, color, 0))
    {
        selectStatus = context->SelectDevice(family);
        if (selectStatus > 0)
            return;
        modeStatus = context->SelectPrintMode(quality, media, color, 0);
        if (width == 0)
            width = context->PageWidthPixels();
        widthStatus = context->SetRowWidths(width, width);
    }

    bool Ready() const { return selectStatus <= 0 && modeStatus <= 0 && widthStatus == 0; }
    const trak::PrintMode &Mode() const { return *context->CurrentMode(); }

    // Prints the pages and ends the job; the statuses of every step are checked.
    void Print(const std::vector<RgbPage> &pages)
    {
        auto job = std::make_unique<trak::Job>(*context);
        ASSERT_EQ(job->ConstructionStatus(), trak::StatusOk);
        for (const RgbPage &page : pages) {
            for (const Bytes &row : page.rows)
                ASSERT_EQ(job->PushRasterRow(nullptr, row.data()), trak::StatusOk);
            ASSERT_EQ(job->ClosePage(), trak::StatusOk);
        }
    }

    const std::string &Output() const { return services->written; }

    std::unique_ptr<FakeSystemServices> services;
    std::unique_ptr<trak::PrintContext> context;
    int selectStatus = 0;
    int modeStatus = 0;
    int widthStatus = 0;
};

inline size_t Occurrences(const std::string &text, const std::string &needle)
{
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

} // namespace traktest
