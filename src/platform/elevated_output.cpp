/*
 * Gets the output of an elevated process back to an unelevated one through a named pipe. The pipe
 * comes first, because its name must exist before a program can be told to write there; then the
 * process is started and its handle kept. That handle identifies the one acceptable client, so the
 * accept loop needs both the pipe and the process. Failures leave as AppError, a declined prompt
 * as its subclass ElevationRefused.
 */
#include "platform/elevated_output.h"

#include <ntsecapi.h>
#include <sddl.h>

#include "platform/shell.h"

namespace platform {
namespace {

constexpr DWORD kPipeBytes = 1 << 20;  // as the console runner's own pipe
bool g_refuseElevation = false;

// The random part of the name, from the system's generator.
std::wstring RandomHex(size_t bytes) {
  std::string random(bytes, '\0');
  if (!RtlGenRandom(random.data(), static_cast<ULONG>(random.size()))) RaiseLastError();
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring text;
  for (const char c : random) {
    // High half first: byte 0xA7 becomes "a7", so 16 bytes give 32 digits.
    text.push_back(kDigits[(static_cast<unsigned char>(c) >> 4) & 0xF]);
    text.push_back(kDigits[static_cast<unsigned char>(c) & 0xF]);
  }
  return text;
}

// "D:P(A;;GA;;;<user>)(A;;GA;;;BA)": full access for the current user and the
// administrators, nothing for anyone else, nothing inherited.
std::wstring UserAndAdministratorsOnly() {
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Out())) RaiseLastError();
  DWORD size = 0;
  // This call is meant to fail and only fills in size; if it fails otherwise, size stays 0 and the
  // next call raises.
  GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  std::string buffer(size, '\0');
  if (!GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) RaiseLastError();
  wchar_t* sid = nullptr;
  // User.Sid points into buffer, so the buffer must outlive this conversion.
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) RaiseLastError();
  const std::wstring sddl = std::wstring(L"D:P(A;;GA;;;") + sid + L")(A;;GA;;;BA)";
  LocalFree(sid);
  return sddl;
}

}  // namespace

ElevationRefused::ElevationRefused() : AppError(SystemErrorText(ERROR_CANCELLED)) {}

OutputPipe CreateOutputPipe() {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(UserAndAdministratorsOnly().c_str(), SDDL_REVISION_1,
                                                            &descriptor, nullptr))
    RaiseLastError();
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
  OutputPipe pipe;
  pipe.name = L"\\\\.\\pipe\\ZhfMediforgeOutput-" + RandomHex(16);
  pipe.server.Reset(CreateNamedPipeW(pipe.name.c_str(),
                                     PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                     PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
                                     kPipeBytes, 0, &attributes));
  // Taken before LocalFree, which may overwrite the last error.
  const DWORD error = GetLastError();
  LocalFree(descriptor);
  if (!pipe.server.Valid()) throw AppError(SystemErrorText(error));
  return pipe;
}

UniqueHandle StartElevatedProcess(const std::wstring& file, const std::wstring& parameters, const std::wstring& folder) {
  if (g_refuseElevation) throw ElevationRefused();
  SHELLEXECUTEINFOW record = ElevatedStartRecord(nullptr, file, folder, parameters);
  record.fMask |= SEE_MASK_NOCLOSEPROCESS;  // waited for, unlike the launcher's programs
  record.nShow = SW_HIDE;                   // a console program: its output goes to the pipe
  if (!ShellExecuteExW(&record)) {
    const DWORD error = GetLastError();
    if (error == ERROR_CANCELLED) throw ElevationRefused();
    throw AppError(SystemErrorText(error));
  }
  // The shell can succeed without handing over a process; then there would be nothing to wait for
  // or to compare the client with.
  if (!record.hProcess) throw AppError(SystemErrorText(ERROR_INVALID_HANDLE));
  return UniqueHandle(record.hProcess);
}

ClientWait AcceptProgramAsClient(HANDLE pipe, HANDLE process, HANDLE cancel, const std::function<void()>& onRefused) {
  // The open handle keeps the system from giving this id to another process meanwhile.
  const DWORD expected = GetProcessId(process);
  UniqueHandle connected(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!connected.Valid()) RaiseLastError();
  for (;;) {
    OVERLAPPED ov{};
    ov.hEvent = connected.Get();
    ResetEvent(connected.Get());
    // A client that came before this call is reported as ERROR_PIPE_CONNECTED, which counts as
    // success and needs no wait.
    bool done = ConnectNamedPipe(pipe, &ov) != FALSE || GetLastError() == ERROR_PIPE_CONNECTED;
    if (!done && GetLastError() != ERROR_IO_PENDING) RaiseLastError();
    if (!done) {
      // The lowest signaled index wins, so a program that connects, writes and exits before this
      // wait still counts as connected and its output is not lost.
      const HANDLE waits[] = {connected.Get(), process, cancel};
      const DWORD woke = WaitForMultipleObjects(3, waits, FALSE, INFINITE);
      if (woke != WAIT_OBJECT_0) {
        // The system still writes to ov and the event, which live in this frame, so the cancelled
        // request must finish before returning.
        CancelIoEx(pipe, &ov);
        DWORD ignored = 0;
        GetOverlappedResult(pipe, &ov, &ignored, TRUE);
        return woke == WAIT_OBJECT_0 + 1 ? ClientWait::ProgramEnded : ClientWait::Cancelled;
      }
      DWORD ignored = 0;
      done = GetOverlappedResult(pipe, &ov, &ignored, FALSE) != FALSE;
      if (!done) RaiseLastError();
    }
    ULONG client = 0;
    if (GetNamedPipeClientProcessId(pipe, &client) && client == expected) return ClientWait::Connected;
    // The only instance has to be freed before the next client can connect.
    DisconnectNamedPipe(pipe);
    if (onRefused) onRefused();
  }
}

void RefuseElevationForTests(bool refuse) { g_refuseElevation = refuse; }

}  // namespace platform
