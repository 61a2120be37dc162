#pragma once

#include <string>

// The platform's message for a system error code, without its trailing blanks and full stops.
std::wstring SystemErrorText(unsigned long errorCode);
