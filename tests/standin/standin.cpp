// Stand-in for every outside tool in the tests. Whatever name it is copied to, it records
// its command line, working folder and environment in "<its path>.record", then follows
// the script in "<its path>.script" (when there is one), one command per line:
//   out TEXT      write TEXT to standard output as one block (escapes: \n \r \b \t \0 \a \\ \xHH)
//   err TEXT      the same to standard error
//   lines N TEXT  write N lines "TEXT <i>" in large blocks
//   repeat N TEXT write TEXT N times, without line ends, in large blocks
//   dribble N TEXT write TEXT N times, each as a block of its own
//   sleep MS      pause
//   file PATH     create PATH (relative to the working folder) with a little content
//   waitfile PATH wait until PATH exists (at most a minute)
//   mkdir PATH    create the folder PATH with the folders above it
//   copyself PATH put a copy of the stand-in at PATH (a "downloaded" tool that works)
//   bigfile PATH N  create PATH with N bytes
//   start PATH    start the program at PATH (a copy of the stand-in) without waiting; it
//                 shares this one's standard handles, as a tool's helper does
//   pid           write this process's id to "<its path>.pid"
//   copyfile SRC|DST  copy the file SRC to DST
//   exit CODE     end with CODE
//   ifarg TEXT    the lines up to "endif" run only when the command line holds TEXT
//   intrude PATH  start the stand-in copy at PATH on this one's output pipe and wait for it
// Started with "--pipe NAME" (as the stick writer is), it connects to that named pipe and
// writes all its output there; when a write fails (the reader closed the pipe) it writes
// "<its path>.broken" and ends with 3, as a writer that stops.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

std::wstring SelfPath() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

std::string ToUtf8(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring FromUtf8(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string Ansi(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string ReadAll(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

void Record() {
  std::wstring text = L"--- run\n";
  text += L"cmd=" + std::wstring(GetCommandLineW()) + L"\n";
  wchar_t cwd[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, cwd);
  text += L"cwd=" + std::wstring(cwd) + L"\n";
  wchar_t* env = GetEnvironmentStringsW();
  for (const wchar_t* p = env; *p; p += wcslen(p) + 1) text += L"env=" + std::wstring(p) + L"\n";
  FreeEnvironmentStringsW(env);
  const std::string bytes = ToUtf8(text);
  const std::wstring path = SelfPath() + L".record";
  for (int attempt = 0; attempt < 200; ++attempt) {  // two copies running at once take turns
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
      CloseHandle(file);
      return;
    }
    Sleep(20);
  }
}

std::wstring Unescape(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'\\' || i + 1 >= text.size()) {
      out.push_back(text[i]);
      continue;
    }
    const wchar_t c = text[++i];
    switch (c) {
      case L'n': out.push_back(L'\n'); break;
      case L'r': out.push_back(L'\r'); break;
      case L'b': out.push_back(L'\b'); break;
      case L't': out.push_back(L'\t'); break;
      case L'0': out.push_back(L'\0'); break;
      case L'a': out.push_back(L'\a'); break;
      case L'x':
        if (i + 2 < text.size()) {
          out.push_back(static_cast<wchar_t>(std::stoi(std::wstring(text.substr(i + 1, 2)), nullptr, 16)));
          i += 2;
        }
        break;
      default: out.push_back(c); break;
    }
  }
  return out;
}

// Creates (or replaces) the file with the bytes; the file gets the time of now.
void WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// The "--pipe NAME" argument, or nothing.
const std::wstring& PipeName() {
  static const std::wstring name = [] {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring found;
    for (int i = 1; args && i + 1 < count; ++i)
      if (std::wstring(args[i]) == L"--pipe") found = args[i + 1];
    if (args) LocalFree(args);
    return found;
  }();
  return name;
}

HANDLE g_pipe = INVALID_HANDLE_VALUE;

// Text as the stand-in writes it: UTF-8 into a pipe it was given (as the stick writer does),
// else in the ANSI code page, as console tools do.
std::string Encode(const std::wstring& text) { return PipeName().empty() ? Ansi(text) : ToUtf8(text); }

// The named pipe, connected on first use; it may be busy a while with another client.
HANDLE Pipe(const std::wstring& name) {
  for (int attempt = 0; g_pipe == INVALID_HANDLE_VALUE && attempt < 300; ++attempt) {
    g_pipe = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (g_pipe == INVALID_HANDLE_VALUE) {
      WaitNamedPipeW(name.c_str(), 100);
      Sleep(20);
    }
  }
  return g_pipe;
}

void Write(DWORD which, const std::string& bytes) {
  const std::wstring& pipe = PipeName();
  DWORD written = 0;
  if (pipe.empty()) {
    WriteFile(GetStdHandle(which), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    FlushFileBuffers(GetStdHandle(which));
    return;
  }
  if (!WriteFile(Pipe(pipe), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
    WriteWholeFile(SelfPath() + L".broken", "broken");
    ExitProcess(3);
  }
}

}  // namespace

int wmain() {
  Record();
  const std::wstring script = FromUtf8(ReadAll(SelfPath() + L".script"));
  const std::wstring commandLine = GetCommandLineW();
  bool skipping = false;
  size_t start = 0;
  while (start < script.size()) {
    size_t end = script.find(L'\n', start);
    if (end == std::wstring::npos) end = script.size();
    std::wstring line = script.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    const size_t space = line.find(L' ');
    const std::wstring command = line.substr(0, space);
    const std::wstring argument = space == std::wstring::npos ? L"" : line.substr(space + 1);
    if (command == L"endif") {
      skipping = false;
    } else if (skipping) {
      continue;
    } else if (command == L"ifarg") {
      skipping = commandLine.find(argument) == std::wstring::npos;
    } else if (command == L"intrude") {
      std::wstring intruder = L"\"" + argument + L"\" --pipe " + PipeName();
      STARTUPINFOW si{sizeof(si)};
      PROCESS_INFORMATION pi{};
      if (CreateProcessW(argument.c_str(), intruder.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        WaitForSingleObject(pi.hProcess, 60000);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
      }
    } else if (command == L"out") {
      Write(STD_OUTPUT_HANDLE, Encode(Unescape(argument)));
    } else if (command == L"err") {
      Write(STD_ERROR_HANDLE, Encode(Unescape(argument)));
    } else if (command == L"lines") {
      const size_t cut = argument.find(L' ');
      const long count = std::stol(argument.substr(0, cut));
      const std::string text = cut == std::wstring::npos ? "" : Encode(argument.substr(cut + 1));
      std::string block;
      for (long i = 0; i < count; ++i) {
        block += text + " " + std::to_string(i) + "\r\n";
        if (block.size() > 60000) {
          Write(STD_OUTPUT_HANDLE, block);
          block.clear();
        }
      }
      if (!block.empty()) Write(STD_OUTPUT_HANDLE, block);
    } else if (command == L"repeat" || command == L"dribble") {
      const size_t cut = argument.find(L' ');
      const long count = std::stol(argument.substr(0, cut));
      const std::string text = cut == std::wstring::npos ? "" : Encode(Unescape(argument.substr(cut + 1)));
      if (command == L"dribble") {
        for (long i = 0; i < count; ++i) Write(STD_OUTPUT_HANDLE, text);
      } else if (!text.empty()) {
        // One large block made once and written again and again, so the stand-in itself
        // costs next to nothing.
        const long perBlock = std::max<long>(1, 60000 / static_cast<long>(text.size()));
        std::string block;
        for (long i = 0; i < perBlock; ++i) block += text;
        long left = count;
        for (; left >= perBlock; left -= perBlock) Write(STD_OUTPUT_HANDLE, block);
        if (left > 0) Write(STD_OUTPUT_HANDLE, block.substr(0, static_cast<size_t>(left) * text.size()));
      }
    } else if (command == L"sleep") {
      Sleep(static_cast<DWORD>(std::stoul(argument)));
    } else if (command == L"file") {
      WriteWholeFile(argument, "stand-in");
    } else if (command == L"mkdir") {
      for (size_t cut = argument.find(L'\\'); ; cut = argument.find(L'\\', cut + 1)) {
        CreateDirectoryW(argument.substr(0, cut).c_str(), nullptr);
        if (cut == std::wstring::npos) break;
      }
    } else if (command == L"copyself") {
      CopyFileW(SelfPath().c_str(), argument.c_str(), FALSE);
    } else if (command == L"waitfile") {
      for (int i = 0; i < 600 && GetFileAttributesW(argument.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
    } else if (command == L"bigfile") {
      const size_t cut = argument.rfind(L' ');
      const std::wstring path = argument.substr(0, cut);
      const unsigned long long size = std::stoull(argument.substr(cut + 1));
      HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file != INVALID_HANDLE_VALUE) {
        const std::string block(65536, 'x');
        for (unsigned long long left = size; left > 0;) {
          const DWORD now = static_cast<DWORD>(std::min<unsigned long long>(left, block.size()));
          DWORD written = 0;
          WriteFile(file, block.data(), now, &written, nullptr);
          left -= now;
        }
        CloseHandle(file);
      }
    } else if (command == L"start") {
      std::wstring commandLine = L"\"" + argument + L"\"";
      STARTUPINFOW si{sizeof(si)};
      PROCESS_INFORMATION pi{};
      if (CreateProcessW(argument.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
      }
    } else if (command == L"copyfile") {
      // Written anew rather than copied, so the copy has the time of now, as a made file does.
      const size_t cut = argument.find(L'|');
      WriteWholeFile(argument.substr(cut + 1), ReadAll(argument.substr(0, cut)));
    } else if (command == L"pid") {
      WriteWholeFile(SelfPath() + L".pid", std::to_string(GetCurrentProcessId()));
    } else if (command == L"exit") {
      return std::stoi(argument);
    }
  }
  return 0;
}
