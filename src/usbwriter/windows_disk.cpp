#include "usbwriter/windows_disk.h"

#include <winioctl.h>

#include <algorithm>
#include <cwctype>
#include <utility>

#include "usbwriter/windows_io.h"
#include "platform/unique_handle.h"
#include "writer_common/windows_files.h"

namespace usbwriter {
namespace {

using writer::SystemReason;
using writer::Utf8;

using Handle = platform::UniqueHandle;

std::wstring DrivePath(unsigned number) { return L"\\\\.\\PhysicalDrive" + std::to_wstring(number); }

std::vector<unsigned> DisksOfVolume(const std::wstring& volume) {  // "\\?\Volume{...}" without backslash
  std::vector<unsigned> disks;
  Handle handle(CreateFileW(volume.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!handle.Valid()) return disks;
  std::vector<std::uint8_t> buffer(sizeof(VOLUME_DISK_EXTENTS) + 32 * sizeof(DISK_EXTENT));
  DWORD got = 0;
  if (!DeviceIoControl(handle.Get(), IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, nullptr, 0, buffer.data(),
                       static_cast<DWORD>(buffer.size()), &got, nullptr))
    return disks;
  const auto* extents = reinterpret_cast<const VOLUME_DISK_EXTENTS*>(buffer.data());
  for (DWORD i = 0; i < extents->NumberOfDiskExtents && i < 32; ++i) disks.push_back(extents->Extents[i].DiskNumber);
  return disks;
}

std::vector<std::wstring> AllVolumes() {
  std::vector<std::wstring> volumes;
  wchar_t name[MAX_PATH];
  HANDLE find = FindFirstVolumeW(name, MAX_PATH);
  if (find == INVALID_HANDLE_VALUE) return volumes;
  do {
    std::wstring volume = name;
    if (!volume.empty() && volume.back() == L'\\') volume.pop_back();
    volumes.push_back(volume);
  } while (FindNextVolumeW(find, name, MAX_PATH));
  FindVolumeClose(find);
  return volumes;
}

std::string LettersOf(const std::wstring& volume) {
  std::wstring withSlash = volume + L"\\";
  wchar_t names[1024];
  DWORD length = 0;
  std::string letters;
  if (!GetVolumePathNamesForVolumeNameW(withSlash.c_str(), names, 1024, &length)) return letters;
  for (const wchar_t* at = names; *at; at += wcslen(at) + 1) {
    std::wstring path = at;
    if (path.size() == 3 && path[1] == L':') {
      if (!letters.empty()) letters += ' ';
      letters += Utf8(path.substr(0, 2));
    }
  }
  return letters;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

class DiskTarget : public Target {
 public:
  DiskTarget(Handle disk, DiskFacts facts) : disk_(std::move(disk)), facts_(std::move(facts)) {}
  std::string Description() const override {
    return Utf8(DrivePath(facts_.number)) + " (" + facts_.vendorProduct + ", " + std::to_string(facts_.bytes) + " Bytes)";
  }
  std::uint64_t Bytes() const override { return facts_.bytes; }

  void Prepare() override {
    // Every volume of the disk locked and dismounted, and held so until the end: nothing
    // writes to the stick beside us, and no old file system stays mounted.
    for (const std::wstring& volume : facts_.volumes) {
      Handle handle(CreateFileW(volume.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
      if (!handle.Valid())
        throw WriterError(Name(volume), SystemReason("Das Laufwerk kann nicht geöffnet werden", GetLastError()));
      DWORD got = 0;
      bool locked = false;
      for (int attempt = 0; attempt < 20 && !locked; ++attempt) {
        locked = DeviceIoControl(handle.Get(), FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0, &got, nullptr);
        if (!locked) Sleep(250);
      }
      if (!locked)
        throw WriterError(Name(volume), SystemReason("Das Laufwerk ist in Benutzung und kann nicht gesperrt werden",
                                                     GetLastError()));
      if (!DeviceIoControl(handle.Get(), FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0, &got, nullptr))
        throw WriterError(Name(volume), SystemReason("Das Laufwerk kann nicht getrennt werden", GetLastError()));
      locks_.push_back(std::move(handle));
    }
  }
  void Write(std::uint64_t offset, const std::uint8_t* data, std::size_t size) override {
    if (!WriteAllAt(disk_.Get(), offset, data, size, ERROR_WRITE_FAULT)) {
      const DWORD error = GetLastError();
      throw WriterError(Utf8(DrivePath(facts_.number)), SystemReason("Der Stick kann nicht beschrieben werden", error));
    }
  }
  void Zero(std::uint64_t offset, std::uint64_t size) override {
    const std::size_t block = 1u << 20;
    auto* zeros = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, block, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!zeros) throw WriterError("", "Kein Speicher.");
    try {
      while (size > 0) {
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(size, block));
        Write(offset, zeros, take);
        offset += take;
        size -= take;
      }
    } catch (...) {
      VirtualFree(zeros, 0, MEM_RELEASE);
      throw;
    }
    VirtualFree(zeros, 0, MEM_RELEASE);
  }
  void Read(std::uint64_t offset, std::uint8_t* data, std::size_t size) override {
    // The disk is open without buffering: this reads the stick, not the cache.
    if (!ReadAllAt(disk_.Get(), offset, data, size)) {
      const DWORD error = GetLastError();
      throw WriterError(Utf8(DrivePath(facts_.number)), SystemReason("Der Stick kann nicht gelesen werden", error));
    }
  }
  void Flush() override {
    if (!FlushFileBuffers(disk_.Get()))
      throw WriterError(Utf8(DrivePath(facts_.number)), SystemReason("Der Stick kann nicht geschrieben werden", GetLastError()));
  }
  void Finish() override {
    Flush();
    DWORD got = 0;
    // Windows reads the new partition table now, not at the next plug-in.
    DeviceIoControl(disk_.Get(), IOCTL_DISK_UPDATE_PROPERTIES, nullptr, 0, nullptr, 0, &got, nullptr);
    locks_.clear();
  }
  void Abandon() override { locks_.clear(); }

 private:
  std::string Name(const std::wstring& volume) const {
    const std::string letters = LettersOf(volume);
    return letters.empty() ? Utf8(volume) : letters;
  }
  Handle disk_;
  DiskFacts facts_;
  std::vector<Handle> locks_;
};

}  // namespace

std::optional<unsigned> PhysicalDriveNumber(const std::wstring& target) {
  const std::wstring prefix = L"\\\\.\\physicaldrive";
  if (target.size() <= prefix.size() || target.size() > prefix.size() + 3) return std::nullopt;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::towlower(target[i]) != prefix[i]) return std::nullopt;
  unsigned number = 0;
  for (std::size_t i = prefix.size(); i < target.size(); ++i) {
    if (target[i] < L'0' || target[i] > L'9') return std::nullopt;
    number = number * 10 + (target[i] - L'0');
  }
  return number;
}

std::optional<DiskFacts> QueryDisk(unsigned number, std::string& reason) {
  Handle disk(CreateFileW(DrivePath(number).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                          nullptr));
  if (!disk.Valid()) {
    reason = SystemReason("Der Datenträger kann nicht geöffnet werden", GetLastError());
    return std::nullopt;
  }
  DiskFacts facts;
  facts.number = number;
  DISK_GEOMETRY_EX geometry{};
  DWORD got = 0;
  if (!DeviceIoControl(disk.Get(), IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, nullptr, 0, &geometry, sizeof geometry, &got,
                       nullptr)) {
    reason = SystemReason("Die Größe des Datenträgers ist nicht zu erfahren", GetLastError());
    return std::nullopt;
  }
  facts.bytes = static_cast<std::uint64_t>(geometry.DiskSize.QuadPart);
  facts.sectorBytes = geometry.Geometry.BytesPerSector;
  STORAGE_PROPERTY_QUERY query{};
  query.PropertyId = StorageDeviceProperty;
  query.QueryType = PropertyStandardQuery;
  std::vector<std::uint8_t> buffer(4096);
  if (DeviceIoControl(disk.Get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, buffer.data(),
                      static_cast<DWORD>(buffer.size()), &got, nullptr) &&
      got >= sizeof(STORAGE_DEVICE_DESCRIPTOR)) {
    const auto* descriptor = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(buffer.data());
    facts.usb = descriptor->BusType == BusTypeUsb;
    auto text = [&](DWORD offset) {
      return offset && offset < got ? Trimmed(reinterpret_cast<const char*>(buffer.data() + offset)) : std::string();
    };
    facts.vendorProduct = Trimmed(text(descriptor->VendorIdOffset) + " " + text(descriptor->ProductIdOffset));
  }
  for (const std::wstring& volume : AllVolumes()) {
    const std::vector<unsigned> disks = DisksOfVolume(volume);
    if (std::find(disks.begin(), disks.end(), number) == disks.end()) continue;
    facts.volumes.push_back(volume);
    const std::string letters = LettersOf(volume);
    if (!letters.empty()) facts.letters += (facts.letters.empty() ? "" : " ") + letters;
  }
  return facts;
}

std::vector<unsigned> DisksOfPath(const std::wstring& path) {
  wchar_t mount[MAX_PATH], volume[MAX_PATH];
  if (!GetVolumePathNameW(path.c_str(), mount, MAX_PATH)) return {};
  if (!GetVolumeNameForVolumeMountPointW(mount, volume, MAX_PATH)) return {};
  std::wstring name = volume;
  if (!name.empty() && name.back() == L'\\') name.pop_back();
  return DisksOfVolume(name);
}

std::unique_ptr<Target> OpenDiskTarget(unsigned number, const std::wstring& sourceFolder) {
  const std::string shown = Utf8(DrivePath(number));
  std::string reason;
  const auto facts = QueryDisk(number, reason);
  if (!facts) throw WriterError(shown, reason);
  if (!facts->usb)
    throw WriterError(shown, "Der Datenträger hängt nicht am USB-Bus; der Stick-Schreiber beschreibt nur USB-Datenträger.");
  auto holds = [number](const std::wstring& path) {
    const std::vector<unsigned> disks = DisksOfPath(path);
    return std::find(disks.begin(), disks.end(), number) != disks.end();
  };
  wchar_t windows[MAX_PATH] = {}, program[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  if (holds(windows)) throw WriterError(shown, "Auf dem Datenträger läuft Windows.");
  if (holds(program)) throw WriterError(shown, "Auf dem Datenträger liegt dieses Programm.");
  if (holds(writer::Extended(sourceFolder)) || holds(sourceFolder))
    throw WriterError(shown, "Auf dem Datenträger liegt der Quellordner.");
  if (facts->sectorBytes != kSectorBytes)
    throw WriterError(shown, "Der Datenträger hat Sektoren von " + std::to_string(facts->sectorBytes) +
                                 " Bytes; der Stick-Schreiber kennt nur 512 Bytes.");
  Handle disk(CreateFileW(DrivePath(number).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_NO_BUFFERING | FILE_FLAG_WRITE_THROUGH, nullptr));
  if (!disk.Valid())
    throw WriterError(shown, SystemReason("Der Datenträger kann nicht zum Schreiben geöffnet werden", GetLastError()));
  DWORD got = 0;
  if (!DeviceIoControl(disk.Get(), IOCTL_DISK_IS_WRITABLE, nullptr, 0, nullptr, 0, &got, nullptr) &&
      GetLastError() == ERROR_WRITE_PROTECT)
    throw WriterError(shown, "Der Stick ist schreibgeschützt.");
  return std::make_unique<DiskTarget>(std::move(disk), *facts);
}

std::vector<std::string> UsbDiskLines() {
  std::vector<std::string> lines;
  for (unsigned number = 0; number < 64; ++number) {
    std::string reason;
    const auto facts = QueryDisk(number, reason);
    if (!facts || !facts->usb) continue;
    lines.push_back(std::to_string(number) + "\t" + std::to_string(facts->bytes) + "\t" + facts->vendorProduct + "\t" +
                    facts->letters);
  }
  return lines;
}

}  // namespace usbwriter
