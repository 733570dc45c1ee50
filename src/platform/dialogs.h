#pragma once
// Every modal dialog of the program goes through one host, so tests can answer them.
#include <windows.h>

#include <optional>
#include <string>

namespace platform {

enum class MsgKind { Error, Information, Confirmation, Warning, Plain };
// YesNoDefaultNo: a question whose Yes destroys something; Enter answers No.
enum class MsgButtons { Ok, YesNo, OkCancel, YesNoDefaultNo };
enum class MsgResult { Ok, Cancel, Yes, No };

struct FileDialogRequest {
  std::wstring title;         // empty: the system's own title
  std::wstring filter;        // "Description|*.ext|Description|*.*"
  std::wstring initialPath;   // file name or folder to start in
  std::wstring defaultExt;    // without the dot
  bool mustExist = true;      // open dialog: only an existing file can be chosen
};

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  virtual MsgResult Message(HWND owner, const std::wstring& text, MsgKind kind, MsgButtons buttons) = 0;
  virtual std::optional<std::wstring> OpenFile(HWND owner, const FileDialogRequest& request) = 0;
  virtual std::optional<std::wstring> SaveFile(HWND owner, const FileDialogRequest& request) = 0;
  virtual std::optional<std::wstring> BrowseFolder(HWND owner, const std::wstring& startFolder) = 0;
};

// The host in use: the real dialogs unless a test has put its own in place.
DialogHost& Dialogs();
// Puts a host in place (nullptr: back to the real dialogs). The caller keeps ownership.
void SetDialogHost(DialogHost* host);

// The real dialogs.
class SystemDialogs : public DialogHost {
 public:
  MsgResult Message(HWND owner, const std::wstring& text, MsgKind kind, MsgButtons buttons) override;
  std::optional<std::wstring> OpenFile(HWND owner, const FileDialogRequest& request) override;
  std::optional<std::wstring> SaveFile(HWND owner, const FileDialogRequest& request) override;
  std::optional<std::wstring> BrowseFolder(HWND owner, const std::wstring& startFolder) override;
};

// A file-dialog filter with "|" separators in the double-NUL form of the system.
std::wstring FilterForSystem(const std::wstring& filter);

}  // namespace platform
