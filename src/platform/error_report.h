#pragma once
// The program's one error boundary: a handler's failure is shown in the error dialog and
// the program goes on.
#include <windows.h>

#include <exception>
#include <functional>
#include <string>

namespace platform {

class AppError : public std::exception {
 public:
  explicit AppError(std::wstring message) : message_(std::move(message)) {}
  const std::wstring& Message() const { return message_; }
  const char* what() const noexcept override { return "AppError"; }

 private:
  std::wstring message_;
};

// Ends a handler without a report: the window is closing and the handler starts nothing
// new. Clean-up steps still run as the exception passes them.
class HandlerStopped {};

// The system's text for an error code, without the trailing line break.
std::wstring SystemErrorText(DWORD code);
// Raises an AppError with the system's text for GetLastError().
[[noreturn]] void RaiseLastError();

// Runs a handler; an exception it raises is shown in the error dialog (HandlerStopped
// ends it quietly).
void ReportErrors(const std::function<void()>& handler);

}  // namespace platform
