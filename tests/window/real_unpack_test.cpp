// Page "1. Vorbereitungen" with the real 7-Zip that the release ships: an image made by
// xorriso at build time comes out byte for byte, and a damaged one is reported.
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "media/media_commands.h"
#include "window/linux_tools.h"
#include "window/media_fixture.h"

namespace {

using testing_support::MediaTest;
using testing_support::WindowsPath;
using testing_support::ReadFileBytes;

// Every file below the folder, by its path relative to it, with its bytes; folders as "/".
void Collect(const std::wstring& root, const std::wstring& relative, std::map<std::wstring, std::string>& out) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((root + relative + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    std::wstring path = relative;
    path += name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      path += L'\\';
      out[path].assign(1, '/');  // a folder
      Collect(root, path, out);
    } else {
      out[path] = ReadFileBytes(root + path);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

class RealUnpackTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    for (const wchar_t* file : {L"7z.exe", L"7z.dll"})
      ASSERT_TRUE(CopyFileW((WindowsPath(MEDIFORGE_REAL_7ZIP) + file).c_str(), Tool(file).c_str(), FALSE))
          << "7-Zip is fetched by scripts/test.sh";
    target_ = dir_ + L"Files";
  }
  void Unpack(const char* image) {
    ChooseSource(2);
    SetText(L"edtISOFolder", WindowsPath(std::string(MEDIFORGE_ISO_IMAGES) + image));
    SetText(L"edtTargetDirFiles", target_);
    Click(L"btnStart");
  }
  bool LogHas(const std::wstring& line) {
    ui::LogView& log = form_->Jobs().Log().Memo1();
    for (size_t i = 0; i < log.LineCount(); ++i)
      if (log.Line(i) == line) return true;
    return false;
  }
  std::wstring target_;
};

TEST_F(RealUnpackTest, AnImageWithUmlautsAndADeepPathComesOutByteForByte) {
  Unpack("umlaut.iso");
  EXPECT_EQ(Status(), L"Entpacke Dateien: Fertig.");
  EXPECT_TRUE(LogHas(L"Everything is Ok"));
  std::map<std::wstring, std::string> source, unpacked;
  Collect(WindowsPath(std::string(MEDIFORGE_ISO_IMAGES) + "umlaut-tree") + L"\\", L"", source);
  Collect(target_ + L"\\", L"", unpacked);
  ASSERT_EQ(source.size(), 9u) << "the tree the image was made from";
  EXPECT_TRUE(source == unpacked);
  EXPECT_EQ(unpacked[L"sources\\Ünterordner\\tief\\tiefer\\noch tiefer\\ganz unten\\Datei mit Ümläut.txt"],
            "Grüße aus der Tiefe");
}

TEST_F(RealUnpackTest, ADamagedImageIsReportedAsFailed) {
  Unpack("umlaut-cut.iso");
  EXPECT_EQ(Status(), L"Fehler: Entpacken fehlgeschlagen. Details im Log.");
  EXPECT_FALSE(LogHas(L"Everything is Ok"));
}

// The bar against the data really on disk, sampled ten times a second while the real 7-Zip
// unpacks an image with one file of 2 GB (made here by the Linux tools). 7-Zip sets the
// file to its final length before it writes it; the room the file has on disk is what has
// been written (Wine gives room only as data arrives). Printed for the record.
struct Sample {
  ULONGLONG ms;
  int bar;
  int onDisk;  // percent of the file's bytes on disk
  std::wstring text;
};
std::vector<Sample>* g_samples = nullptr;
std::wstring g_bigFile;
exec::LogPage* g_log = nullptr;
ULONGLONG g_started = 0;
constexpr unsigned long long kBigFile = 2000ull << 20;

TEST_F(RealUnpackTest, TheBarFollowsTheBytesReallyWrittenByTheReal7Zip) {
  const std::string tree = testing_support::UnixPath(dir_ + L"big"), image = testing_support::UnixPath(dir_ + L"big.iso");
  ASSERT_FALSE(tree.empty()) << "runs under Wine";
  ASSERT_TRUE(testing_support::RunLinuxShell(
      "mkdir -p '" + tree + "/sources' && yes 0123456789abcdef | head -c " + std::to_string(kBigFile) + " > '" + tree +
          "/sources/install.wim' && xorriso -as mkisofs -quiet -o '" + image + "' '" + tree + "' 2>/dev/null && rm -rf '" +
          tree + "' && touch '" + testing_support::UnixPath(dir_) + "made'",
      dir_ + L"made"))
      << "the image could not be made";
  std::vector<Sample> samples;
  g_samples = &samples;
  g_bigFile = target_ + L"\\sources\\install.wim";
  g_log = &form_->Jobs().Log();
  g_started = GetTickCount64();
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
    // The room the file has on disk, asked of the open file (Wine's GetCompressedFileSizeW
    // gives the length).
    unsigned long long onDisk = 0;
    const HANDLE file = CreateFileW(g_bigFile.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                    nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      FILE_STANDARD_INFO info{};
      if (GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof(info)))
        onDisk = static_cast<unsigned long long>(info.AllocationSize.QuadPart);
      CloseHandle(file);
    }
    g_samples->push_back({GetTickCount64() - g_started, g_log->ProgressBar1().Position(),
                          static_cast<int>(onDisk * 100 / kBigFile), g_log->lblProgress().Text()});
  });
  ChooseSource(2);
  SetText(L"edtISOFolder", dir_ + L"big.iso");
  SetText(L"edtTargetDirFiles", target_);
  Click(L"btnStart");
  KillTimer(nullptr, timer);
  g_samples = nullptr;
  EXPECT_EQ(Status(), L"Entpacke Dateien: Fertig.");
  EXPECT_TRUE(LogHas(L"Everything is Ok"));

  // The program reads the target's growth every half second and shows a figure from the
  // second reading on; a run nearly over before that leaves nothing for the bar to follow.
  const auto nearlyDone = std::find_if(samples.begin(), samples.end(), [](const Sample& s) { return s.onDisk >= 90; });
  if (nearlyDone != samples.end() && nearlyDone->ms < 1200) {
    DeleteFileW((dir_ + L"big.iso").c_str());
    DeleteFileW(g_bigFile.c_str());
    GTEST_SKIP() << "7-Zip wrote 90 % of the 2 GB in " << nearlyDone->ms << " ms, before the bar's second reading";
  }

  int largestLead = -100, highestBar = 0, movingSamples = 0;
  bool remainingShown = false;
  for (const Sample& s : samples) {
    std::printf("%6llu ms  bar %3d %%  on disk %3d %%  %ls\n", s.ms, s.bar, s.onDisk, s.text.c_str());
    if (s.bar == 100 || s.bar == 0) continue;  // before the first measurement and after the end
    largestLead = std::max(largestLead, s.bar - s.onDisk);
    highestBar = std::max(highestBar, s.bar);
    if (s.onDisk < 100) ++movingSamples;
    EXPECT_LE(s.bar, s.onDisk + 10) << "at " << s.ms << " ms";
    if (s.bar >= 99) {
      EXPECT_GE(s.onDisk, 90) << "at " << s.ms << " ms";
    }
    remainingShown = remainingShown || s.text.find(L"noch etwa") != std::wstring::npos;
  }
  std::printf("samples %zu, largest lead of the bar %d points, highest bar %d %%, remaining time shown: %s\n",
              samples.size(), largestLead, highestBar, remainingShown ? "yes" : "no");
  EXPECT_GT(movingSamples, 0) << "the bar moved while 7-Zip was still writing";
  EXPECT_GE(samples.size(), 10u);
  DeleteFileW((dir_ + L"big.iso").c_str());
  DeleteFileW(g_bigFile.c_str());
}

}  // namespace
