#pragma once

class TfrmMain;

// Prints the four UI Automation calls that read or walk the whole of a full log: the Value pattern's
// value, the document's text, FindText of text that is not there, and a move by as many characters
// as there can be, each with the longest wait of a message sent to the window meanwhile.
void PrintFullLogAutomation(TfrmMain& form, int rounds);
