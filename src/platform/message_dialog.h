#pragma once
// The standard message dialog with German captions and buttons on any system language.
#include "platform/dialogs.h"

namespace platform {

const wchar_t* CaptionFor(MsgKind kind);
MsgResult ShowMessageDialog(HWND owner, const std::wstring& text, MsgKind kind, MsgButtons buttons);

}  // namespace platform
