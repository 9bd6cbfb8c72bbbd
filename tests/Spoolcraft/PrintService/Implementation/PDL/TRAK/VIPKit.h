#pragma once

#include "FakeSystemServices.h"
#include "Header.h"
#include "PrintContext.h"
#include "Printer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace traktest {

// A print context on fake services (no device ID) with a kit family selected by name and a mode
// chosen by its settings.
struct VIPKit
{
    // width: the input and output row width, 0 to follow the page.
    explicit VIPKit(
        const char *family, int paper = 3, int quality = 0, int media = 0, int color = 2, uint32_t width = 0)
        : context(std::make_unique<trak::PrintContext>(services, width, width, paper, quality, media, color, 0))
    {
        EXPECT_EQ(context->SelectDevice(family), trak::StatusOk) << family;
        if (context->HasPrinter()) {
            EXPECT_LE(context->SelectPrintMode(quality, media, color, 0), 0);
        }
    }

    trak::Printer &Printer() const { return *context->CurrentPrinter(); }
    std::string ModeName() const { return ModeName(context->CurrentMode()); }
    static std::string ModeName(const trak::PrintMode *mode)
    {
        if (!mode)
            return "none";
        std::string name = typeid(*mode).name();
        // Itanium mangling of trak::Name: N4trak<length><Name>E.
        const size_t at = name.find("trak");
        if (at == std::string::npos)
            return name;
        size_t i = at + 4;
        while (i < name.size() && name[i] >= '0' && name[i] <= '9')
            ++i;
        return name.substr(i, name.size() - i - 1);
    }

    // The job header's bytes.
    std::string JobHeader()
    {
        header = Printer().MakeHeader(*context);
        services.written.clear();
        EXPECT_EQ(header->SendJobHeader(), trak::StatusOk);
        return services.written;
    }

    FakeSystemServices services;
    std::unique_ptr<trak::PrintContext> context;
    std::unique_ptr<trak::Header> header;
};

} // namespace traktest
