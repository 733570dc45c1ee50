/*
 * Puts up a MessageBoxW box and swaps its button texts through a hook on the calling thread.
 * ShowMessageDialog builds the flags, installs the hook and then blocks in the box; the first
 * activation runs RenameButtons, which changes the texts and removes the hook. The handle in
 * t_hook is shared by both, and null in it means that no hook is left to remove.
 */
#include "platform/message_dialog.h"

namespace platform {
namespace {

// Per thread, like the hook itself: boxes shown by two threads at once do not touch each other's
// handle.
thread_local HHOOK t_hook = nullptr;

// Renames the buttons the moment the box is activated, before it is first painted.
LRESULT CALLBACK RenameButtons(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    HWND box = reinterpret_cast<HWND>(wParam);
    static constexpr struct {
      int id;
      const wchar_t* text;
    } kButtons[] = {{IDOK, L"OK"}, {IDCANCEL, L"Abbrechen"}, {IDYES, L"&Ja"}, {IDNO, L"&Nein"}};
    // A box has only some of these buttons; GetDlgItem gives null for the others, and they are
    // skipped.
    for (const auto& b : kButtons)
      if (HWND button = GetDlgItem(box, b.id)) SetWindowTextW(button, b.text);
    // One activation is enough. A hook left in place would also rename buttons in the next window
    // this thread activates.
    UnhookWindowsHookEx(t_hook);
    t_hook = nullptr;
    return 0;
  }
  return CallNextHookEx(t_hook, code, wParam, lParam);
}

}  // namespace

const wchar_t* CaptionFor(MsgKind kind) {
  switch (kind) {
    case MsgKind::Error: return L"Fehler";
    case MsgKind::Information: return L"Informationen";
    case MsgKind::Confirmation: return L"Bestätigen";
    case MsgKind::Warning: return L"Warnung";
    case MsgKind::Plain: break;
  }
  return L"ZEITHOF Windows-Mediforge 4.0";
}

MsgResult ShowMessageDialog(HWND owner, const std::wstring& text, MsgKind kind, MsgButtons buttons) {
  UINT flags = MB_APPLMODAL | MB_SETFOREGROUND;
  switch (kind) {
    case MsgKind::Error: flags |= MB_ICONERROR; break;
    case MsgKind::Information: flags |= MB_ICONINFORMATION; break;
    case MsgKind::Confirmation: flags |= MB_ICONQUESTION; break;
    case MsgKind::Warning: flags |= MB_ICONWARNING; break;
    case MsgKind::Plain: break;
  }
  switch (buttons) {
    case MsgButtons::Ok: flags |= MB_OK; break;
    case MsgButtons::YesNo: flags |= MB_YESNO; break;
    case MsgButtons::OkCancel: flags |= MB_OKCANCEL; break;
    case MsgButtons::YesNoDefaultNo: flags |= MB_YESNO | MB_DEFBUTTON2; break;
  }
  t_hook = SetWindowsHookExW(WH_CBT, RenameButtons, nullptr, GetCurrentThreadId());
  const int answer = MessageBoxW(owner, text.c_str(), CaptionFor(kind), flags);
  // Still set only when no activation came, for example because MessageBoxW failed and returned 0.
  if (t_hook) {
    UnhookWindowsHookEx(t_hook);
    t_hook = nullptr;
  }
  switch (answer) {
    case IDYES: return MsgResult::Yes;
    case IDNO: return MsgResult::No;
    case IDOK: return MsgResult::Ok;
    default:
      // Cancelled, or no box at all (0): the refusing answer, never one that goes on.
      return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoDefaultNo ? MsgResult::No : MsgResult::Cancel;
  }
}

}  // namespace platform
