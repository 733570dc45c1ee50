/*
 * Turns system error codes into AppError exceptions and, at the boundary, turns exceptions that
 * reach it into a dialog.
 */
#include "platform/error_report.h"

#include "platform/dialogs.h"

namespace platform {

std::wstring SystemErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length && buffer ? std::wstring(buffer, length) : L"Systemfehler " + std::to_wstring(code);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  return text;
}

// Must directly follow the failed call, since other system calls in between can change the last
// error.
void RaiseLastError() { throw AppError(SystemErrorText(GetLastError())); }

namespace {

std::wstring Widen(const char* text) {
  std::wstring out;
  // Going through unsigned char keeps byte 0xE4 at U+00E4; a signed char would widen to 0xFFE4.
  for (const char* p = text; p && *p; ++p) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
  return out;
}

void Show(const std::wstring& text) {
  Dialogs().Message(GetActiveWindow(), text, MsgKind::Error, MsgButtons::Ok);
}

}  // namespace

void ReportErrors(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const HandlerStopped&) {
  } catch (const AppError& e) {
    // AppError is caught ahead of its base std::exception because its what() is a fixed word and
    // the real text is in Message().
    Show(e.Message());
  } catch (const std::exception& e) {
    Show(Widen(e.what()));
  } catch (...) {
    Show(L"Unbekannter Fehler.");
  }
}

}  // namespace platform
