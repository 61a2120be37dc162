#pragma once

#include "u_MemoText.h"

#include <string>

// Writes the text to the file at path as UTF-8, each line break CR LF, replacing any file there.
// The text goes to a new file beside it first, which then takes its place, keeping the attributes of
// a file it replaces: a failure leaves the old file as it was and no new one. A read-only file is
// refused. Raises Exception with the system's text and the path.
void SaveTextFile(const TMemoText& text, const std::wstring& path);
