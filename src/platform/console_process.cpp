#include "platform/console_process.h"

#include <algorithm>
#include <memory>

#include "platform/elevated_output.h"
#include "platform/environment_block.h"
#include "platform/error_report.h"
#include "platform/unique_handle.h"

namespace platform {
namespace {

constexpr UINT kWakeMessage = WM_APP + 1;  // output or the end is waiting in the queue
// The child writes on while a block is turned into lines: with the system's small default
// pipe it waited for the reader after every few kilobytes.
constexpr DWORD kPipeBytes = 1 << 20;
constexpr size_t kSpareBlocks = 4;  // emptied blocks kept for the reader to fill again
constexpr const wchar_t* kSinkClass = L"ZhfMediforgeConsoleSink";

// The output pipe: a named one, so that its read end can wait for data and for the end
// of the program at once (an anonymous pipe can only block). Only the child's write end
// is inheritable; the pipe takes no second writer and no remote one.
void OpenOutputPipe(UniqueHandle& readEnd, UniqueHandle& writeEnd, SECURITY_ATTRIBUTES& inherit) {
  static std::atomic<unsigned> counter{0};
  const std::wstring name = L"\\\\.\\pipe\\ZhfMediforgeOutput-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(++counter) + L"-" + std::to_wstring(GetTickCount64());
  readEnd.Reset(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                 PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
                                 kPipeBytes, 0, nullptr));
  if (!readEnd.Valid()) RaiseLastError();
  writeEnd.Reset(CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!writeEnd.Valid()) RaiseLastError();
}

// Whether the job has no program running any more; false also when it cannot be asked.
bool JobEmpty(HANDLE job) {
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
  const BOOL asked = QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof(info), nullptr);
  return asked && info.ActiveProcesses == 0;
}

std::vector<std::wstring> OwnEnvironment() {
  wchar_t* block = GetEnvironmentStringsW();
  std::vector<std::wstring> entries = SplitEnvironmentBlock(block);
  FreeEnvironmentStringsW(block);
  return entries;
}

}  // namespace

ConsoleProcess::ConsoleProcess() : cancel_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  static const ATOM atom = [] {
    WNDCLASSEXW wc{sizeof(wc)};
    wc.lpfnWndProc = SinkProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kSinkClass;
    return RegisterClassExW(&wc);
  }();
  (void)atom;
  sink_ = CreateWindowExW(0, kSinkClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(sink_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

ConsoleProcess::~ConsoleProcess() {
  // A run still going on is waited for; its deliveries are dropped. An elevated child is
  // told to stop (its pipe closes); any other ends with its job, or runs to its end.
  closing_ = true;
  SetEvent(cancel_.Get());
  if (worker_.joinable()) worker_.join();
  SetWindowLongPtrW(sink_, GWLP_USERDATA, 0);
  DestroyWindow(sink_);
}

void ConsoleProcess::Run() {
  if (state_ != State::Ready)
    throw AppError(kSecondStartRefused);

  UniqueHandle readEnd, writeEnd, nul;
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof(si);
  if (startupWindow == StartupWindow::Hidden) {
    si.StartupInfo.dwFlags |= STARTF_USESHOWWINDOW;
    si.StartupInfo.wShowWindow = SW_HIDE;
  }
  std::vector<HANDLE> inherited;
  if (redirect) {
    OpenOutputPipe(readEnd, writeEnd, inherit);
    nul.Reset(
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
    si.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = nul.Get();
    si.StartupInfo.hStdOutput = writeEnd.Get();
    si.StartupInfo.hStdError = writeEnd.Get();
    inherited = {writeEnd.Get()};
    if (nul.Valid()) inherited.push_back(nul.Get());
  }

  // Inheritance is limited to exactly the child's pipe ends.
  std::unique_ptr<char[]> attributeStorage;
  if (!inherited.empty()) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    attributeStorage = std::make_unique<char[]>(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeStorage.get());
    if (InitializeProcThreadAttributeList(list, 1, 0, &size) &&
        UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                  inherited.size() * sizeof(HANDLE), nullptr, nullptr))
      si.lpAttributeList = list;
  }

  std::wstring environmentBlock;
  if (!environment.empty()) environmentBlock = EnvironmentBlock(MergeEnvironment(OwnEnvironment(), environment));

  DWORD flags = CREATE_UNICODE_ENVIRONMENT;
  if (ownProcessTree) flags |= CREATE_SUSPENDED;  // into its job before it can start anything
  if (si.lpAttributeList) flags |= EXTENDED_STARTUPINFO_PRESENT;
  if (startupWindow == StartupWindow::Hidden) flags |= CREATE_NO_WINDOW;
  std::wstring command = commandLine;
  PROCESS_INFORMATION pi{};
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, redirect ? TRUE : FALSE, flags,
                                      environmentBlock.empty() ? nullptr : environmentBlock.data(),
                                      currentDirectory.empty() ? nullptr : currentDirectory.c_str(),
                                      &si.StartupInfo, &pi);
  const DWORD error = GetLastError();
  if (si.lpAttributeList) DeleteProcThreadAttributeList(si.lpAttributeList);
  if (!started) throw AppError(SystemErrorText(error));
  job_ = nullptr;
  if (ownProcessTree) {
    UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job.Valid() &&
        SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits)) &&
        AssignProcessToJobObject(job.Get(), pi.hProcess)) {
      job_ = job.Get();
      jobs_.push_back(std::move(job));
    }
    ResumeThread(pi.hThread);
  }
  CloseHandle(pi.hThread);  // nothing more is done with the child's thread
  writeEnd.Reset();  // else the reader never sees the end of the output
  nul.Reset();

  if (worker_.joinable()) worker_.join();
  process_.Reset(pi.hProcess);
  ResetEvent(cancel_.Get());
  elevated_ = false;
  state_ = waitForTerminate ? State::Waiting : State::Running;
  if (redirect) {
    worker_ = std::thread(&ConsoleProcess::ReadOutput, this, std::move(readEnd), pi.hProcess, utf8Output, keepTabs);
  } else {
    worker_ = std::thread(&ConsoleProcess::WaitOnly, this, pi.hProcess);
  }
}

void ConsoleProcess::RunElevated(const std::wstring& file, const std::wstring& parameters) {
  if (state_ != State::Ready) throw AppError(kSecondStartRefused);
  OutputPipe pipe = CreateOutputPipe();
  const std::wstring withPipe = L"--pipe " + pipe.name + (parameters.empty() ? L"" : L" " + parameters);
  commandLine = L"\"" + file + L"\" " + withPipe;  // what the log and the page see of the run
  UniqueHandle process = StartElevatedProcess(file, withPipe, currentDirectory);
  job_ = nullptr;
  if (worker_.joinable()) worker_.join();
  ResetEvent(cancel_.Get());
  elevated_ = true;
  const HANDLE child = process.Get();
  process_ = std::move(process);
  state_ = State::Waiting;
  worker_ = std::thread(&ConsoleProcess::ReadElevatedOutput, this, std::move(pipe.server), child, keepTabs);
}

unsigned long long ConsoleProcess::BytesRead() const {
  if (state_ == State::Ready || !process_.Valid()) return 0;
  if (job_) {
    JOBOBJECT_BASIC_AND_IO_ACCOUNTING_INFORMATION accounting{};
    if (QueryInformationJobObject(job_, JobObjectBasicAndIoAccountingInformation, &accounting, sizeof(accounting),
                                  nullptr))
      return accounting.IoInfo.ReadTransferCount;
  }
  IO_COUNTERS counters{};
  return GetProcessIoCounters(process_.Get(), &counters) ? counters.ReadTransferCount : 0;
}

bool ConsoleProcess::Terminate() {
  if (state_ == State::Ready || !process_.Valid()) return false;
  // A program that has ended on its own (its end not yet delivered) is not cancelled, even
  // while helpers it left behind still run; they end with its job, as always.
  if (WaitForSingleObject(process_.Get(), 0) == WAIT_OBJECT_0) return false;
  // An elevated child cannot be ended from here; it stops when its pipe is closed.
  if (elevated_) return SetEvent(cancel_.Get()) != FALSE;
  if (job_) return TerminateJobObject(job_, 1) != FALSE;
  return TerminateProcess(process_.Get(), 1) != FALSE;
}

void ConsoleProcess::Hand(ConsoleDeliveries& block) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    pending_.push_back(std::move(block));
    block = ConsoleDeliveries();
    if (!spare_.empty()) {
      block = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  Wake(false);
}

void ConsoleProcess::HandEnd(DWORD exitCode) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    endPending_ = true;
    endCode_ = exitCode;
  }
  Wake(true);
}

void ConsoleProcess::Wake(bool mustArrive) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (wakePosted_) return;  // the owner has not taken the queue yet; it will see this too
    wakePosted_ = true;
  }
  while (!PostMessageW(sink_, kWakeMessage, 0, 0)) {
    if (!mustArrive || closing_) {
      // The next block, or the end, tries again; the end keeps trying until it arrives.
      std::lock_guard<std::mutex> hold(lock_);
      wakePosted_ = false;
      return;
    }
    Sleep(10);
  }
}

void ConsoleProcess::DeliverPending() {
  std::vector<ConsoleDeliveries> blocks;
  bool ended = false;
  DWORD code = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    blocks.swap(pending_);
    ended = endPending_;
    code = endCode_;
    endPending_ = false;
    wakePosted_ = false;
  }
  for (ConsoleDeliveries& block : blocks) {
    // A handler that fails is reported, and the next text is handed on as usual.
    size_t next = 0;
    while (onRead && next < block.Count()) {
      ReportErrors([&] {
        while (next < block.Count()) {
          const size_t index = next++;
          onRead(block.Text(index), block.StartsNewLine(index));
        }
      });
    }
  }
  {
    // The blocks go back to the reader, which fills them again without growing new ones.
    std::lock_guard<std::mutex> hold(lock_);
    for (ConsoleDeliveries& block : blocks) {
      if (spare_.size() >= kSpareBlocks) break;
      block.Clear();
      spare_.push_back(std::move(block));
    }
  }
  if (ended) Finish(code);  // the reader queued every block before the end
}

void ConsoleProcess::Finish(DWORD exitCode) {
  if (worker_.joinable()) worker_.join();
  process_.Reset();
  if (job_) {
    // A job still holding programs (a helper the child left running) stays open until this
    // program ends; an empty one is closed now.
    if (JobEmpty(job_) && !jobs_.empty() && jobs_.back().Get() == job_) jobs_.pop_back();
    job_ = nullptr;
  }
  state_ = State::Ready;
  if (onTerminate) ReportErrors([&] { onTerminate(exitCode); });
}

LRESULT CALLBACK ConsoleProcess::SinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kWakeMessage) {
    if (auto* self = reinterpret_cast<ConsoleProcess*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) self->DeliverPending();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace platform
