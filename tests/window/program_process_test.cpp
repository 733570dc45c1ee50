// The built program as a process of its own: started from a folder whose path holds a
// blank or a character that changes a command line, it shows its German error box and
// ends by itself once the box is confirmed.
#include "window/form_fixture.h"

namespace {

using testing_support::FormTest;
using testing_support::IsFolder;

// The program lies one folder above the test programs in the build tree.
std::wstring BuiltProgram() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path = self;
  // The first cut removes the file name, the second the last folder but not its backslash:
  // C:\b\tests\t.exe becomes C:\b\tests, then C:\b\.
  path.resize(path.find_last_of(L'\\'));
  path.resize(path.find_last_of(L'\\') + 1);
  return path + L"zhfWinMediforge.exe";
}

// Carries data both ways through the callback's LPARAM: the caller sets pid, FindBox fills in box,
// which stays null until a match.
struct FoundBox {
  DWORD pid;
  HWND box;
};

BOOL CALLBACK FindBox(HWND hwnd, LPARAM param) {
  auto* found = reinterpret_cast<FoundBox*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  // EnumWindows visits the top-level windows of other programs too, hence the process id. #32770
  // is the window class of Windows dialogs, message boxes included.
  if (pid == found->pid && std::wstring(cls) == L"#32770" && IsWindowVisible(hwnd)) {
    found->box = hwnd;
    // FALSE ends the enumeration at the first match, so the caller goes by box and not by the
    // result of EnumWindows.
    return FALSE;
  }
  return TRUE;
}

std::wstring TextOf(HWND hwnd) {
  wchar_t text[512] = {};
  GetWindowTextW(hwnd, text, 512);
  return text;
}

BOOL CALLBACK CollectTexts(HWND hwnd, LPARAM param) {
  // The bar after each text marks its end, so a search for "|OK|" finds only a control whose
  // entire text is OK.
  reinterpret_cast<std::wstring*>(param)->append(TextOf(hwnd) + L"|");
  return TRUE;
}

using ProgramProcessTest = FormTest;

TEST_F(ProgramProcessTest, UnusableProgramFolderShowsTheGermanErrorBoxAndTheProgramEndsByItself) {
  constexpr const wchar_t* kRefused =
      L"Der Pfad enthält ungültige Zeichen (& ^ % | < > ( ) , ; = !). Bitte Kopieren Sie das Tool in ein Verzeichnis "
      L"wie \"C:\\zhfWinMediforge\". Abbruch.";
  const struct {
    const wchar_t* folder;
    const wchar_t* message;
  } cases[] = {
      {L"My Tools", L"Der Pfad enthält Leerzeichen. Bitte Kopieren Sie das Tool in ein Verzeichnis wie "
                    L"\"C:\\zhfWinMediforge\". Abbruch."},
      {L"A&B", kRefused},
      {L"100%", kRefused},
      {L"a^b", kRefused},
      {L"a(b", kRefused},
      {L"a)b", kRefused},
      {L"a,b", kRefused},
      {L"a;b", kRefused},
      {L"a=b", kRefused},
      {L"a!b", kRefused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.folder));
    const std::wstring folder = dir_ + c.folder + L"\\";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((folder + L"Tools").c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(BuiltProgram().c_str(), (folder + L"zhfWinMediforge.exe").c_str(), FALSE))
        << "missing: " << testing::PrintToString(BuiltProgram());

    // Quotation marks keep a path such as My Tools together as one program name. The string is not
    // const because CreateProcessW may write to the buffer.
    std::wstring command = L"\"" + folder + L"zhfWinMediforge.exe\"";
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi));

    FoundBox found{pi.dwProcessId, nullptr};
    // Looks every 100 ms, at most 300 times, so about 30 seconds, and stops as soon as the box is
    // there.
    for (int i = 0; i < 300 && !found.box; ++i) {
      Sleep(100);
      EnumWindows(FindBox, reinterpret_cast<LPARAM>(&found));
    }
    ASSERT_NE(found.box, nullptr) << "no message box appeared";
    EXPECT_EQ(TextOf(found.box), L"Fehler");
    std::wstring texts;
    EnumChildWindows(found.box, CollectTexts, reinterpret_cast<LPARAM>(&texts));
    EXPECT_NE(texts.find(c.message), std::wstring::npos) << testing::PrintToString(texts);
    EXPECT_NE(texts.find(L"|OK|"), std::wstring::npos);

    // Posted rather than sent, so the test does not wait on the other process here but in the
    // timed wait below.
    PostMessageW(found.box, WM_COMMAND, IDOK, 0);  // the user confirms
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0) << "the program did not end by itself";
    // Starts at 1 so that a failed query cannot pass for a clean exit.
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(code, 0u);
    // The three folders are expected even though the program refused its path.
    for (const wchar_t* name : {L"Files", L"ISO", L"WIM"}) EXPECT_TRUE(IsFolder(folder + name)) << name;
  }
}

}  // namespace
