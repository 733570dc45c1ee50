#pragma once
// What a page may ask of the main window: the program folder, the status line, messages,
// running outside programs, the installation files chosen on the first page, and showing
// another page. Pages know this and nothing else of the main window.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace host {

// The pages of the main window, in the order of its page control.
enum class MainPage { Prepare = 0, Iso = 1, Usb = 2, Tools = 3, Downloads = 4, Updates = 5, Log = 6, Setup = 7 };

// One run of a console program whose output goes into the log.
struct OutputRun {
  std::wstring commandLine;
  std::optional<std::wstring> folder;     // none: the folder of the previous run stays
  std::vector<std::wstring> environment;  // NAME=value entries the runner keeps from now on
  // For a program that prints no progress: the bar follows the bytes this folder gains
  // against the bytes expected.
  std::wstring growthFolder;
  unsigned long long expectedBytes = 0;
};

struct RunResult {
  DWORD exitCode = 0;
  bool cancelled = false;  // the user ended the program with "Abbrechen"
};


class PageHost {
 public:
  // The program folder, with a trailing backslash.
  virtual const std::wstring& AppDir() const = 0;
  // The window that owns dialogs and shell windows the pages open.
  virtual HWND OwnerWindow() const = 0;

  virtual void SetStatus(const std::wstring& text) = 0;
  // A line of the program's own at the end of the log.
  virtual void AppendToLog(const std::wstring& line) = 0;
  // An error box (error symbol, OK).
  virtual void ShowError(const std::wstring& text) = 0;
  // Any other message box; returns the button the user chose.
  virtual platform::MsgResult ShowMessage(const std::wstring& text, platform::MsgKind kind,
                                          platform::MsgButtons buttons) = 0;
  virtual void ShowPage(MainPage page) = 0;
  virtual void ShowCpuInfo() = 0;
  // Opens the Tools sub-page of that link of the Tools menu, as a click on the link does.
  virtual void OpenToolsLink(const std::wstring& key) = 0;

  // Copies with the shell; on failure the status line says the copy was cut short.
  virtual bool ShellCopy(const std::wstring& source, const std::wstring& target) = 0;
  // Runs the program hidden with its output in the log; returns when it has ended.
  virtual RunResult RunWithOutput(const OutputRun& run) = 0;
  // Runs the program elevated (it needs administrator rights) and waits for it as
  // RunWithOutput does, its UTF-8 output in the log. Raises platform::ElevationRefused when
  // the user refuses the prompt.
  virtual RunResult RunElevatedWithOutput(const std::wstring& file, const std::wstring& parameters) = 0;
  // False, after the error box that a second start gets, while the log's runner is busy
  // with a job: a handler asks before it changes the status line, the page or any file.
  virtual bool RunnerFree() = 0;
  // Runs the program in a console window of its own; with wait, returns when it ended.
  virtual void RunAndWait(const std::wstring& commandLine, const std::wstring& folder, bool wait) = 0;
  // Starts the program elevated; the status line tells whether the shell started it.
  virtual bool LaunchProgram(const std::wstring& file, const std::wstring& folder, const std::wstring& parameters) = 0;
  // Lets the window repaint and take input once before a long step.
  virtual void ProcessMessages() = 0;
  // Keeps the window answering until done() holds; whoever makes it hold posts a message
  // to the owner window then, so the wait notices at once.
  virtual void WaitUntil(const std::function<bool()>& done) = 0;

  // The folder that holds (or is to hold) the installation files, as chosen on the first page.
  virtual std::wstring InstallationFilesFolder() = 0;
  virtual bool FolderSourceSelected() = 0;

 protected:
  ~PageHost() = default;
};

}  // namespace host
