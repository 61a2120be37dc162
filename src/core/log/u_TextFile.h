#pragma once

#include "u_MemoText.h"

#include <string>

// Writes the text to the file at path as UTF-8, each line break CR LF, replacing any file there.
// The text goes to a new file beside it first, which then takes its name: a failure leaves the old
// file as it was and no new one. Raises Exception with the system's text and the path; a device's
// name (NUL, con.txt) with the text of ERROR_INVALID_NAME.
void SaveTextFile(const TMemoText& text, const std::wstring& path);
