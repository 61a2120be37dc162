#pragma once

#include "CaseTables.h"
#include "MainWindowFixture.h"

#include <gtest/gtest.h>

// Fields that Run finds empty or wrong: what it says, and the field that its message is about.
struct TRunMessageCase {
    const char* Name;
    int Page;
    bool UnpackInput; // the Unpack page's input names an existing file
    const wchar_t* UnpackOutput;
    const wchar_t* PackInput;
    const wchar_t* PackOutput;
    const wchar_t* Message;
    TBrowseEdit& (*Field)(TfrmMain& form);
};

inline const TRunMessageCase RunMessageCases[] = {
    {"UnpackNoInput", 0, false, L"out", L"", L"", L"Please, select input dbRoot.v5 file first!",
     [](TfrmMain& f) -> TBrowseEdit& { return f.edtOpenFileUnpack; }},
    {"UnpackNoOutput", 0, true, L" ", L"", L"", L"Please, set output folder first!",
     [](TfrmMain& f) -> TBrowseEdit& { return f.diredtUnpack; }},
    {"PackNoOutput", 1, false, L"", L"nowhere", L"", L"Please, set output file name first!",
     [](TfrmMain& f) -> TBrowseEdit& { return f.edtOutFilePack; }},
    {"PackNoComponents", 1, false, L"", L"nowhere", L"new.v5", L"Please, set folder with components first!",
     [](TfrmMain& f) -> TBrowseEdit& { return f.diredtPack; }},
    {"PackOutputIsAFolder", 1, false, L"", L"nowhere", L"C:\\data\\", L"Please, set output file name first!",
     [](TfrmMain& f) -> TBrowseEdit& { return f.edtOutFilePack; }},
};

class RunMessageTable : public MainWindowTest, public ::testing::WithParamInterface<TRunMessageCase> {
protected:
    // Shows the case's page and fills the fields as the case has them.
    void FillFields()
    {
        const TRunMessageCase& c = GetParam();
        ClickTab(c.Page);
        if (c.UnpackInput)
            Type(Form->edtOpenFileUnpack, Input());
        Type(Form->diredtUnpack, c.UnpackOutput);
        Type(Form->diredtPack, c.PackInput);
        Type(Form->edtOutFilePack, c.PackOutput);
    }
};

inline void PrintTo(const TRunMessageCase& c, std::ostream* out)
{
    CaseTables::PrintTo(c, out);
}
