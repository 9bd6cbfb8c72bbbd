#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trak {

// Small text helpers for device IDs and model names. Every read is bounded by the view.

// Position of needle in text from `from` on, ignoring ASCII case; npos when absent.
size_t FindNoCase(std::string_view text, std::string_view needle, size_t from = 0);
bool ContainsNoCase(std::string_view text, std::string_view needle);
bool Contains(std::string_view text, std::string_view needle);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
// The character at position, or 0 past the end.
char CharAt(std::string_view text, size_t position);
// The value of a hex digit (either case), or -1.
int HexValue(char c);
// The value of a digit or upper-case hex digit, or -1.
int UpperHexValue(char c);
// The text up to the first NUL byte.
std::string_view UpToNul(std::string_view text);
// The value after key up to ';' or the end; npos-free: empty with found=false when absent.
std::string_view FieldValue(std::string_view text, std::string_view key, bool &found);
// The first decimal number at or after from (saturating at the largest value); nothing when no
// digit follows before the end.
std::optional<uint64_t> NumberFrom(std::string_view text, size_t from);
// A decimal number formatted independently of the locale.
std::string DecimalText(long long value);

} // namespace trak
