#pragma once

#include <string>
#include <string_view>

// The text of one output chunk as the log shows it: every doubled line break (CR LF CR LF) folded
// into one, in a single pass from left to right, then every line break made CR LF, lone CR and
// lone LF included.
std::wstring FoldLogText(std::wstring_view text);
