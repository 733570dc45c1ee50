// Page "1. Vorbereitungen" with the real 7-Zip that the release ships: an image made by
// xorriso at build time comes out byte for byte, and a damaged one is reported.
#include <map>

#include "media/media_commands.h"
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

}  // namespace
