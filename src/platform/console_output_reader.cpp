// The reader side of the console component: the thread that reads a run's output pipe,
// turns its bytes into lines and hands them to the owner's thread, then waits for the end.
#include <algorithm>
#include <memory>
#include <string>

#include "platform/console_process.h"
#include "platform/elevated_output.h"
#include "platform/utf8.h"

namespace platform {
namespace {

constexpr size_t kReadBytes = 64 * 1024;  // what one read takes at most; it returns what is there

// Into text, which has room for one character per byte: no code page makes more.
std::wstring_view AnsiToWide(const char* bytes, DWORD count, wchar_t* text) {
  if (count == 0) return {};
  const int length = MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(count), text, static_cast<int>(count));
  return std::wstring_view(text, static_cast<size_t>(std::max(length, 0)));
}

// UTF-8 read block by block: a character cut in two by a block's end waits for its rest.
class Utf8Blocks {
 public:
  std::wstring Take(const char* bytes, DWORD count) {
    held_.append(bytes, count);
    const size_t whole = CompleteUtf8Length(held_);
    std::wstring text = FromUtf8(std::string_view(held_).substr(0, whole));
    held_.erase(0, whole);
    return text;
  }

 private:
  std::string held_;
};

}  // namespace

// Reads until the pipe ends or the program ends, whichever comes first. A helper the
// program started may hold the pipe long after: once the program has ended, what the pipe
// holds now is delivered, without waiting for more, and then the end. When the cancel
// event is set, the pipe is closed at once and the end is that of the program.
void ConsoleProcess::ReadOutput(UniqueHandle pipe, HANDLE process, bool utf8, bool keepTabs) {
  // Bytes become text and lines here, on the reader's thread; the owner's thread only
  // hands each text on.
  ConsoleLineAssembler assembler(keepTabs);
  ConsoleDeliveries block;
  std::vector<char> buffer(kReadBytes);
  const std::unique_ptr<wchar_t[]> text(new wchar_t[kReadBytes]);
  Utf8Blocks utf8Text;
  UniqueHandle readDone(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  auto deliver = [&](DWORD got) {
    if (got == 0) return;
    if (utf8) assembler.Feed(utf8Text.Take(buffer.data(), got), block);
    else assembler.Feed(AnsiToWide(buffer.data(), got, text.get()), block);
    Hand(block);
  };
  // Starts a read; true when it is pending, with got set when it finished at once.
  auto startRead = [&](OVERLAPPED& ov, DWORD& got, bool& ended, DWORD most) {
    ov = OVERLAPPED{};
    ov.hEvent = readDone.Get();
    ResetEvent(readDone.Get());
    got = 0;
    if (ReadFile(pipe.Get(), buffer.data(), most, &got, &ov)) return false;
    if (GetLastError() == ERROR_IO_PENDING) return true;
    ended = true;  // broken pipe: every writer has gone
    return false;
  };
  bool pipeEnded = !readDone.Valid();
  bool programEnded = false;
  bool cancelled = false;
  while (!pipeEnded && !closing_) {
    OVERLAPPED ov;
    DWORD got = 0;
    if (!startRead(ov, got, pipeEnded, static_cast<DWORD>(buffer.size()))) {
      if (!pipeEnded && got == 0) pipeEnded = true;  // a finished read of nothing: the end
      deliver(got);
      continue;
    }
    const HANDLE waits[] = {readDone.Get(), process, cancel_.Get()};
    const DWORD woke = WaitForMultipleObjects(3, waits, FALSE, INFINITE);
    if (woke != WAIT_OBJECT_0) {
      // The program has ended, or is to stop: take back the read, keeping what it got.
      CancelIoEx(pipe.Get(), &ov);
      programEnded = woke == WAIT_OBJECT_0 + 1;
      cancelled = !programEnded;
    }
    if (!GetOverlappedResult(pipe.Get(), &ov, &got, TRUE)) {
      if (GetLastError() != ERROR_OPERATION_ABORTED) pipeEnded = true;
      got = 0;
    } else if (got == 0 && !programEnded && !cancelled) {
      pipeEnded = true;
    }
    deliver(got);
    if (programEnded || cancelled) break;
  }
  // What the pipe holds at the end of the program, and no more: a helper that goes on
  // writing does not hold the end back.
  DWORD left = 0;
  if (programEnded && !pipeEnded && !PeekNamedPipe(pipe.Get(), nullptr, 0, nullptr, &left, nullptr)) left = 0;
  while (left > 0 && !closing_) {
    OVERLAPPED ov;
    DWORD got = 0;
    bool ended = false;
    if (startRead(ov, got, ended, std::min<DWORD>(left, static_cast<DWORD>(buffer.size()))) &&
        !GetOverlappedResult(pipe.Get(), &ov, &got, TRUE))
      break;
    if (ended || got == 0) break;
    deliver(got);
    left -= std::min(left, got);
  }
  pipe.Reset();  // a program still writing finds its pipe gone now
  WaitOnly(process);
}

void ConsoleProcess::ReadElevatedOutput(UniqueHandle pipe, HANDLE process, bool keepTabs) {
  const auto say = [this](const wchar_t* text) {
    ConsoleDeliveries notice;
    notice.Add(text, true);
    Hand(notice);
  };
  const auto refused = [&say] { say(kForeignClientRefused); };
  ClientWait wait = ClientWait::ProgramEnded;
  try {
    wait = AcceptProgramAsClient(pipe.Get(), process, cancel_.Get(), refused);
  } catch (const AppError&) {
    // The pipe failed before the program connected: it finds no pipe and ends.
  }
  if (wait == ClientWait::Connected) {
    ReadOutput(std::move(pipe), process, true, keepTabs);
    return;
  }
  if (wait == ClientWait::ProgramEnded) say(kNoOutputConnection);
  pipe.Reset();
  WaitOnly(process);
}

void ConsoleProcess::WaitOnly(HANDLE process) {
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  HandEnd(code);
}

}  // namespace platform
