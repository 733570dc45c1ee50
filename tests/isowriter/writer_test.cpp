// The writer's run from command line to exit code, on a source tree and an image held in
// memory: failures name the file and remove the half image; progress lines are the only
// lines that move the log page's bar.
#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <map>
#include <set>

#include "exec/log_progress.h"
#include "isowriter/image_tree.h"
#include "isowriter/run.h"

namespace isowriter {
namespace {

// An entry of the fake source. A folder needs an entry of its own with directory set, since List
// does not derive folders from the paths below them.
struct FakeFile {
  std::string content;
  bool directory = false;
  bool unreadable = false;
  // Negative means the real length is reported. With the six bytes of "anders", 100 makes the file
  // seem to have shrunk by the time it is read, and 2 makes it seem to have grown.
  std::int64_t sizeShown = -1;  // a size the listing reports that differs from the content
};

// Works on the machine's own maps by reference, so the open counts outlast the tree and can be
// checked after the run. The machine must therefore outlive it.
class FakeTree : public SourceTree {
 public:
  explicit FakeTree(std::map<std::string, FakeFile>& files, std::map<std::string, int>& opens)
      : files_(files), opens_(opens) {}
  // Reports the direct children of one folder, in the byte order of the map, with the name alone
  // and not the path.
  void List(const std::string& folder, const writer::EntryIdentity&,
            const std::function<void(SourceEntry&&)>& take) override {
    // The root is the empty string and gets an empty prefix, which every path starts with.
    const std::string prefix = folder.empty() ? "" : folder + "/";
    for (auto it = files_.lower_bound(prefix); it != files_.end() && it->first.rfind(prefix, 0) == 0;) {
      const std::string rest = it->first.substr(prefix.size());
      const std::size_t slash = rest.find('/');
      if (slash != std::string::npos) {  // below a child folder: skip past all of it
        // At the root, "boot/etfsboot.com" leads to a search from "boot0", which lands on "efi".
        // Without the jump each listing would step through everything below its folders, thousands
        // of entries at every level of the deep tree.
        it = files_.lower_bound(prefix + rest.substr(0, slash) + "0");  // '0' follows '/'
        continue;
      }
      const FakeFile& file = it->second;
      const std::uint64_t size = file.sizeShown >= 0 ? file.sizeShown : file.content.size();
      take({rest, file.directory, size, 1700000000, {}});
      ++it;
    }
  }
  std::unique_ptr<SourceFile> Open(const std::string& path, const writer::EntryIdentity&) override {
    // Counted before the check for an unreadable file, so a failed attempt counts as an open too.
    ++opens_[path];
    const FakeFile& file = files_.at(path);
    if (file.unreadable) throw WriterError(HostPath(path), "Die Datei kann nicht geöffnet werden (Zugriff verweigert).");
    // Reads straight from the map's string without a copy, so that entry must not be removed or
    // changed while the reader lives. At the end it returns 0.
    struct Reader : SourceFile {
      explicit Reader(const std::string& text) : text(text) {}
      std::size_t Read(std::uint8_t* buffer, std::size_t size) override {
        const std::size_t n = std::min(size, text.size() - at);
        std::copy(text.begin() + at, text.begin() + at + n, buffer);
        at += n;
        return n;
      }
      const std::string& text;
      std::size_t at = 0;
    };
    return std::make_unique<Reader>(file.content);
  }
  // Only the root is in Windows form. The rest keeps its forward slashes, which is why the
  // expected messages mix both.
  std::string HostPath(const std::string& path) const override { return "Q:\\Quelle\\" + path; }
  std::int64_t RootModified() override { return 1700000000; }

 private:
  std::map<std::string, FakeFile>& files_;
  std::map<std::string, int>& opens_;
};

// Stands in for the disk, the console and the clocks, and records what the run did to them. Each
// test takes a new one, so counts and flags start from nothing.
class FakeMachine : public Machine {
 public:
  struct Output : OutputFile {
    explicit Output(FakeMachine& m) : machine(m) {}
    void Write(const std::uint8_t* data, std::size_t size) override {
      // A limit of 0 means unlimited space. The check comes before the insert, so a write that
      // does not fit leaves no part of itself in the image.
      if (machine.diskBytes && machine.image.size() + size > machine.diskBytes)
        throw WriterError("Q:\\ISO\\Windows.iso", "Das Abbild kann nicht geschrieben werden (Nicht genügend Speicherplatz).");
      machine.image.insert(machine.image.end(), data, data + size);
      // Only Seconds moves, and only through writes. Progress lines thus depend on the number of
      // writes and not on the speed of the test machine.
      machine.now += 0.2;  // writing takes time
      ++machine.writes;
    }
    void Commit() override { machine.committed = true; }
    // Sets the flag but keeps the bytes: image still holds what was written before a failure.
    void Discard() override { machine.removed = true; }
    FakeMachine& machine;
  };

  std::unique_ptr<SourceTree> OpenSource(const std::string&, const std::string&) override {
    return std::make_unique<FakeTree>(files, opens);
  }
  std::unique_ptr<OutputFile> CreateImage(const std::string&) override {
    created = true;
    return std::make_unique<Output>(*this);
  }
  void Out(const std::string& text) override { out += text; }
  void Error(const std::string& text) override { err += text; }
  std::int64_t Now() override { return 1700000000; }
  std::uint64_t Microseconds() override { return 1700000000123456; }
  double Seconds() override { return now; }

  // Six files beside three folders. The three short texts are all six bytes long, so size alone
  // cannot tell "anders" from the two equal ones, while the other files have sizes of their own.
  std::map<std::string, FakeFile> files = {
      {"boot", {"", true}},
      {"boot/etfsboot.com", {std::string(4096, 'B')}},
      {"efi", {"", true}},
      {"efi/efisys.bin", {std::string(1474560, 'E')}},
      {"sources", {"", true}},
      {"sources/install.wim", {std::string(3 << 20, 'W')}},
      {"sources/eins.txt", {"gleich"}},
      {"sources/zwei.txt", {"gleich"}},
      {"sources/drei.txt", {"anders"}},
  };
  std::map<std::string, int> opens;
  std::vector<std::uint8_t> image;
  std::size_t diskBytes = 0;
  double now = 1000;
  int writes = 0;
  bool created = false, removed = false, committed = false;
  std::string out, err;
};

const std::vector<std::string> kArgs = {"-iso-level", "4", "-r", "-udf", "-duplicates-once", "-volid", "WinSetup",
                                        "-hide", "boot.catalog", "-hide-udf", "boot.catalog",
                                        "-b", "boot/etfsboot.com", "-no-emul-boot", "-boot-load-size", "8",
                                        "-eltorito-platform", "efi", "-b", "efi/efisys.bin", "-no-emul-boot",
                                        "-o", "Q:\\ISO\\Windows.iso", "Q:\\Quelle"};

// Text after the last line break is dropped, so only finished lines are returned.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// Widens byte by byte without decoding UTF-8, which is enough for finding digits and a percent
// sign.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

TEST(Writer, AWholeImageEndsWithZeroAndProgressLinesThatMoveTheBar) {
  FakeMachine machine;
  ASSERT_EQ(RunWriter(kArgs, machine), 0) << machine.err;
  EXPECT_FALSE(machine.removed);
  EXPECT_TRUE(machine.committed);
  EXPECT_TRUE(machine.err.empty()) << machine.err;
  EXPECT_EQ(machine.image.size() % 2048, 0u);
  // Starting at -1 lets a first line with 0 percent pass the comparison below.
  int progressLines = 0, last = -1;
  for (const std::string& line : Lines(machine.out)) {
    const auto percent = exec::PercentFromLine(Wide(line));
    if (line.find("% done, estimate finish ") != std::string::npos) {
      ASSERT_TRUE(percent) << line;
      EXPECT_GE(*percent, last);
      last = *percent;
      ++progressLines;
    } else {
      EXPECT_FALSE(percent) << "only progress lines move the bar: " << line;
    }
  }
  EXPECT_GE(progressLines, 2);
  EXPECT_EQ(last, 100);
  // The fake clock moves 0.2 s a write: no more than one line a half second, plus the last.
  EXPECT_LE(progressLines, machine.writes * 0.2 / 0.5 + 1);
}

TEST(Writer, OnlyFilesOfEqualSizeAreComparedAndEqualContentIsStoredOnce) {
  FakeMachine machine;
  ASSERT_EQ(RunWriter(kArgs, machine), 0) << machine.err;
  // Comparing contents would take a read of its own before the one that writes the file, so a
  // single open shows that no comparison took place.
  EXPECT_EQ(machine.opens["sources/install.wim"], 1) << "a file without a twin of its size is read once";
  EXPECT_EQ(machine.opens["efi/efisys.bin"], 1);
  EXPECT_NE(machine.out.find("6 Dateien, 1 davon doppelt"), std::string::npos) << machine.out;

  FakeMachine withEmpty;  // an empty file is a file of the image too
  withEmpty.files["sources/leer.txt"] = {""};
  ASSERT_EQ(RunWriter(kArgs, withEmpty), 0) << withEmpty.err;
  EXPECT_NE(withEmpty.out.find("7 Dateien, 1 davon doppelt"), std::string::npos) << withEmpty.out;

  FakeMachine plain;
  std::vector<std::string> args = kArgs;
  args.erase(std::find(args.begin(), args.end(), "-duplicates-once"));
  ASSERT_EQ(RunWriter(args, plain), 0) << plain.err;
  // Counts how often the text occurs anywhere in the image. It works because no file name and no
  // other content contains "gleich".
  auto copies = [](const std::vector<std::uint8_t>& image) {
    const std::string bytes(image.begin(), image.end());
    int count = 0;
    for (std::size_t at = bytes.find("gleich"); at != std::string::npos; at = bytes.find("gleich", at + 1)) ++count;
    return count;
  };
  EXPECT_EQ(copies(machine.image), 1);
  EXPECT_EQ(copies(plain.image), 2);
  // Without the option even files of equal size are not read for comparison.
  EXPECT_EQ(plain.opens["sources/eins.txt"], 1);
}

// Each case changes one thing in a tree that otherwise succeeds. The full disk has 2 MiB, less
// than install.wim alone with its 3 MiB.
TEST(Writer, FailuresNameTheFileRemoveTheHalfImageAndEndWithOne) {
  const struct {
    const char* what;
    std::function<void(FakeMachine&)> arrange;
    const char* says;
  } cases[] = {
      {"unreadable file", [](FakeMachine& m) { m.files["sources/drei.txt"].unreadable = true; },
       "Zugriff verweigert). Datei: Q:\\Quelle\\sources/drei.txt"},
      {"missing boot image", [](FakeMachine& m) { m.files.erase("efi/efisys.bin"); },
       "Die Startdatei fehlt im Quellordner. Datei: Q:\\Quelle\\efi/efisys.bin"},
      {"empty boot image", [](FakeMachine& m) { m.files["boot/etfsboot.com"].content.clear(); },
       "Die Startdatei ist leer."},
      {"full disk", [](FakeMachine& m) { m.diskBytes = 2 << 20; }, "Nicht genügend Speicherplatz"},
      {"name too long for UDF",
       [](FakeMachine& m) {
         // Each ζ takes two bytes in 16-bit form, so 128 of them and the leading compression byte
         // make 257, more than the 255 a one-byte length can express.
         std::string greek;
         for (int i = 0; i < 128; ++i) greek += "ζ";
         m.files["sources/" + greek] = {"x"};
       },
       "Der Name ist für UDF zu lang"},
      {"file shrank", [](FakeMachine& m) { m.files["sources/drei.txt"].sizeShown = 100; }, "kürzer geworden"},
      {"file grew", [](FakeMachine& m) { m.files["sources/drei.txt"].sizeShown = 2; }, "gewachsen"},
      {"catalog name taken", [](FakeMachine& m) { m.files["boot.catalog"] = {"x"}; }, "dem Startkatalog vorbehalten"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMachine machine;
    c.arrange(machine);
    EXPECT_EQ(RunWriter(kArgs, machine), 1);
    EXPECT_NE(machine.err.find(c.says), std::string::npos) << machine.err;
    EXPECT_EQ(machine.err.rfind("Fehler: ", 0), 0u) << machine.err;
    // Required in every case, even for a missing or empty boot image, so those faults too must end
    // in Discard and not in a file left behind.
    EXPECT_TRUE(machine.removed);
    EXPECT_FALSE(machine.committed);
    EXPECT_EQ(machine.out.find("ausgeblendet"), std::string::npos) << "a failure is not preceded by a note";
    // Covers both streams, since a percentage in a note or an error text would move the bar
    // although the run failed.
    for (const std::string& line : Lines(machine.out + machine.err))
      EXPECT_FALSE(exec::PercentFromLine(Wide(line))) << line;
  }
}

// The option names the catalog in the root. The same name in the root of the source is refused, as
// the failure cases show, but in a subfolder it is an ordinary file that must be stored without a
// note about hiding.
TEST(Writer, HidingTheCatalogHidesNoFileOfThatNameDeeperDown) {
  FakeMachine machine;
  machine.files["sources/boot.catalog"] = {"eine Datei des Benutzers"};
  ASSERT_EQ(RunWriter(kArgs, machine), 0) << machine.err;
  const std::string bytes(machine.image.begin(), machine.image.end());
  EXPECT_NE(bytes.find("eine Datei des Benutzers"), std::string::npos);
  EXPECT_EQ(machine.out.find("ausgeblendet"), std::string::npos);
}

TEST(Writer, ATreeThousandsOfLevelsDeepIsWrittenAndTakenApart) {
  FakeMachine machine;
  std::string path = "sources";
  for (int level = 0; level < 5000; ++level) {
    path += "/e";
    // Every level gets its own entry, because List would otherwise report no folder to descend
    // into.
    machine.files[path] = {"", true};
  }
  machine.files[path + "/tief.txt"] = {"ganz unten"};
  // On a small stack, as a thread of a Windows program has: nothing may recurse per level.
  int code = -1;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // 64 KiB over 5000 levels leaves about 13 bytes a level, too little for even the smallest useful
  // stack frame, so a recursion per level overflows instead of passing by luck.
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  // Points to locals of the test, which is sound only because the thread is joined before they go
  // out of scope.
  struct Job {
    FakeMachine* machine;
    int* code;
  } job{&machine, &code};
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* data) -> void* {
                  // The function captures nothing, as pthread_create needs a plain function
                  // pointer, so everything it uses comes through this argument or from namespace
                  // scope.
                  auto* job = static_cast<Job*>(data);
                  *job->code = RunWriter(kArgs, *job->machine);
                  return nullptr;
                },
                &job),
            0);
  // Until the join returns, the thread may still be writing code and machine, so neither is read
  // earlier.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(code, 0) << machine.err;
  const std::string bytes(machine.image.begin(), machine.image.end());
  EXPECT_NE(bytes.find("ganz unten"), std::string::npos);
}

TEST(Writer, ARefusedCommandLineWritesNothing) {
  FakeMachine machine;
  std::vector<std::string> args = kArgs;
  args.insert(args.begin(), "-J");
  // A refused command line ends with 2, apart from the 1 of a run that failed. CreateImage must
  // not have been called by then, or a mistyped option could cost an existing image.
  EXPECT_EQ(RunWriter(args, machine), 2);
  EXPECT_FALSE(machine.created);
  EXPECT_NE(machine.err.find("unbekannte Option -J"), std::string::npos);
}

}  // namespace
}  // namespace isowriter
