#pragma once
// Names on FAT32: every name as a long name (UTF-16, with the short entry's checksum), and
// beside it a short 8.3 name unique in its folder; an all-lower-case 8.3 name ("efi") keeps
// its case through the flags in byte 12. Pure.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace usbwriter {

using ShortName = std::array<char, 11>;  // blank padded, as stored

// Why FAT32 (and Windows, which must open the stick's files) cannot keep a name; empty when
// it can: a name Windows can open (writer::WindowsNameProblem) of at most 255 UTF-16 units.
std::string LongNameProblem(std::string_view name);

// The name as FAT32's long-name entries hold it.
std::u16string LongNameUnits(std::string_view name);
// Long-name entries the name takes (13 units each).
inline std::size_t LongNameSlots(std::size_t units) { return (units + 12) / 13; }

// The checksum of a short name that each of its long-name entries carries.
std::uint8_t ShortNameChecksum(const ShortName& name);

// Long-name entry `slot` (1 = the first 13 units) of `units`, 32 bytes at `at`.
void PutLongEntry(std::uint8_t* at, std::u16string_view units, std::size_t slot, bool last, std::uint8_t checksum);

// A name folded as Windows compares names on FAT32 and NTFS: each character by its simple
// upper case (writer::UpperCase), so "ǆ", "ǅ" and "Ǆ" are one name and "ß" and "SS" two.
std::u32string FoldedName(std::string_view name);

// Gives the entries of one folder their short names. First every name that already is a
// valid 8.3 name (in any case, each of its two parts in one case) claims itself, and so does
// the 8.3 form of a name whose upper case is one ("ſetup" is found as "SETUP"); then every
// other name gets a basis name with a numeric tail ("PROGRA~1.TXT") that no entry of the
// folder has and that no long name of the folder is, without regard to case. Short names
// themselves hold only ASCII: other characters become "_".
class ShortNamer {
 public:
  struct Result {
    ShortName name{};
    std::uint8_t caseFlags = 0;
  };
  // The form a name takes by itself, if it is a valid 8.3 name.
  static std::optional<Result> AsItIs(std::string_view name);
  // Step 1, for every name of the folder: claims the names valid as they are.
  void Claim(std::string_view name);
  // Step 2, for every name of the folder in order: its short name.
  Result Assign(std::string_view name);

 private:
  struct Hash {
    std::size_t operator()(const ShortName& n) const { return std::hash<std::string_view>()({n.data(), n.size()}); }
  };
  std::unordered_set<ShortName, Hash> taken_;
  std::unordered_map<ShortName, unsigned, Hash> nextTail_;  // by basis (tail-free name)
};

}  // namespace usbwriter
