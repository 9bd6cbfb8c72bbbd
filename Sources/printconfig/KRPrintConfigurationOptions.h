#pragma once

#include <QtCore/QtGlobal>

// The bit set the content preview hands to the print-settings screens.
namespace KRPrintConfigurationOptions {
constexpr quint64 ColorForDocuments = 1;
constexpr quint64 FollowCurrentPrinter = 2;
constexpr quint64 PageRange = 4;
constexpr quint64 PrinterSection = 8;
constexpr quint64 ImagesPerSheet = 32;
// What a screen made for a printer alone starts with.
constexpr quint64 PrinterOnly = 15;
} // namespace KRPrintConfigurationOptions
