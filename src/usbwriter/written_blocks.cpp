#include "usbwriter/written_blocks.h"

#include <cstring>

#include "usbwriter/partition.h"

namespace usbwriter {
namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;

std::uint64_t Rotate(std::uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

std::uint64_t Load(const std::uint8_t* at) {
  std::uint64_t value;
  std::memcpy(&value, at, 8);  // the digest is only compared on this machine: byte order is its own
  return value;
}

// Each step is a bijection of the lane for a fixed input, and of the input for a fixed lane.
std::uint64_t Step(std::uint64_t lane, std::uint64_t input) { return Rotate(lane + input * kPrime2, 31) * kPrime1; }

std::uint64_t Settle(std::uint64_t value) {
  value ^= value >> 33;
  value *= kPrime2;
  value ^= value >> 29;
  value *= kPrime3;
  value ^= value >> 32;
  return value;
}

std::string Grouped(std::uint64_t value) {
  std::string digits = std::to_string(value), grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace

Digest DigestOf(const std::uint8_t* data, std::size_t size) {
  std::uint64_t lane[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
  std::size_t at = 0;
  for (; at + 32 <= size; at += 32)
    for (int i = 0; i < 4; ++i) lane[i] = Step(lane[i], Load(data + at + 8 * i));
  if (at < size) {
    std::uint8_t tail[32] = {};
    std::memcpy(tail, data + at, size - at);
    for (int i = 0; i < 4; ++i) lane[i] = Step(lane[i], Load(tail + 8 * i));
  }
  // A change in one lane changes the sum; the second half mixes the lanes another way.
  const std::uint64_t sum = Rotate(lane[0], 1) + Rotate(lane[1], 7) + Rotate(lane[2], 12) + Rotate(lane[3], 18);
  const std::uint64_t mixed = lane[0] ^ Rotate(lane[1] * kPrime3, 17) ^ Rotate(lane[2] * kPrime1, 29) ^
                              Rotate(lane[3] * kPrime2, 41);
  return {Settle(sum ^ (size * kPrime3)), Settle(mixed + size)};
}

void WrittenBlocks::Add(std::uint64_t offset, const std::uint8_t* data, std::size_t bytes, Place place,
                        const FatNode* node) {
  if (bytes == 0) return;
  blocks_.push_back({offset, static_cast<std::uint32_t>(bytes), place, node, DigestOf(data, bytes)});
  bytes_ += bytes;
}

std::string WrittenBlocks::Describe(const WrittenBlock& block, const std::string& nodePath) const {
  const bool onVolume = block.place >= Place::BootSector;
  const std::uint64_t base = onVolume ? volumeOffset_ : 0;
  const std::uint64_t first = (block.offset - base) / kSectorBytes;
  const std::uint64_t last = first + block.bytes / kSectorBytes - 1;
  const std::string sectors = first == last ? "Sektor " + Grouped(first)
                                            : "Sektoren " + Grouped(first) + "–" + Grouped(last);
  const std::string where = onVolume ? sectors + (block.place >= Place::Fat1 ? " des Dateisystems" : "")
                                     : sectors + " des Sticks";
  switch (block.place) {
    case Place::MasterBootRecord: return "Master Boot Record (" + where + ")";
    case Place::ProtectiveMbr: return "Schutz-MBR der GPT (" + where + ")";
    case Place::GptHeader: return "GPT-Kopf (" + where + ")";
    case Place::GptEntries: return "GPT-Einträge (" + where + ")";
    case Place::GptBackupEntries: return "Sicherungskopie der GPT-Einträge (" + where + ")";
    case Place::GptBackupHeader: return "Sicherungskopie des GPT-Kopfes (" + where + ")";
    case Place::ClearedStart: return "Gelöschter Bereich vor der Partition (" + where + ")";
    case Place::ClearedEnd: return "Gelöschter Bereich am Ende des Sticks (" + where + ")";
    case Place::BootSector: return "Bootsektor (" + where + ")";
    case Place::FsInfo: return "FSInfo-Sektor (" + where + ")";
    case Place::SecondBootSector: return "Zweiter Bootsektor (" + where + ")";
    case Place::BackupBootSector: return "Sicherungs-Bootsektor (" + where + ")";
    case Place::BackupFsInfo: return "Sicherungs-FSInfo-Sektor (" + where + ")";
    case Place::BackupSecondBootSector: return "Sicherung des zweiten Bootsektors (" + where + ")";
    case Place::ReservedSectors: return "Reservierte Sektoren (" + where + ")";
    case Place::Fat1: return "FAT 1 (" + where + ")";
    case Place::Fat2: return "FAT 2 (" + where + ")";
    case Place::Folder: return (nodePath == "\\" ? "Stammordner" : "Ordner " + nodePath) + " (" + where + ")";
    case Place::File: return "Datei " + nodePath + " (" + where + ")";
  }
  return where;
}

}  // namespace usbwriter
