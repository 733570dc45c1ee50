#pragma once
// The volume label as FAT32 keeps it: 1 to 11 characters of A-Z, 0-9, blank and
// ! # $ % & ' ( ) - @ ^ _ ` { } ~, not beginning with a blank; lower-case letters are raised
// and trailing blanks dropped. One rule for the stick writer's command line and for the page
// that builds it; header-only, for characters of either width.
#include <optional>
#include <string>
#include <string_view>

namespace usbwriter {

template <typename Char>
std::optional<std::basic_string<Char>> FatVolumeLabel(std::basic_string_view<Char> text) {
  if (text.empty() || text.size() > 11 || text.front() == Char(' ')) return std::nullopt;
  constexpr std::string_view kSigns = " !#$%&'()-@^_`{}~";
  std::basic_string<Char> label;
  for (Char c : text) {
    if (c >= Char('a') && c <= Char('z')) c = static_cast<Char>(c - Char('a') + Char('A'));
    const bool allowed = (c >= Char('A') && c <= Char('Z')) || (c >= Char('0') && c <= Char('9')) ||
                         (c >= 0 && c < 0x80 && kSigns.find(static_cast<char>(c)) != std::string_view::npos);
    if (!allowed) return std::nullopt;
    label += c;
  }
  while (label.back() == Char(' ')) label.pop_back();
  return label;
}

}  // namespace usbwriter
