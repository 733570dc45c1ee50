#pragma once
// What a failed "open" of the Windows shell means, said in German.
#include <string>
#include <string_view>

namespace platform {

// The reason for the code ShellExecute gave back (at most 32: SE_ERR_NOASSOC and its kin,
// or the file and path errors), for the file it was to open; one or two sentences.
std::wstring ShellErrorReason(int code, std::wstring_view file);
// Whether the code says that no program (or no complete entry) is registered for the file's
// type: another program the user chooses can still open it.
bool NoProgramForType(int code);

}  // namespace platform
