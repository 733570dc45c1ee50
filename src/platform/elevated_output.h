#pragma once
// The output of a program started elevated. Such a program cannot inherit pipes from this
// unelevated one, so it connects, as a client, to a named pipe this program creates and
// writes its lines there. Only the program started here may feed that pipe.
#include <windows.h>

#include <functional>
#include <string>

#include "platform/error_report.h"
#include "platform/unique_handle.h"

namespace platform {

// The user answered the elevation prompt with No.
class ElevationRefused : public AppError {
 public:
  ElevationRefused();
};

struct OutputPipe {
  UniqueHandle server;  // the read end, for overlapped reads
  std::wstring name;    // \\.\pipe\ZhfMediforgeOutput-<32 hex digits>
};
// A pipe of one instance with a random, unguessable name, created as the first instance
// of that name (a name another process holds fails), without remote clients, open only to
// the current user and the administrators (the elevated program runs as one).
OutputPipe CreateOutputPipe();

// Starts the program through the shell with "runas", as the elevated launcher does, but
// without a window, keeping its process handle to wait for it. Raises ElevationRefused
// when the prompt was refused, an AppError with the system's text on any other failure.
UniqueHandle StartElevatedProcess(const std::wstring& file, const std::wstring& parameters, const std::wstring& folder);

enum class ClientWait { Connected, ProgramEnded, Cancelled };
// Waits until the started program has connected. A client that is another process is
// disconnected at once, before a byte of it is read (its writes fail), onRefused runs,
// and the wait goes on.
ClientWait AcceptProgramAsClient(HANDLE pipe, HANDLE process, HANDLE cancel, const std::function<void()>& onRefused);

// For tests, which cannot answer a real prompt: true makes every elevated start end as if
// the user had refused it.
void RefuseElevationForTests(bool refuse);

}  // namespace platform
