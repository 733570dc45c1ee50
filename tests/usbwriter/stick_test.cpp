// The whole stick, written to a disk in memory from a source in memory: its structures, the
// order of the writes, the read-back, and every refusal before the first write.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "usbwriter/run.h"
#include "writer_common/posix_tree.h"
#include "wim/test_wim.h"

namespace usbwriter {
namespace {

// A file or folder of the source in memory. Size and content are separate so that a file of
// several GiB costs only its first bytes: MemorySource reports the size and reads zeros past the
// content. The value ~0 means that the content's length is the size.
struct FakeFile {
  std::string content;
  bool directory = false;
  std::uint64_t size = ~0ull;  // a size other than the content's (a huge file of zeros)
};

// A source tree held in a map from path to file, with '/' between the parts and none in front. It
// hands out empty identities and ignores those it is given, so it cannot notice a replaced file;
// the tests in namespace swapped use a real folder for that.
class MemorySource : public SourceTree {
 public:
  explicit MemorySource(std::map<std::string, FakeFile> files) : files_(std::move(files)) {}
  // Goes through the whole map for one folder and reports its direct children in the map's byte
  // order, so "Größe.txt" comes before "bootmgr"; a sorted result must come from the caller. A
  // folder is reported only if it has an entry of its own, not because some path runs through it.
  void List(const std::string& folder, const writer::EntryIdentity&,
            const std::function<void(writer::SourceEntry&&)>& take) override {
    const std::string prefix = folder.empty() ? "" : folder + "/";
    for (const auto& [path, file] : files_) {
      if (path.rfind(prefix, 0) != 0 || path.size() == prefix.size()) continue;
      const std::string rest = path.substr(prefix.size());
      // Another slash means a deeper level: for "efi" the rest "boot" is taken, while
      // "boot/bootx64.efi" is left to the listing of "efi/boot".
      if (rest.find('/') != std::string::npos) continue;
      take({rest, file.directory, file.size != ~0ull ? file.size : file.content.size(), 1700000000, {}});
    }
  }
  // The reader keeps a reference into the map, so the MemorySource must outlive it and the entry
  // must stay. An unknown path throws std::out_of_range from at().
  std::unique_ptr<SourceFile> Open(const std::string& path, const writer::EntryIdentity& = {}) override {
    struct Reader : SourceFile {
      Reader(const FakeFile& file) : file(file) {}
      std::uint64_t Size() const { return file.size != ~0ull ? file.size : file.content.size(); }
      std::size_t Read(std::uint8_t* buffer, std::size_t size) override {
        // Cut to what is left, so a read at the end returns 0, and the ReadAt below stays within
        // the size and cannot fail.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, Size() - at));
        ReadAt(at, buffer, n);
        at += n;
        return n;
      }
      bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override {
        // All or nothing: a range that runs past the end leaves the buffer untouched, where Read
        // would deliver the shorter rest.
        if (offset + size > Size()) return false;
        auto* out = static_cast<std::uint8_t*>(buffer);
        for (std::size_t i = 0; i < size; ++i)
          out[i] = offset + i < file.content.size() ? static_cast<std::uint8_t>(file.content[offset + i]) : 0;
        return true;
      }
      const FakeFile& file;
      std::uint64_t at = 0;
    };
    return std::make_unique<Reader>(files_.at(path));
  }
  // Only the front part has backslashes; the path behind it keeps its '/'. That is why the
  // expected messages contain mixed paths such as Q:\Quelle\sources/big.vhd.
  std::string HostPath(const std::string& path) const override { return "Q:\\Quelle\\" + path; }
  std::int64_t RootModified() override { return 1700000000; }
  std::map<std::string, FakeFile>& Files() { return files_; }

 private:
  std::map<std::string, FakeFile> files_;
};

// The stick as one block of memory. It keeps the bytes, the order of the writes and how the run
// ended, so a test can look at all three once the run is over.
class MemoryDisk : public Target {
 public:
  // The default fill is not zero, so a sector the writer should have cleared but left alone shows
  // up as 0xA5.
  explicit MemoryDisk(std::size_t bytes, std::uint8_t fill = 0xA5) : bytes_(bytes, fill) {}
  std::string Description() const override { return "Speicher"; }
  std::uint64_t Bytes() const override { return bytes_.size(); }
  void Prepare() override { prepared = true; }
  // Holds the writer to the rules of a raw device: whole sectors and an aligned buffer. A write
  // past the end leaves through ASSERT_LE before the memcpy, so it fails the test without running
  // over the vector.
  void Write(std::uint64_t offset, const std::uint8_t* data, std::size_t size) override {
    EXPECT_EQ(offset % 512, 0u);
    EXPECT_EQ(size % 512, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % 4096, 0u) << "unbuffered writes want aligned buffers";
    ASSERT_LE(offset + size, bytes_.size());
    std::memcpy(bytes_.data() + offset, data, size);
    writes.push_back({offset, size});
  }
  // Clearing is recorded in the same list as writing, so the tests can see where it falls in the
  // order.
  void Zero(std::uint64_t offset, std::uint64_t size) override {
    std::memset(bytes_.data() + offset, 0, size);
    writes.push_back({offset, static_cast<std::size_t>(size)});
  }
  void Read(std::uint64_t offset, std::uint8_t* data, std::size_t size) override {
    ASSERT_LE(offset + size, bytes_.size());
    std::memcpy(data, bytes_.data() + offset, size);
  }
  void Flush() override {}
  // The hook runs before the flag is set: if it throws, finished stays false.
  void Finish() override {
    if (onFinish) onFinish();
    finished = true;
  }
  void Abandon() override { abandoned = true; }
  std::function<void()> onFinish;  // the last flush: may throw, or a Ctrl+C may come during it
  std::vector<std::uint8_t> bytes_;
  std::vector<std::pair<std::uint64_t, std::size_t>> writes;
  bool prepared = false, finished = false, abandoned = false;
};

// Gives RunUsbWriter its whole surroundings: source, disk, clock, random bytes, output and outside
// programs. Output is collected and starts of programs are counted, so tests can also prove that
// something did not happen. Source and disk are held by reference and must outlive the machine.
class FakeMachine : public Machine {
 public:
  FakeMachine(MemorySource& source, MemoryDisk& disk) : source_(source), disk_(disk) {}
  // The run owns and destroys the target it gets. The wrapper only forwards to the test's disk,
  // which therefore survives the run with its bytes and flags.
  std::unique_ptr<Target> OpenTarget(const Options&) override {
    struct Borrowed : Target {
      explicit Borrowed(MemoryDisk& disk) : disk(disk) {}
      std::string Description() const override { return disk.Description(); }
      std::uint64_t Bytes() const override { return disk.Bytes(); }
      void Prepare() override { disk.Prepare(); }
      void Write(std::uint64_t o, const std::uint8_t* d, std::size_t s) override { disk.Write(o, d, s); }
      void Zero(std::uint64_t o, std::uint64_t s) override { disk.Zero(o, s); }
      void Read(std::uint64_t o, std::uint8_t* d, std::size_t s) override { disk.Read(o, d, s); }
      void Flush() override {}
      void Finish() override { disk.Finish(); }
      void Abandon() override { disk.Abandon(); }
      MemoryDisk& disk;
    };
    return std::make_unique<Borrowed>(disk_);
  }
  // Borrowed in the same way as the target. Both arguments are ignored, so the source path on the
  // command line has no influence on the files found.
  std::unique_ptr<SourceTree> OpenSource(const std::string&, const std::string&) override {
    struct Borrowed : SourceTree {
      explicit Borrowed(MemorySource& s) : s(s) {}
      void List(const std::string& f, const writer::EntryIdentity& i,
                const std::function<void(writer::SourceEntry&&)>& t) override {
        s.List(f, i, t);
      }
      std::unique_ptr<SourceFile> Open(const std::string& p, const writer::EntryIdentity& i) override {
        return s.Open(p, i);
      }
      std::string HostPath(const std::string& p) const override { return s.HostPath(p); }
      std::int64_t RootModified() override { return s.RootModified(); }
      MemorySource& s;
    };
    return std::make_unique<Borrowed>(source_);
  }
  int ListDisks() override { return 0; }
  // Repeatable bytes: 37, 74, 111 and so on. The counter runs on between calls, so two identities
  // drawn one after the other differ.
  void Random(std::uint8_t* data, std::size_t size) override {
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(++counter_ * 37);
  }
  // One hour ahead of UTC, so a time written without the conversion is off by an hour and the
  // directory entry check notices.
  std::int64_t LocalSeconds(std::int64_t utc) override { return utc + 3600; }
  std::optional<std::string> Dism() override { return dism; }
  // Reports failure and counts the call. Together with temporaryFolders this shows whether a
  // refusal came before any outside work began.
  int Run(const std::string&, const std::vector<std::string>&) override {
    ++runs;
    return -1;
  }
  std::string NewTemporaryFolder() override {
    ++temporaryFolders;
    return "tmp";
  }
  void RemoveTemporary(const std::string&) override {}
  std::string JoinPath(const std::string& a, const std::string& b) override { return a + "/" + b; }
  std::unique_ptr<SourceFile> OpenFile(const std::string& path) override { return source_.Open(path); }
  std::optional<std::uint64_t> FileSize(const std::string&) override { return std::nullopt; }
  void UseOutputPipe(const std::string& name) override { pipe = name; }
  // With readerLeavesAfter at 1 the first progress line is kept and the second throws. The throw
  // comes before the text is added, so out holds just what the reader still received.
  void Out(const std::string& text) override {
    // The reader goes away once this many progress lines were printed: "Abbrechen".
    if (text.find("% done") != std::string::npos && ++progressLines > readerLeavesAfter) throw Cancelled();
    out += text;
  }
  void Error(const std::string& text) override { err += text; }
  bool StopAsked() override { return stopAsked; }
  std::int64_t Now() override { return 1700000000; }
  // Each call is one second later than the last, without waiting. The progress output therefore
  // does not depend on the machine's speed, and a repeated run can be stopped at a line counted in
  // an earlier one.
  double Seconds() override { return seconds_ += 1; }

  std::string out, err, pipe;
  std::optional<std::string> dism;
  int runs = 0, temporaryFolders = 0;
  int progressLines = 0;
  // Far more lines than a test prints, so the reader stays unless a test lowers it.
  int readerLeavesAfter = 1 << 30;
  bool stopAsked = false;

 private:
  MemorySource& source_;
  MemoryDisk& disk_;
  unsigned counter_ = 0;
  double seconds_ = 0;
};

// The tree the tests start from: small enough for kDisk, with a UEFI loader, and with the awkward
// cases of FAT in it. Each call builds a new map, so a test may change its own freely.
std::map<std::string, FakeFile> InstallationTree() {
  std::map<std::string, FakeFile> files;
  files["bootmgr"].content = std::string(450000, 'B');
  files["efi"].directory = true;
  files["efi/boot"].directory = true;
  files["efi/boot/bootx64.efi"].content = "MZ loader";
  files["sources"].directory = true;
  files["sources/boot.wim"].content = std::string(70000, 'W');
  files["Größe.txt"].content = "Umlaute";
  // An empty folder still needs a cluster for its "." and ".." entries, while the empty file below
  // needs none.
  files["leer"].directory = true;
  files["null.bin"].content = "";
  // Names of 28 to 30 characters take three long-name entries and a short one, 128 bytes in all.
  // 300 of them need 38,400 bytes, so this folder's chain runs over many small clusters.
  for (int i = 0; i < 300; ++i) files["viele/Datei mit langem Namen " + std::to_string(i) + ".txt"].content = std::to_string(i);
  // Needed because List does not derive folders from paths: without it the 300 files would never
  // be found.
  files["viele"].directory = true;
  return files;
}

std::uint64_t Le(const std::uint8_t* p, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

// 93,750 sectors, little more than FAT32 needs at all. Two sectors per cluster would give under
// 46,000 clusters, fewer than the 65,525 required, so clusters here are a single sector.
constexpr std::size_t kDisk = 48 * 1000 * 1000;

// Adds the two operands behind the options, as on a command line, and returns the exit code. The
// machine already holds source and disk, so the first two parameters go unused.
int RunOn(MemorySource&, MemoryDisk&, FakeMachine& machine, std::vector<std::string> args) {
  args.push_back("Q:\\Quelle");
  args.push_back("\\\\.\\PhysicalDrive9");
  return RunUsbWriter(args, machine);
}

TEST(Stick, WritesAValidVolumeAndReadsItBack) {
  MemorySource source(InstallationTree());
  MemoryDisk disk(kDisk);
  FakeMachine machine(source, disk);
  ASSERT_EQ(RunOn(source, disk, machine, {"--verify", "--label", "Mein Stick"}), 0) << machine.err;
  EXPECT_TRUE(disk.finished);
  EXPECT_NE(machine.out.find("zurückgelesen und gleich"), std::string::npos) << machine.out;
  EXPECT_NE(machine.out.find("100.00% done"), std::string::npos) << machine.out;
  EXPECT_EQ(machine.out.find("UEFI"), std::string::npos) << "a UEFI loader is there";

  const std::uint8_t* d = disk.bytes_.data();
  // The table was written last, after the first and the last MiB were cleared first.
  EXPECT_EQ(disk.writes.back().first, 0u);
  EXPECT_EQ(disk.writes[0], (std::pair<std::uint64_t, std::size_t>{0, 1 << 20}));
  EXPECT_EQ(disk.writes[1], (std::pair<std::uint64_t, std::size_t>{kDisk - (1 << 20), 1 << 20}));
  // The disk began as 0xA5, so zeros here come from the clearing. Sector 0 is left out because it
  // holds the table by now.
  for (std::size_t i = 512; i < (1 << 20); ++i) ASSERT_EQ(d[i], 0) << i;
  EXPECT_EQ(d[446], 0x80);
  EXPECT_EQ(d[450], 0x0C);
  EXPECT_EQ(Le(d + 454, 4), 2048u);
  // 93,750 - 2,048 = 91,702 sectors: the MBR partition runs to the end of the disk.
  EXPECT_EQ(Le(d + 458, 4), kDisk / 512 - 2048);

  // From here on offsets count from the start of the volume, which begins at sector 2048.
  const std::uint8_t* v = d + (1 << 20);
  // The label is raised to upper case and filled with a blank to 11 characters.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(v + 71), 11), "MEIN STICK ");
  EXPECT_TRUE(std::equal(v, v + 512, v + 6 * 512)) << "sector 6 is the boot sector's copy";
  EXPECT_TRUE(std::equal(v + 512, v + 1024, v + 7 * 512)) << "sector 7 is FSInfo's copy";
  EXPECT_TRUE(std::equal(v + 1024, v + 1536, v + 8 * 512)) << "sector 8 is sector 2's copy";
  for (int s : {3, 4, 5}) EXPECT_TRUE(std::all_of(v + s * 512, v + s * 512 + 512, [](auto b) { return b == 0; }));
  // Read from the boot sector, not from the plan, so the checks below follow the same path as a
  // driver that mounts the volume.
  const std::uint32_t perCluster = v[13], fat = static_cast<std::uint32_t>(Le(v + 36, 4));
  const std::uint32_t total = static_cast<std::uint32_t>(Le(v + 32, 4));
  // 32 reserved sectors, then two FATs.
  const std::uint64_t dataStart = 32 + 2 * fat;
  EXPECT_EQ((2048 + dataStart) % 2048, 0u) << "data region on a whole MiB";
  const std::uint32_t clusters = static_cast<std::uint32_t>((total - dataStart) / perCluster);
  // The cluster count alone decides the FAT type: with fewer, a driver would take the volume for
  // FAT16 and misread its table.
  EXPECT_GE(clusters, 65525u);
  // FSInfo's free count is what the FAT leaves free.
  const std::uint8_t* f = v + 32 * 512;
  std::uint32_t used = 0;
  // Cluster numbers start at 2, so the last one is clusters + 1. An entry that is not 0 belongs to
  // some file or folder.
  for (std::uint32_t c = 2; c < clusters + 2; ++c) used += Le(f + 4 * c, 4) != 0;
  EXPECT_EQ(Le(v + 512 + 488, 4), clusters - used);
  // The first two entries stand for no cluster: the first carries the media byte F8, the second an
  // end mark.
  EXPECT_EQ(Le(f, 4), 0x0FFFFFF8u);
  EXPECT_EQ(Le(f + 4, 4), 0x0FFFFFFFu);
  EXPECT_TRUE(std::equal(f, f + fat * 512, f + fat * 512)) << "both FATs alike";
  // The root: the label first, then bootmgr (sorted without regard to case) with its long name.
  const std::uint8_t* root = v + dataStart * 512;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(root), 11), "MEIN STICK ");
  EXPECT_EQ(root[11], 0x08);
  // The long-name entry comes before the short one it belongs to. "bootmgr" fits into one such
  // entry, so its short entry is the third, at byte 64.
  EXPECT_EQ(root[32 + 11], 0x0F) << "a long name for every name";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(root + 64), 11), "BOOTMGR    ");
  EXPECT_EQ(root[64 + 12], 0x08) << "all lower case: the flag says so";
  EXPECT_EQ(Le(root + 64 + 28, 4), 450000u);
  // Times: the local clock's (one hour ahead here), 2023-11-14 23:13:20.
  EXPECT_EQ(Le(root + 64 + 24, 2), (43u << 9) | (11 << 5) | 14);
  // Only 5 bits remain for the seconds, so they are stored in steps of two: 20 seconds become 10.
  EXPECT_EQ(Le(root + 64 + 22, 2), (23u << 11) | (13 << 5) | 10);
}

// Plans and writes the stick as a run does, then hands the disk to `change` before the
// read-back, as if the stick changed between the two: the read-back's message, or "" when it passed.
std::string ReadBackAfter(Scheme scheme, const std::function<void(std::uint8_t* disk, std::uint64_t volume,
                                                                    const StickPlan& plan)>& change) {
  MemorySource source(InstallationTree());
  MemoryDisk disk(kDisk);
  FakeMachine machine(source, disk);
  StickPlan plan;
  Options options;
  options.scheme = scheme;
  options.verify = true;
  writer::ProgressLines progress(machine);
  PlanStick(plan, options, kDisk, source, machine, progress);
  // WriteStick fills this while it writes, and VerifyStick compares the disk with it later. Both
  // must get the same object and the same plan.
  WrittenBlocks written;
  std::uint64_t done = 0;
  // One total for both halves: done runs on from the writing into the read-back, so the percentage
  // rises once from 0 to 100.
  const std::uint64_t total = WriteProgressBytes(plan) + VerifyProgressBytes(plan);
  WriteStick(plan, source, machine, disk, progress, done, total, written);
  EXPECT_EQ(done, WriteProgressBytes(plan));
  // The change gets the raw disk and the byte where the volume starts, so a case can count from
  // either.
  change(disk.bytes_.data(), plan.partition.first * 512, plan);
  try {
    VerifyStick(plan, written, source, machine, disk, progress, done, total);
  } catch (const WriterError& error) {
    return error.reason;
  }
  EXPECT_EQ(done, total) << "every byte written is read back and counted once";
  return "";
}

TEST(Stick, ReadBackComparesEveryByteWritten) {
  using Change = std::function<void(std::uint8_t*, std::uint64_t, const StickPlan&)>;
  // Turns a function that computes a byte's place into a change of that byte. Flipping a bit makes
  // the byte differ whatever it held, which storing a fixed value would not. The parameter is a
  // plain function pointer, so only lambdas without captures fit; cases that need fat or data
  // write their own.
  auto flip = [](std::uint64_t (*at)(std::uint64_t volume, const StickPlan& plan)) -> Change {
    return [at](std::uint8_t* d, std::uint64_t volume, const StickPlan& plan) { d[at(volume, plan)] ^= 0x01; };
  };
  struct Case {
    const char* what;
    Scheme scheme;
    Change change;
    const char* named;
  };
  const auto fat = [](const StickPlan& plan) { return std::uint64_t{plan.geometry.fatSectors} * 512; };
  const auto data = [](std::uint64_t volume, const StickPlan& plan) {
    return volume + std::uint64_t{plan.geometry.DataStart()} * 512;
  };
  // One damaged byte per region, with the text that must name the region. Places from the start of
  // the disk are plain numbers: 446 + 16 + 4 is the type byte of the second table entry, and kDisk
  // - 20 * 512 lies among the backup GPT entries, which fill the 32 sectors before the last. The
  // texts may be just the start of a name where the sector numbers behind it depend on the
  // geometry.
  const Case cases[] = {
      {"the MBR's code", Scheme::Mbr, flip([](auto, auto&) { return std::uint64_t{100}; }),
       "Master Boot Record (Sektor 0 des Sticks) unterscheidet sich."},
      {"a second partition entry", Scheme::Mbr, flip([](auto, auto&) { return std::uint64_t{446 + 16 + 4}; }),
       "Master Boot Record (Sektor 0 des Sticks)"},
      {"the cleared first MiB", Scheme::Mbr, flip([](auto, auto&) { return std::uint64_t{700 * 512}; }),
       "Gelöschter Bereich vor der Partition (Sektoren 1–2.047 des Sticks)"},
      {"the cleared last MiB", Scheme::Mbr, flip([](auto, auto&) { return std::uint64_t{kDisk - 512}; }),
       "Gelöschter Bereich am Ende des Sticks"},
      {"the volume's boot code", Scheme::Mbr, flip([](std::uint64_t v, auto&) { return v + 200; }),
       "Bootsektor (Sektor 0) unterscheidet sich."},
      {"the media byte", Scheme::Mbr, flip([](std::uint64_t v, auto&) { return v + 21; }), "Bootsektor (Sektor 0)"},
      {"the label in the parameter block", Scheme::Mbr, flip([](std::uint64_t v, auto&) { return v + 71; }),
       "Bootsektor (Sektor 0)"},
      {"FSInfo", Scheme::Mbr, flip([](std::uint64_t v, auto&) { return v + 512 + 490; }), "FSInfo-Sektor (Sektor 1)"},
      {"the second boot sector", Scheme::Mbr, flip([](std::uint64_t v, auto&) { return v + 2 * 512 + 100; }),
       "Zweiter Bootsektor (Sektor 2)"},
      {"the backup boot sector", Scheme::Mbr, flip([](std::uint64_t v, auto&) { return v + 6 * 512 + 100; }),
       "Sicherungs-Bootsektor (Sektor 6) unterscheidet sich."},
      {"the backup FSInfo", Scheme::Mbr, flip([](std::uint64_t v, auto&) { return v + 7 * 512 + 4; }),
       "Sicherungs-FSInfo-Sektor (Sektor 7)"},
      {"an unused reserved sector", Scheme::Mbr, flip([](std::uint64_t v, auto&) { return v + 20 * 512; }),
       "Reservierte Sektoren (Sektoren 9–31)"},
      {"a free entry of FAT 1", Scheme::Mbr,
       [&](std::uint8_t* d, std::uint64_t v, const StickPlan& plan) { d[v + 32 * 512 + fat(plan) - 4] = 0x07; },
       "FAT 1 (Sektoren 32–"},
      {"FAT 2", Scheme::Mbr, [&](std::uint8_t* d, std::uint64_t v, const StickPlan& plan) { d[v + 32 * 512 + fat(plan) + 9] ^= 1; },
       "FAT 2 (Sektoren "},
      {"the root folder's cluster after its entries", Scheme::Mbr,
       [&](std::uint8_t* d, std::uint64_t v, const StickPlan& plan) {
         // The last byte of the root folder's last cluster. No entry reaches it, so the whole
         // cluster must be compared, not just the part with entries.
         d[data(v, plan) + std::uint64_t{plan.root->clusters} * plan.geometry.ClusterBytes() - 1] = 'x';
       },
       "Stammordner (Sektor "},
      {"a file's data", Scheme::Mbr,
       [&](std::uint8_t* d, std::uint64_t v, const StickPlan& plan) {
         const FatNode* boot = plan.root->children[0];  // bootmgr, first by name
         // bootmgr has 450,000 bytes, so this is its very last one. The place is found by simple
         // addition, which relies on the file's clusters lying one after the other.
         d[v + plan.geometry.ClusterSector(boot->firstCluster) * 512 + 449999] ^= 0x20;
       },
       "Datei \\bootmgr (Sektoren "},
      {"the zeros after a file's end in its last cluster", Scheme::Mbr,
       [&](std::uint8_t* d, std::uint64_t v, const StickPlan& plan) {
         const FatNode* boot = plan.root->children[0];
         // Past the file's end but still in its last sector, which reaches to 879 * 512 = 450,048.
         // A comparison that stopped at the file's size would miss it.
         d[v + plan.geometry.ClusterSector(boot->firstCluster) * 512 + 450001] = 1;
       },
       "Datei \\bootmgr"},
      {"the protective MBR", Scheme::Gpt, flip([](auto, auto&) { return std::uint64_t{10}; }), "Schutz-MBR der GPT (Sektor 0 des Sticks)"},
      {"the GPT header's reserved bytes", Scheme::Gpt, flip([](auto, auto&) { return std::uint64_t{512 + 200}; }),
       "GPT-Kopf (Sektor 1 des Sticks)"},
      {"an unused GPT entry", Scheme::Gpt, flip([](auto, auto&) { return std::uint64_t{2 * 512 + 128 * 5}; }),
       "GPT-Einträge (Sektoren 2–33 des Sticks)"},
      {"the backup GPT header", Scheme::Gpt, flip([](auto, auto&) { return std::uint64_t{kDisk - 512 + 30}; }),
       "Sicherungskopie des GPT-Kopfes"},
      {"the backup GPT entries", Scheme::Gpt, flip([](auto, auto&) { return std::uint64_t{kDisk - 20 * 512}; }),
       "Sicherungskopie der GPT-Einträge"},
  };
  EXPECT_EQ(ReadBackAfter(Scheme::Mbr, [](auto*, auto, auto&) {}), "") << "unchanged, the read-back passes";
  EXPECT_EQ(ReadBackAfter(Scheme::Gpt, [](auto*, auto, auto&) {}), "");
  // Each case plans and writes a stick of its own, so a damaged byte cannot carry over into the
  // next.
  for (const Case& c : cases) {
    const std::string said = ReadBackAfter(c.scheme, c.change);
    // rfind with position 0 matches at the start only, so the message has to begin with these
    // words.
    EXPECT_EQ(said.rfind("Prüfung fehlgeschlagen: ", 0), 0u) << c.what << ": " << said;
    EXPECT_NE(said.find(c.named), std::string::npos) << c.what << ": " << said;
  }
}

TEST(Stick, AStickOfTheWrongFileSystemIsNoMatch) {
  MemorySource source(InstallationTree());
  MemoryDisk disk(kDisk, 0);
  FakeMachine machine(source, disk);
  StickPlan plan;
  writer::ProgressLines progress(machine);
  // Only planned: WriteStick is left out, so the disk still holds nothing but zeros when
  // VerifyStick goes over it.
  PlanStick(plan, Options{}, kDisk, source, machine, progress);
  std::uint64_t done = 0;
  // Without digests (nothing was written), only the walk can tell: there is no table.
  EXPECT_THROW(VerifyStick(plan, WrittenBlocks{}, source, machine, disk, progress, done, 1), WriterError);
}

// Runs the whole program on the given files and demands a refusal while the disk is still
// untouched. Exit code 1 marks a failed run; a refused command line gives 2.
void ExpectRefusedBeforeWriting(std::map<std::string, FakeFile> files, const std::vector<std::string>& args,
                                const std::string& message, std::size_t diskBytes = kDisk) {
  MemorySource source(std::move(files));
  MemoryDisk disk(diskBytes);
  FakeMachine machine(source, disk);
  EXPECT_EQ(RunOn(source, disk, machine, args), 1);
  EXPECT_NE(machine.err.find(message), std::string::npos) << machine.err;
  EXPECT_FALSE(disk.prepared) << "no volume locked, nothing made";
  EXPECT_TRUE(disk.writes.empty()) << "not one byte written";
  // The warning about an incomplete stick would be false here, as nothing on it was changed.
  EXPECT_EQ(machine.err.find("unvollständig"), std::string::npos);
}

TEST(Stick, EveryRefusalComesBeforeTheFirstWrite) {
  auto files = InstallationTree();
  // 4 GiB are 4,294,967,296 bytes, one more than the 32-bit size field of a FAT entry can hold.
  // The file has no content; the announced size is enough.
  files["sources/big.vhd"] = {"", false, 4ull << 30};
  ExpectRefusedBeforeWriting(files, {},
                             "Fehler: Die Datei Q:\\Quelle\\sources/big.vhd ist 4 GB oder größer und passt nicht auf "
                             "FAT32.");
  files = InstallationTree();
  // The largest size FAT32 can store, so the refusal must now be about the room on the stick and
  // not about the file.
  files["sources/almost.vhd"] = {"", false, (4ull << 30) - 1};
  {
    MemorySource source(files);
    MemoryDisk disk(kDisk);
    FakeMachine machine(source, disk);
    EXPECT_EQ(RunOn(source, disk, machine, {}), 1);
    // The dots group thousands, and the text stops after "4.29" because the rest of the sum
    // depends on the other files and on rounding to clusters.
    EXPECT_NE(machine.err.find("Der Stick ist zu klein: Die Dateien brauchen auf ihm 4.29"), std::string::npos)
        << "4 GiB less a byte fits FAT32, not this stick: " << machine.err;
    EXPECT_NE(machine.err.find("er hat 48.000.000 Bytes (0,0 GB)"), std::string::npos) << machine.err;
  }
  files = InstallationTree();
  // An install.wim over 4 GiB is to be split and not refused for its size, so the planner looks
  // inside and finds no WIM header.
  files["sources/install.wim"] = {"not a WIM at all", false, 5ull << 30};
  ExpectRefusedBeforeWriting(files, {}, "lässt sich nicht als WIM-Datei teilen");
  files = InstallationTree();
  files["Readme.txt"].content = "a";
  files["README.TXT"].content = "b";
  ExpectRefusedBeforeWriting(files, {}, "unterscheiden sich nur in Groß- und Kleinschreibung");
  files = InstallationTree();
  files["sources/a:b"].content = "a";
  ExpectRefusedBeforeWriting(files, {}, "Der Name enthält ein Zeichen, das Windows nicht zulässt");
  files = InstallationTree();
  // A folder with the loader's name does not count as the loader. A GPT stick is refused without
  // one, while an MBR stick merely gets a warning.
  files["efi/boot/bootx64.efi"].directory = true;
  ExpectRefusedBeforeWriting(files, {"--scheme", "gpt"}, "Kein UEFI-Startprogramm (efi\\boot\\bootx64.efi) gefunden");
  // 30,000,000 bytes are about 58,600 sectors, too few for 65,525 clusters even at one sector
  // each.
  ExpectRefusedBeforeWriting(InstallationTree(), {}, "Der Stick ist zu klein für FAT32", 30 * 1000 * 1000);
  files = InstallationTree();
  // Four entries for each name make 120,000, and a FAT folder ends at 65,536. The disk of 200 MB
  // has room for them, so the lack of space cannot be the reason given instead.
  for (int i = 0; i < 30000; ++i) files["viele/Datei mit langem Namen " + std::to_string(i) + ".txt"].content = "";
  ExpectRefusedBeforeWriting(files, {}, "Der Ordner hat zu viele Einträge für FAT32", 200 * 1000 * 1000);
}

// The refusal PlanStick makes of `files`, and the line the run ends with.
std::pair<WriterError, std::string> PlanRefusal(std::map<std::string, FakeFile> files) {
  MemorySource source(std::move(files));
  MemoryDisk disk(kDisk);
  FakeMachine machine(source, disk);
  writer::ProgressLines progress(machine);
  StickPlan plan;
  try {
    // The default options suffice, as these refusals concern names and folders. The error itself
    // is returned next to the printed line so that tests can look at its fields.
    PlanStick(plan, Options{}, kDisk, source, machine, progress);
  } catch (const WriterError& error) {
    return {error, writer::FailureLine(error)};
  }
  // ADD_FAILURE and not FAIL, because FAIL returns without a value and this function has to return
  // one.
  ADD_FAILURE() << "not refused";
  return {WriterError("", ""), ""};
}

TEST(Stick, NamesWindowsTakesForOneAreRefusedNamingTheirFolder) {
  // Pairs that a comparison of ASCII letters alone would let through. The dotless "ı" clashes with
  // "I" because that is its upper case, and "ǅ" and "ǆ" meet in "Ǆ".
  const std::pair<const char*, const char*> clashes[] = {
      {"ä", "Ä"}, {"ｆ.txt", "Ｆ.txt"}, {"ǆ", "Ǆ"}, {"ǅ", "ǆ"}, {"Bản cài đặt.txt", "BẢN CÀI ĐẶT.txt"}, {"ı", "I"},
  };
  for (const auto& [a, b] : clashes) {
    auto files = InstallationTree();
    files[std::string("sources/") + a].content = "a";
    files[std::string("sources/") + b].content = "b";
    const auto [error, line] = PlanRefusal(files);
    EXPECT_NE(error.reason.find("unterscheiden sich nur in Groß- und Kleinschreibung"), std::string::npos) << line;
    EXPECT_NE(error.reason.find(std::string("\"") + a + "\""), std::string::npos) << line;
    EXPECT_NE(error.reason.find(std::string("\"") + b + "\""), std::string::npos) << line;
    // The whole rest of the line is compared, so nothing may follow the folder. The folder is
    // named because neither file alone is at fault.
    EXPECT_EQ(line.substr(line.find(". Ordner: ")), ". Ordner: Q:\\Quelle\\sources\n") << line;
    EXPECT_EQ(line.find("Datei:"), std::string::npos) << line;
  }
  // Names the simple upper case keeps apart are written side by side.
  auto files = InstallationTree();
  // The simple upper case maps one character to one character: "ß" stays as it is and does not
  // become "SS", "i" becomes "I" and not "İ", and the full-width "ｆ" stays apart from "f".
  // Refusing any of these would turn away a valid source.
  for (const char* name : {"ß", "SS", "i", "İ", "ｆ.txt", "f.txt"})
    files[std::string("sources/") + name].content = name;
  MemorySource source(files);
  MemoryDisk disk(kDisk);
  FakeMachine machine(source, disk);
  EXPECT_EQ(RunOn(source, disk, machine, {}), 0) << machine.err;
}

TEST(Stick, RefusalsOfANameOrAFolderSayWhatTheyName) {
  // A name that is not UTF-8 (a POSIX source may list one) in the stick writer's own words.
  auto files = InstallationTree();
  // ö and ß as single Latin-1 bytes, which are invalid in UTF-8. The message must repeat them
  // unchanged, so that the name shown is the one on the disk.
  files["sources/Gr\xF6\xDF.txt"].content = "Latin-1";
  auto [error, line] = PlanRefusal(files);
  EXPECT_EQ(line,
            "Fehler: Der Name ist kein gültiges UTF-8 und lässt sich auf dem Stick nicht schreiben. Datei: "
            "Q:\\Quelle\\sources/Gr\xF6\xDF.txt\n");
  // A device name is a file's fault; a folder too full is the folder's.
  files = InstallationTree();
  // Windows counts the superscript digit like the plain one, and an extension does not make a
  // device name usable.
  files["sources/COM¹.log"].content = "x";
  std::tie(error, line) = PlanRefusal(files);
  EXPECT_EQ(line,
            "Fehler: Der Name ist ein Gerätename (wie CON oder NUL); Windows könnte die Datei nicht öffnen. Datei: "
            "Q:\\Quelle\\sources/COM¹.log\n");
  files = InstallationTree();
  // The same fault on a folder: the sentence stays the same, but the path must now follow
  // "Ordner:".
  files["sources/aux"].directory = true;
  std::tie(error, line) = PlanRefusal(files);
  EXPECT_EQ(line,
            "Fehler: Der Name ist ein Gerätename (wie CON oder NUL); Windows könnte die Datei nicht öffnen. Ordner: "
            "Q:\\Quelle\\sources/aux\n");
  files = InstallationTree();
  for (int i = 0; i < 30000; ++i) files["viele/Datei mit langem Namen " + std::to_string(i) + ".txt"].content = "";
  std::tie(error, line) = PlanRefusal(files);
  EXPECT_TRUE(error.folder);
  // The count is that of the names, not of the 32-byte entries they take up.
  EXPECT_NE(line.find("Der Ordner hat zu viele Einträge für FAT32 (30000 Namen;"), std::string::npos) << line;
  EXPECT_EQ(line.substr(line.find(". Ordner: ")), ". Ordner: Q:\\Quelle\\viele\n") << line;
}

// A sparse install image: header, table and the description's start, zeros up to its size.
FakeFile SparseWim(const wimtest::Sketch& sketch) { return {sketch.bytes, false, sketch.size}; }

// Changes just the version in the header and leaves the rest of the sketch alone. The sketch is
// taken by value, so the caller's copy keeps its version.
FakeFile SolidWim(wimtest::Sketch sketch) {
  usbwriter::wim::Header header = wimtest::HeaderOf(sketch.bytes);
  header.version = usbwriter::wim::kSolidVersion;
  wimtest::RewriteHeader(sketch.bytes, header);
  return SparseWim(sketch);
}

TEST(Stick, LargeInstallImagesAreRefusedQuicklyWithTheirReason) {
  namespace wim = usbwriter::wim;
  constexpr std::uint64_t kGiB = 1ull << 30;
  constexpr std::uint8_t kMeta = wim::resource_flag::kMetadata;
  // One image's metadata and 65,534 files of one byte, with a description that leaves room
  // for one of them in a part of 4000 MiB: a split into 65,535 parts.
  std::vector<wimtest::SketchResource> oneByteEach(65535, {1});
  oneByteEach[0].flags = kMeta;
  // Header (208), one table entry (50), one byte of data and this description add up to exactly
  // 4000 MiB. A second file would not fit, so each resource needs a part of its own.
  wimtest::Sketch hostile = wimtest::SketchWim(oneByteEach, (4000ull << 20) - 208 - 50 - 1);
  // Below 4 GiB the file would be copied whole and never split.
  hostile.size = 4 * kGiB;
  wimtest::Sketch emptyTable = wimtest::SketchWim({}, 10);
  emptyTable.size = 4 * kGiB;
  // One refusal: the images put into the source, whether dism.exe is available, the texts that
  // must appear, and one that must not, or null.
  struct Case {
    const char* name;
    std::map<std::string, FakeFile> images;
    bool dism;
    std::vector<std::string> says;
    const char* never;
  };
  // The expected sizes are sums of header, table and contents. For the resource of 4.5 GiB:
  // 4,831,838,208 + 208 + 50 + 10 = 4,831,838,476, the 10 being the description. For the metadata
  // of 3 and 2 GiB: 5,368,709,120 + 208 + 2 * 50 + 10 = 5,368,709,438.
  const Case cases[] = {
      {"65,535 parts", {{"sources/install.wim", SparseWim(hostile)}}, false,
       {"Fehler: Die WIM-Datei lässt sich nicht teilen: Die WIM-Datei ergäbe mit der Teilgröße von 4194304000 Bytes "
        "65535 Teile; mehr als 1000 Teile werden nicht geschrieben.",
        "Datei: Q:\\Quelle\\sources/install.wim"},
       "zu viele Einträge"},
      {"an empty table", {{"sources/install.wim", SparseWim(emptyTable)}}, false,
       {"lässt sich nicht als WIM-Datei teilen: Die WIM-Datei enthält keine Ressourcen"}, nullptr},
      {"no image", {{"sources/install.wim", SparseWim(wimtest::SketchWim({{4 * kGiB}}, 10))}}, false,
       {"lässt sich nicht als WIM-Datei teilen: Die WIM-Datei enthält kein Abbild"}, nullptr},
      {"a resource larger than the part size",
       {{"sources/install.wim", SparseWim(wimtest::SketchWim({{10, kMeta}, {4 * kGiB + kGiB / 2}}, 10))}}, false,
       {"Die Datei Q:\\Quelle\\sources/install.wim lässt sich nicht in Teile unter 4 GB teilen: Der Teil "
        "install2.swm würde 4.831.838.476 Bytes (4,8 GB) groß, weil ein einzelner Bestandteil mit 4.831.838.208 Bytes "
        "(4,8 GB) größer ist als die Teilgröße von 4.194.304.000 Bytes (4,2 GB)."},
       nullptr},
      {"a description of 4 GiB in every part",
       {{"sources/install.wim", SparseWim(wimtest::SketchWim({{10, kMeta}, {10}}, 4 * kGiB))}}, false,
       {"Der Teil install.swm würde 4.294.967.564 Bytes (4,3 GB) groß, weil jeder Teil neben seinen Bestandteilen "
        "einen Kopf, eine eigene Ressourcentabelle und eine Kopie der Beschreibung (XML) der WIM-Datei trägt, hier "
        "zusammen 4.294.967.554 Bytes (4,3 GB)."},
       "einzelner Bestandteil"},
      {"images' metadata together over 4 GiB",
       {{"sources/install.wim",
         SparseWim(wimtest::SketchWim({{3 * kGiB, kMeta}, {2 * kGiB, kMeta}, {10}}, 10))}},
       false,
       {"Der Teil install.swm würde 5.368.709.438 Bytes (5,4 GB) groß, weil die Metadaten aller Abbilder in den "
        "ersten Teil gehören und zusammen 5.368.709.120 Bytes (5,4 GB) groß sind."},
       "einzelner Bestandteil"},
      {"two install images of 4 GiB, before either is read or exported",
       {{"sources/install.wim", SolidWim(wimtest::SketchWim({{10, kMeta}, {4 * kGiB}}, 10))},
        {"sources/install.esd", SolidWim(wimtest::SketchWim({{10, kMeta}, {4 * kGiB}}, 10))}},
       true,
       {"Fehler: Die Dateien Q:\\Quelle\\sources/install.esd und Q:\\Quelle\\sources/install.wim sind beide 4 GB "
        "oder größer. Nur ein Installationsabbild lässt sich als install.swm teilen; bitte eine der beiden aus dem "
        "Quellordner entfernen."},
       "install.swm)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto files = InstallationTree();
    files.insert(c.images.begin(), c.images.end());
    MemorySource source(files);
    MemoryDisk disk(kDisk);
    FakeMachine machine(source, disk);
    // With the tool on offer, the count of zero runs below shows that the refusal came first, and
    // not that dism.exe was missing.
    if (c.dism) machine.dism = "dism.exe";
    // The clock starts after the tree is built, so the limit covers the run alone. Reading
    // gigabytes of zeros or laying out all 65,535 parts would show up here.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunOn(source, disk, machine, {}), 1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("refused in %.3f s: %s\n", seconds, c.name);
    EXPECT_LT(seconds, 1.0) << "refused within a second";
    for (const std::string& text : c.says) EXPECT_NE(machine.err.find(text), std::string::npos) << machine.err;
    if (c.never) {
      EXPECT_EQ(machine.err.find(c.never), std::string::npos) << machine.err;
    }
    EXPECT_EQ(machine.runs, 0) << "dism.exe never started";
    EXPECT_EQ(machine.temporaryFolders, 0) << "no temporary folder made";
    EXPECT_TRUE(disk.writes.empty()) << "not one byte written";
  }
}

TEST(Stick, WithoutAUefiLoaderAnMbrStickWarns) {
  auto files = InstallationTree();
  // The folder efi/boot stays behind empty, so it is the file that is looked for. The run still
  // ends with 0, as the stick can start in BIOS mode.
  files.erase("efi/boot/bootx64.efi");
  MemorySource source(files);
  MemoryDisk disk(kDisk);
  FakeMachine machine(source, disk);
  ASSERT_EQ(RunOn(source, disk, machine, {}), 0) << machine.err;
  EXPECT_NE(machine.out.find("Kein UEFI-Startprogramm (efi\\boot\\bootx64.efi) gefunden: Der Stick startet nur im "
                             "BIOS-Modus."),
            std::string::npos)
      << machine.out;
}

// The search goes on one character after each hit, so overlapping hits would count too; the texts
// searched for here cannot overlap themselves.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(Stick, AReaderThatGoesAwayStopsTheRun) {
  // Enough data for several progress lines while writing and while reading back.
  auto tree = InstallationTree();
  tree["sources/gross.bin"].content = std::string(20 << 20, 'G');
  // A whole run first, to know how many progress lines the writing and the read-back print.
  MemorySource whole(tree);
  MemoryDisk wholeDisk(kDisk);
  FakeMachine run(whole, wholeDisk);
  ASSERT_EQ(RunOn(whole, wholeDisk, run, {"--verify", "--pipe", "\\\\.\\pipe\\out"}), 0) << run.err;
  EXPECT_EQ(run.pipe, "\\\\.\\pipe\\out") << "the output pipe is opened before anything is printed";
  EXPECT_NE(run.out.find("Prüfung bestanden."), std::string::npos) << run.out;
  // The text that opens the read-back divides the output. If it were missing, find would give
  // npos, all lines would count as writing, and the second assertion below would stop the test.
  const std::string writing = run.out.substr(0, run.out.find("Lese alle Dateien vom Stick zurück"));
  const int writeLines = static_cast<int>(Count(writing, "% done"));
  const int allLines = static_cast<int>(Count(run.out, "% done"));
  // Both limits keep the cases below meaningful: writeLines - 1 must be at least 1, and a line
  // must follow number writeLines + 1 for the reader to leave at it.
  ASSERT_GT(writeLines, 1);
  ASSERT_GT(allLines, writeLines + 1);

  struct Case {
    int leaveAfter;
    bool tableWritten;
    const char* says;
  };
  // The reader leaves at the line after the given count: the second one, the last one of the
  // writing, and the second one of the read-back. Only in the third case has the table been
  // written by then.
  for (const Case& c : {Case{1, false, "keine Partitionstabelle"}, Case{writeLines - 1, false, "keine Partitionstabelle"},
                        Case{writeLines + 1, true, "nicht geprüft"}}) {
    MemorySource source(tree);
    MemoryDisk disk(kDisk);
    FakeMachine machine(source, disk);
    machine.readerLeavesAfter = c.leaveAfter;
    EXPECT_EQ(RunOn(source, disk, machine, {"--verify"}), 1) << c.leaveAfter;
    EXPECT_NE(machine.err.find("Abgebrochen."), std::string::npos) << machine.err;
    EXPECT_NE(machine.err.find(c.says), std::string::npos) << machine.err;
    EXPECT_TRUE(disk.abandoned) << "a new image file is removed";
    EXPECT_FALSE(disk.finished);
    // Looks at the active flag and the signature byte in sector 0. Both are zero after the first
    // MiB is cleared, and remain so until the table arrives.
    EXPECT_EQ(disk.bytes_[446] == 0x80 && disk.bytes_[510] == 0x55, c.tableWritten) << c.leaveAfter;
  }
}

TEST(Stick, TheLastFlushFailingOrStoppedEndsTheRunAsSuch) {
  struct Case {
    const char* what;
    bool stop;  // Ctrl+C during the flush; else the flush fails
    const char* says;
  };
  for (const Case& c : {Case{"the flush fails", false, "Der Stick konnte nicht fertig geschrieben werden"},
                        Case{"Ctrl+C during the flush", true, "Abgebrochen."}}) {
    MemorySource source(InstallationTree());
    MemoryDisk disk(kDisk);
    FakeMachine machine(source, disk);
    // Called from MemoryDisk::Finish, near the end of the run, when the data has been written. The
    // lambda holds references to the case and the machine, which both live until the run is over.
    disk.onFinish = [&] {
      // The stop only raises a flag, and Finish then returns normally, so the run has to ask
      // StopAsked again afterwards. The disk counts as finished in this case and must be abandoned
      // all the same.
      if (c.stop) machine.stopAsked = true;
      else throw WriterError("Speicher", "Die Abbilddatei kann nicht geschrieben werden (Eingabe-/Ausgabefehler).");
    };
    EXPECT_EQ(RunOn(source, disk, machine, {"--verify"}), 1) << c.what;
    EXPECT_NE(machine.err.find(c.says), std::string::npos) << c.what << ": " << machine.err;
    EXPECT_EQ(machine.err.find("nicht wie die Quelle"), std::string::npos) << c.what << ": nothing was compared wrong";
    EXPECT_EQ(machine.out.find("Stick fertig"), std::string::npos) << c.what;
    EXPECT_TRUE(disk.abandoned) << c.what << ": a new image file is removed";
  }
}

TEST(Stick, ARefusalBeforeWritingSaysOnceThatNothingWasWritten) {
  auto files = InstallationTree();
  files["Readme.txt"].content = "a";
  files["README.TXT"].content = "b";
  MemorySource source(files);
  MemoryDisk disk(kDisk);
  FakeMachine machine(source, disk);
  EXPECT_EQ(RunOn(source, disk, machine, {}), 1);
  EXPECT_EQ(Count(machine.err, "Der Stick wurde nicht beschrieben."), 1u) << machine.err;
  // Exit code 2 tells a wrong command line from a run that failed. err is not emptied between the
  // two runs, so the count below covers both.
  EXPECT_EQ(RunUsbWriter({"--scheme", "x", "a", "b"}, machine), 2);
  EXPECT_EQ(Count(machine.err, "Der Stick wurde nicht beschrieben."), 2u) << "the command line's refusal too";
}

TEST(Stick, CommandLineRefusalsWriteNothing) {
  MemorySource source(InstallationTree());
  MemoryDisk disk(kDisk);
  FakeMachine machine(source, disk);
  EXPECT_EQ(RunUsbWriter({"--scheme", "x", "a", "b"}, machine), 2);
  EXPECT_TRUE(disk.writes.empty());
}

namespace swapped {

// A real folder on this machine, read through the writers' own POSIX tree.
struct Folder {
  Folder() {
    // An array and not a pointer to the literal, because mkdtemp writes the chosen name over the X
    // characters.
    char pattern[] = "/tmp/usbwriter-swap-XXXXXX";
    base = ::mkdtemp(pattern);
    Make("quelle");
    Make("quelle/sources");
    Put("quelle/bootmgr", std::string(3000, 'B'));
    Put("quelle/sources/boot.wim", std::string(5000, 'W'));
    Put("quelle/sources/setup.txt", "setup");
    Make("draussen");
    Put("draussen/geheim", std::string(5000, 'S') + "GEHEIM-NUR-FUER-ADMINS");
    // Carries the same name as a file in sources, so after the folders are swapped the planned
    // path still leads to a file. The refusal then has to come from noticing the exchange, not
    // from a missing file.
    Put("draussen/boot.wim", std::string(5000, 'S') + "GEHEIM-NUR-FUER-ADMINS");
  }
  // Takes everything below base with it, including a folder a case has moved to "alt". Each case
  // therefore starts from a fresh tree.
  ~Folder() { std::system(("rm -rf '" + base + "'").c_str()); }
  std::string At(const std::string& relative) const { return base + "/" + relative; }
  // ASSERT_EQ returns from the function and so needs one that returns void. It could not stand in
  // the constructor itself, which is why the steps are methods.
  void Make(const std::string& relative) const { ASSERT_EQ(::mkdir(At(relative).c_str(), 0755), 0); }
  void Put(const std::string& relative, const std::string& text) const {
    std::FILE* file = std::fopen(At(relative).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  std::string base;
};

// Plans the stick from the folder, lets `swap` change the folder, then writes: the reason the
// writing stopped ("" when it did not), and whether the outside bytes reached the disk.
std::pair<std::string, bool> WriteAfterSwap(const Folder& folder, const std::function<void()>& swap) {
  // The machine needs a source to be built, but planning and writing get the real tree directly,
  // so this one stays empty.
  MemorySource unused({});
  MemoryDisk disk(kDisk, 0);
  FakeMachine machine(unused, disk);
  auto tree = writer::OpenPosixTree(folder.At("quelle"), {}, [](const std::string&) {});
  StickPlan plan;
  writer::ProgressLines progress(machine);
  PlanStick(plan, Options{}, kDisk, *tree, machine, progress);
  // The swap falls between the listing and the opening of the files, when the plan already holds
  // what the listing found.
  swap();
  WrittenBlocks written;
  std::uint64_t done = 0;
  std::string reason;
  try {
    // The total covers the writing alone, as no read-back follows here.
    WriteStick(plan, *tree, machine, disk, progress, done, WriteProgressBytes(plan), written);
  } catch (const WriterError& error) {
    // Reason and path go into one string, so a case can search it for both.
    reason = error.reason + " Datei: " + error.file;
  }
  const std::string secret = "GEHEIM-NUR-FUER-ADMINS";
  // Searches the whole disk, also after an error: part of a file may already have been written
  // when the writing stopped.
  const bool leaked = std::search(disk.bytes_.begin(), disk.bytes_.end(), secret.begin(), secret.end()) != disk.bytes_.end();
  return {reason, leaked};
}

TEST(Stick, NothingFromOutsideTheFolderWhenItChangesAfterTheListing) {
  struct Case {
    const char* what;
    std::function<void(const Folder&)> swap;
    const char* says;
    const char* names;
  };
  const Case cases[] = {
      {"a file swapped for a link to a file outside",
       [](const Folder& f) {
         ::unlink(f.At("quelle/sources/boot.wim").c_str());
         ASSERT_EQ(::symlink(f.At("draussen/geheim").c_str(), f.At("quelle/sources/boot.wim").c_str()), 0);
       },
       "Die Datei wurde während des Schreibens ersetzt.", "quelle/sources/boot.wim"},
      {"a file swapped for another file of the same size",
       [](const Folder& f) {
         // rename replaces the old file in one step, and the path leads to a regular file again.
         // Refusing links alone would not be enough here.
         ASSERT_EQ(::rename(f.At("draussen/geheim").c_str(), f.At("quelle/sources/boot.wim").c_str()), 0);
       },
       "Die Datei wurde während des Schreibens ersetzt.", "quelle/sources/boot.wim"},
      {"a folder swapped for a link to a folder outside",
       [](const Folder& f) {
         ASSERT_EQ(::rename(f.At("quelle/sources").c_str(), f.At("alt").c_str()), 0);
         // The path to boot.wim still works, but its middle part is now a link. Checking only the
         // last part of the path would miss that.
         ASSERT_EQ(::symlink(f.At("draussen").c_str(), f.At("quelle/sources").c_str()), 0);
       },
       "Der Ordner wurde während des Schreibens ersetzt.", "quelle/sources"},
      {"a folder swapped for another folder",
       [](const Folder& f) {
         ASSERT_EQ(::rename(f.At("quelle/sources").c_str(), f.At("alt").c_str()), 0);
         // No link at all this time: a real folder stands where the listed one stood, and just its
         // identity gives it away.
         ASSERT_EQ(::rename(f.At("draussen").c_str(), f.At("quelle/sources").c_str()), 0);
       },
       "Der Ordner wurde während des Schreibens ersetzt.", "quelle/sources"},
  };
  {
    // The run without a swap comes first. Without it, a tree that could never be written would
    // make the cases below look right.
    Folder unchanged;
    EXPECT_EQ(WriteAfterSwap(unchanged, [] {}).first, "") << "nothing swapped: written";
  }
  for (const Case& c : cases) {
    Folder folder;
    const auto [reason, leaked] = WriteAfterSwap(folder, [&] { c.swap(folder); });
    EXPECT_NE(reason.find(c.says), std::string::npos) << c.what << ": " << reason;
    EXPECT_NE(reason.find(c.names), std::string::npos) << c.what << ": " << reason;
    EXPECT_FALSE(leaked) << c.what << ": bytes from outside the folder reached the stick";
  }
}

}  // namespace swapped

}  // namespace
}  // namespace usbwriter
