#pragma once

#include <string>

// A path field's text as the path it names: control characters and Unicode white space around it
// trimmed, one pair of surrounding double quotes dropped (Explorer's "Copy as path" adds them), and
// "/" read as "\", as Windows reads it.
std::wstring FieldPath(const std::wstring& text);
