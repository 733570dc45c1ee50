// Walks of whole folder trees: deeper than a recursive walk's stack allows, and the
// unpack's folder sum on a thread of its own while the window answers.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "platform/folder_tree.h"
#include "window/linux_tools.h"
#include "window/media_fixture.h"

namespace {

using testing_support::Exists;
using testing_support::InstallStandin;
using testing_support::MediaTest;
using testing_support::RunLinuxShell;
using testing_support::UnixPath;
using testing_support::WriteFileBytes;

// Creates name inside the open folder (a folder, or a file with a few bytes); the path
// of a deep tree is far longer than any path the system would take whole.
HANDLE CreateInside(HANDLE folder, const std::wstring& name, bool isFolder) {
  UNICODE_STRING text{};
  text.Buffer = const_cast<wchar_t*>(name.c_str());
  text.Length = text.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES object{};
  InitializeObjectAttributes(&object, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK status{};
  HANDLE made = nullptr;
  constexpr ULONG kCreate = 2, kDirectory = 0x1, kSynchronous = 0x20, kNonDirectory = 0x40;
  const NTSTATUS result = NtCreateFile(&made, (isFolder ? FILE_LIST_DIRECTORY : GENERIC_WRITE) | SYNCHRONIZE, &object,
                                       &status, nullptr, FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       kCreate, (isFolder ? kDirectory : kNonDirectory) | kSynchronous, nullptr, 0);
  return NT_SUCCESS(result) ? made : nullptr;
}

using FolderTreeTest = MediaTest;

// Runs the work on a thread whose stack is far too small for a walk that recurses once per
// folder level of the tree below (each level of such a walk takes the best part of a
// kilobyte). Wine resolves a path component by component, so a tree of the depth where a
// recursive walk overflows the usual stack (some 2,400 levels) takes minutes to make there;
// the small stack shows the same with a shallower tree.
void OnSmallStack(const std::function<void()>& work) {
  constexpr SIZE_T kStack = 128 * 1024;
  HANDLE thread = CreateThread(
      nullptr, kStack,
      [](void* param) -> DWORD {
        (*static_cast<const std::function<void()>*>(param))();
        return 0;
      },
      const_cast<std::function<void()>*>(&work), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  ASSERT_TRUE(thread);
  WaitForSingleObject(thread, INFINITE);
  DWORD code = 1;
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  EXPECT_EQ(code, 0u) << "the walk ran out of stack";
}

TEST_F(FolderTreeTest, DeepTreesAreSummedAndDeletedWithoutAStackPerLevel) {
  constexpr int kLevels = 400;
  const std::wstring root = dir_ + L"deep";
  ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
  HANDLE level = CreateFileW(root.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(level, INVALID_HANDLE_VALUE);
  int made = 0;
  for (; made < kLevels; ++made) {
    HANDLE file = CreateInside(level, L"f", false);
    if (!file) break;
    DWORD written = 0;
    WriteFile(file, "abc", 3, &written, nullptr);
    CloseHandle(file);
    HANDLE inner = CreateInside(level, L"d", true);
    CloseHandle(level);
    level = inner;
    if (!level) break;
  }
  if (level) CloseHandle(level);
  ASSERT_EQ(made, kLevels) << "the tree could not be made";
  unsigned long long bytes = 0;
  OnSmallStack([&] { bytes = platform::FolderBytes(root).length; });
  EXPECT_EQ(bytes, 3ull * kLevels);
  platform::DeleteOutcome outcome;
  OnSmallStack([&] { outcome = platform::DeleteFolderTree(*platform::ResolveFolder(root)); });
  EXPECT_TRUE(outcome.Complete()) << (outcome.left.empty() ? L"" : outcome.left[0]);
  EXPECT_FALSE(Exists(root));
}

// Wine looks up every new name in a folder among all it holds, so a hundred thousand files
// are made and removed by the Linux tools, through Wine, the way a user's folder would be
// there already. Waits until the marker file exists.
TEST_F(FolderTreeTest, TheWindowAnswersWhileTheUnpackTargetHoldsAHundredThousandFiles) {
  const std::wstring target = dir_ + L"Files";
  CreateDirectoryW(target.c_str(), nullptr);
  const std::string unixTarget = UnixPath(target);
  ASSERT_FALSE(unixTarget.empty()) << "runs under Wine";
  ASSERT_TRUE(RunLinuxShell("cd '" + unixTarget + "' && seq -f alt%g.txt 100000 | xargs touch && touch ../made",
                            dir_ + L"made"));
  const std::wstring iso = dir_ + L"win10.iso";
  WriteFileBytes(iso, std::string(3000000, 'i'));
  std::string script = "out entpacke\\n\n";
  for (int i = 0; i < 6; ++i)
    script += "bigfile " + testing_support::ScriptPath(target) + "\\neu" + std::to_string(i) + ".bin 400000\nsleep 600\n";
  InstallStandin(Tool(L"7z.exe"), script + "out fertig\\n\nexit 0\n");
  ChooseSource(2);
  SetText(L"edtISOFolder", iso);
  SetText(L"edtTargetDirFiles", target);

  // Another thread sends the window a message again and again and times each answer.
  HWND window = form_->Handle();
  std::atomic<bool> done{false};
  std::atomic<unsigned long long> slowest{0}, slowestWhileUnpacking{0}, answers{0}, answersWhileUnpacking{0};
  // The stand-in's first and last lines mark the time its unpacking runs.
  std::atomic<bool> unpacking{false};
  platform::ConsoleProcess& runner = form_->Jobs().JvCreateProcess1();
  const auto original = runner.onRead;
  runner.onRead = [&unpacking, original](std::wstring_view text, bool newLine) {
    original(text, newLine);
    if (text == L"entpacke") unpacking = true;
    if (text == L"fertig") unpacking = false;
  };
  std::thread prober([&] {
    while (!done) {
      const ULONGLONG sent = GetTickCount64();
      DWORD_PTR result = 0;
      SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result);
      const bool during = unpacking;
      const unsigned long long took = GetTickCount64() - sent;
      if (took > slowest) slowest = took;
      if (during && unpacking) {
        ++answersWhileUnpacking;
        if (took > slowestWhileUnpacking) slowestWhileUnpacking = took;
      }
      ++answers;
      Sleep(10);
    }
  });
  // The bar, looked at every 100 ms from the message loop, as long as the test runs.
  struct Watch {
    ui::ProgressBar* bar;
    bool stopped = false;
    int highest = 0;
  };
  auto watch = std::make_shared<Watch>(Watch{&form_->Jobs().Log().ProgressBar1()});
  std::function<void()> look = [watch, &look] {
    if (watch->stopped) return;
    watch->highest = std::max(watch->highest, watch->bar->Position());
    testing_support::AfterMilliseconds(100, look);
  };
  testing_support::AfterMilliseconds(100, look);
  Click(L"btnStart");
  done = true;
  prober.join();
  watch->stopped = true;
  const int highest = watch->highest;
  EXPECT_EQ(Status(), L"Entpacke Dateien: Fertig.");
  EXPECT_GT(highest, 0) << "the folder was summed during the unpack, and the bar followed it";
  EXPECT_GT(answersWhileUnpacking.load(), 20u) << "the window was asked throughout the unpack";
  EXPECT_TRUE(RunLinuxShell("rm -rf '" + unixTarget + "' && touch '" + UnixPath(dir_) + "removed'", dir_ + L"removed"));
  runner.onRead = original;
  std::printf("[ figure ] slowest answer to a sent message: %llu ms while 7-Zip unpacked, %llu ms in the whole "
              "handler (%llu answers)\n",
              slowestWhileUnpacking.load(), slowest.load(), answers.load());
}

}  // namespace
