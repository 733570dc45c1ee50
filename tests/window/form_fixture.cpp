/*
 * Drives the real main window from a test's own thread. The fixture makes a temporary program
 * folder and registers the scripted dialogs, then builds the window; clicks are sent as mouse
 * messages and Pump runs what they leave in the queue. Delayed actions come from thread timers, so
 * they run while some message loop is turning, and they share one slot that holds a single pending
 * action. Tear-down goes the other way round: windows, dialog host, folder.
 */
#include "window/form_fixture.h"

#include <atomic>

#include "platform/file_system.h"
#include "platform/folder_tree.h"

namespace testing_support {

// The message is recorded and the hook run before the answers are looked at, so a hook can still
// queue the answer to the very box it was called for.
platform::MsgResult ScriptedDialogs::Message(HWND owner, const std::wstring& text, platform::MsgKind kind,
                                             platform::MsgButtons buttons) {
  messages.push_back({text, kind, buttons, owner && IsWindowVisible(owner)});
  if (onMessage) onMessage();
  if (!answers.empty()) {
    const platform::MsgResult answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // Without a scripted answer both Yes/No forms give Yes, even the one whose default button is No;
  // the others give Ok.
  return buttons == platform::MsgButtons::YesNo || buttons == platform::MsgButtons::YesNoDefaultNo
             ? platform::MsgResult::Yes
             : platform::MsgResult::Ok;
}

// An empty queue and a queued nullopt both count as a cancelled dialog. The request is recorded
// either way.
std::optional<std::wstring> ScriptedDialogs::OpenFile(HWND, const platform::FileDialogRequest& request) {
  fileRequests.push_back(request);
  if (files.empty()) return std::nullopt;
  auto answer = files.front();
  files.pop_front();
  return answer;
}

// Shares the queue and the record with OpenFile, so a script lists both kinds in the order they
// come up.
std::optional<std::wstring> ScriptedDialogs::SaveFile(HWND owner, const platform::FileDialogRequest& request) {
  return OpenFile(owner, request);
}

std::optional<std::wstring> ScriptedDialogs::BrowseFolder(HWND, const std::wstring&) {
  if (folders.empty()) return std::nullopt;
  auto answer = folders.front();
  folders.pop_front();
  return answer;
}

bool Pump() {
  bool quit = false;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The quit message is taken out of the queue here, so a later Pump does not report it again.
      quit = true;
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return quit;
}

void ClickAt(HWND hwnd, POINT pt) {
  const LPARAM at = MAKELPARAM(pt.x, pt.y);
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, at);
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
}

void ClickCentre(HWND hwnd, const RECT& rc) {
  ClickAt(hwnd, POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
}

void DeleteTree(const std::wstring& path) { platform::DeleteFolderTree(path); }

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// A file that cannot be opened reads the same as an empty one; use Exists to tell them apart.
std::string ReadFileBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  // The failure value has every bit set, so the folder bit alone would also be true for a missing
  // path.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void MakeFolders(const std::wstring& path) {
  // Starting at 3 skips the root: for C:\a\b the first cut is at 4 and makes C:\a, then the last
  // call makes C:\a\b.
  for (size_t cut = path.find(L'\\', 3); cut != std::wstring::npos; cut = path.find(L'\\', cut + 1))
    CreateDirectoryW(path.substr(0, cut).c_str(), nullptr);
  CreateDirectoryW(path.c_str(), nullptr);
}

namespace {
std::function<void()> g_delayed;
void CALLBACK RunDelayed(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  // The slot is emptied before the action runs, because the action may arm the next delay itself,
  // as LookAgain does.
  auto action = std::move(g_delayed);
  g_delayed = nullptr;
  if (action) action();
}
}  // namespace

void AfterMilliseconds(UINT ms, std::function<void()> action) {
  g_delayed = std::move(action);
  SetTimer(nullptr, 0, ms, RunDelayed);
}

namespace {
struct Poll {
  std::function<bool()> condition;
  std::function<void()> action;
  ULONGLONG deadline;
};
// Each round's lambda holds the shared pointer, which keeps the poll alive between timers. The
// action also runs at the deadline, with the condition still false.
void LookAgain(std::shared_ptr<Poll> poll) {
  AfterMilliseconds(100, [poll] {
    if (poll->condition() || GetTickCount64() >= poll->deadline) poll->action();
    else LookAgain(poll);
  });
}
}  // namespace

void WhenTrue(std::function<bool()> condition, std::function<void()> action, UINT timeoutMs) {
  LookAgain(std::make_shared<Poll>(Poll{std::move(condition), std::move(action), GetTickCount64() + timeoutMs}));
}

void FormTest::SetUp() {
  static std::atomic<int> counter{0};
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  dir_ = std::wstring(temp) + L"zhf-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(counter++) + L"\\";
  DeleteTree(dir_.substr(0, dir_.size() - 1));
  ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((dir_ + L"Tools").c_str(), nullptr));
  platform::SetDialogHost(&dialogs_);
}

// The CPU window goes first, since it was built on the form's handle.
void FormTest::TearDown() {
  cpuInfo_.reset();
  form_.reset();
  Pump();
  platform::SetDialogHost(nullptr);
  DeleteTree(dir_.substr(0, dir_.size() - 1));
}

app::TForm1& FormTest::MakeForm(const std::wstring& subFolder, app::TForm1::Appearance appearance) {
  std::wstring folder = dir_;
  if (!subFolder.empty()) {
    folder += subFolder + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
  }
  cpuInfo_.reset();
  form_ = std::make_unique<app::TForm1>(folder + L"zhfWinMediforge.exe", appearance);
  cpuInfo_ = std::make_unique<sysinfo::TForm2>(form_->Handle());
  form_->SetCpuInfoWindow(cpuInfo_.get());
  return *form_;
}

void FormTest::ShowForm() {
  form_->Show();
  Pump();
}

void FormTest::CloseForm() {
  SendMessageW(form_->Handle(), WM_CLOSE, 0, 0);
  // Runs the messages left by the close while the form object still exists.
  Pump();
  cpuInfo_.reset();
  form_.reset();
  Pump();
}

void FormTest::ClickMenu(size_t index) {
  ui::CategoryButtons& menu = form_->CategoryButtons1();
  ClickCentre(menu.Handle(), menu.ItemRect(index));
  Pump();
}

}  // namespace testing_support
