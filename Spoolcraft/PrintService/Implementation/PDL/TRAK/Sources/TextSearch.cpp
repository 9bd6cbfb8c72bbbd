/*
 * Searches and parses short texts through views without changing them. The case-blind tests all go
 * through FindNoCase, and the functions returning views point into the caller's text, which must
 * outlive them.
 */
#include "TextSearch.h"

#include <algorithm>
#include <charconv>

namespace trak {

namespace {

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

} // namespace

size_t FindNoCase(std::string_view text, std::string_view needle, size_t from)
{
    // Subtracting after the first test avoids the overflow that from + needle.size() could have.
    if (from > text.size() || needle.size() > text.size() - from)
        return std::string_view::npos;
    const auto begin = text.begin() + std::string_view::difference_type(from);
    const auto it = std::search(
        begin, text.end(), needle.begin(), needle.end(), [](char a, char b) { return Lower(a) == Lower(b); });
    // An empty needle is found at from, even at the very end of the text.
    return it == text.end() && !needle.empty() ? std::string_view::npos : size_t(it - text.begin());
}

bool ContainsNoCase(std::string_view text, std::string_view needle)
{
    return FindNoCase(text, needle) != std::string_view::npos;
}

bool Contains(std::string_view text, std::string_view needle)
{
    return text.find(needle) != std::string_view::npos;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // Cutting the text to the prefix length leaves position 0 as the only possible match.
    return text.size() >= prefix.size() && FindNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

char CharAt(std::string_view text, size_t position)
{
    return position < text.size() ? text[position] : '\0';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string_view UpToNul(std::string_view text)
{
    return text.substr(0, std::min(text.find('\0'), text.size()));
}

// Takes the first case-sensitive occurrence of key, wherever it stands, so key should include its
// separator: "MDL:" in "MDL:AB;CMD:X" gives "AB". An empty value still sets found.
std::string_view FieldValue(std::string_view text, std::string_view key, bool &found)
{
    const size_t at = text.find(key);
    found = at != std::string_view::npos;
    if (!found)
        return {};
    std::string_view value = text.substr(at + key.size());
    return value.substr(0, std::min(value.find(';'), value.size()));
}

std::string DecimalText(long long value)
{
    // The longest value, the most negative one, takes 20 characters, so to_chars cannot run out of
    // room.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

int UpperHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<uint64_t> NumberFrom(std::string_view text, size_t from)
{
    size_t at = from;
    while (at < text.size() && (text[at] < '0' || text[at] > '9'))
        ++at;
    if (at >= text.size())
        return std::nullopt;
    uint64_t value = 0;
    // The limit leaves room for any next digit, and once value reaches the maximum it stays there
    // while the remaining digits are skipped.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = value > (UINT64_MAX - 9) / 10 ? UINT64_MAX : value * 10 + uint64_t(text[at] - '0');
    return value;
}

} // namespace trak
