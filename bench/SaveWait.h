#pragma once

#include "frm_Main.h"

// Saves a full log of 100 M characters (99.9 M, and the lines that come during the save) during a run, in a few rounds, and prints the longest wait
// of a message sent to the window from the save's start to its end, and the save's time.
void PrintSaveWait(TfrmMain& form);
