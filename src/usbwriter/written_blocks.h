#pragma once
// What the writer put on the stick, kept as a digest per written block instead of the bytes,
// so the read-back can compare every byte written with what was meant to be there. Each block
// knows its place (the MBR, a boot sector, a FAT, a folder, a file), so a difference is named
// where the user can look it up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace usbwriter {

struct FatNode;

// 128 bits of four lanes of multiply-rotate mixing over 32-byte stripes. It finds changed
// bytes (a change confined to one lane always changes the digest), not an attacker's forgery:
// whoever can change the stick between the write and the read-back can change anything.
struct Digest {
  std::uint64_t low = 0, high = 0;
  bool operator==(const Digest&) const = default;
};
Digest DigestOf(const std::uint8_t* data, std::size_t size);

enum class Place : std::uint8_t {
  // The disk outside the partition: sectors counted from the stick's start.
  MasterBootRecord,
  ProtectiveMbr,
  GptHeader,
  GptEntries,
  GptBackupEntries,
  GptBackupHeader,
  ClearedStart,  // the cleared first MiB the table does not cover
  ClearedEnd,    // the cleared last MiB the volume and the backup table do not cover
  // The volume: sectors counted from the partition's start.
  BootSector,
  FsInfo,
  SecondBootSector,
  BackupBootSector,
  BackupFsInfo,
  BackupSecondBootSector,
  ReservedSectors,
  Fat1,
  Fat2,
  Folder,
  File,
};

struct WrittenBlock {
  std::uint64_t offset = 0;  // bytes from the stick's start, a whole sector
  std::uint32_t bytes = 0;   // whole sectors
  Place place = Place::File;
  const FatNode* node = nullptr;  // folders and files
  Digest digest;
};

class WrittenBlocks {
 public:
  // `volumeOffset`: where the partition starts, for the sector numbers the places name.
  void SetVolumeOffset(std::uint64_t offset) { volumeOffset_ = offset; }
  void Add(std::uint64_t offset, const std::uint8_t* data, std::size_t bytes, Place place, const FatNode* node);
  const std::vector<WrittenBlock>& Blocks() const { return blocks_; }
  std::uint64_t Bytes() const { return bytes_; }
  // "Sicherungs-Bootsektor (Sektor 6)", "FAT 2 (Sektoren 16.416–20.511)", "Datei sources\boot.wim
  // (Sektoren …)": the block's place as the message of a failed read-back names it.
  std::string Describe(const WrittenBlock& block, const std::string& nodePath) const;

 private:
  std::vector<WrittenBlock> blocks_;
  std::uint64_t bytes_ = 0;
  std::uint64_t volumeOffset_ = 0;
};

}  // namespace usbwriter
