#pragma once

#include <string>

// A path field's text as the path it names: control characters, Unicode white space and Unicode
// format characters (zero-width spaces, direction marks, the byte order mark: general category Cf)
// around it trimmed, those inside it kept; one pair of surrounding double quotes dropped (Explorer's
// "Copy as path" adds them), and "/" read as "\", as Windows reads it.
std::wstring FieldPath(const std::wstring& text);
