#include "u_Log.h"

#include "u_Exception.h"

#include <utility>

TTextPosition TLog::Append(std::wstring_view text, TOutputKind kind)
{
    const TTextSave::TChange change(FSave.get());
    return FText.Append(text, kind);
}

void TLog::Clear()
{
    const TTextSave::TChange change(FSave.get());
    if (FSave)
        FSave->Clear(FText);
    else
        FText.Clear();
}

void TLog::Save(const std::wstring& path, std::function<void()> done)
{
    Assert(!FSave);
    FSave = std::make_unique<TTextSave>(FText, path, std::move(done));
}

void TLog::SaveEnded()
{
    // Anyone may say so, any number of times: until the save has really ended, it goes on.
    if (!FSave || !FSave->Ended())
        return;
    const std::unique_ptr<TTextSave> save = std::move(FSave);
    save->Finish();
}
