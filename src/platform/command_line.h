#pragma once
// Arguments for programs that split their command line by the usual Windows rules (those of
// CommandLineToArgvW and the C runtime).
#include <string>
#include <string_view>

namespace platform {

// The value between quotation marks so that it comes back as exactly one argument: the
// backslashes that stand directly before the closing mark, or before a quotation mark
// inside the value, are doubled, and such an inner mark is escaped. A value without
// either is just put between the marks.
std::wstring QuoteArgument(std::wstring_view value);

}  // namespace platform
