#pragma once

// Whether a high-contrast colour scheme is on: the system's colours then rule, and a program's own are
// not drawn. Asked of the system; where it does not answer (Wine keeps no such setting), the setting
// as Windows stores it for the user is read.
bool HighContrastOn();
