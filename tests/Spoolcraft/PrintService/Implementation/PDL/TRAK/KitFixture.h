#pragma once

#include "FakeSystemServices.h"
#include "PrintContext.h"
#include "TestFamily.h"

#include <memory>
#include <string>

namespace traktest {

// A printer setup with one mode.
inline TestPrinterSetup OneMode(const trak::PrintMode &mode, int blackPlane = 0)
{
    TestPrinterSetup setup;
    setup.Add(mode);
    setup.blackPlane = blackPlane;
    return setup;
}

// A print context on fake services with one test family selected by its model name.
struct KitFixture
{
    explicit KitFixture(TestPrinterSetup setup, uint32_t inputWidth = 0, uint32_t outputWidth = 0, int paper = 3)
        : proxy(family.c_str(), { model.c_str() }, 39, std::move(setup))
        , context(std::make_unique<trak::PrintContext>(services, inputWidth, outputWidth, paper, 0, 0, 2, 0))
    { }

    int Select() { return context->SelectDevice(model); }
    TestPrinter &Printer() const { return static_cast<TestPrinter &>(*context->CurrentPrinter()); }

    std::string family = "TestKitFamily";
    std::string model = "Orvio Kit 1";
    FakeSystemServices services;
    TestProxy proxy;
    std::unique_ptr<trak::PrintContext> context;
};

} // namespace traktest
