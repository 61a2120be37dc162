#pragma once

#include <string>

// Why a file can't be written over at path: ERROR_ACCESS_DENIED for a read-only file, which editors
// refuse rather than replace; 0 when there is no file there or it may be replaced.
unsigned long ReplaceRefusal(const std::wstring& path);

// Puts the finished file at source in target's place, as editors save: an existing target is
// replaced with ReplaceFileW, which keeps its attributes, security and creation time; a new one is
// made by a rename. Returns 0, or the system error of a failure, which leaves the target as it was;
// source is gone either way.
unsigned long PutInPlace(const std::wstring& source, const std::wstring& target);
