#include "u_TextSave.h"

#include <utility>

namespace {

// Bytes read at a time under the lock: the owner's thread waits no longer than their conversion.
constexpr size_t PieceBytes = 1u << 16;

class TSharedLock {
public:
    explicit TSharedLock(SRWLOCK& lock) : FLock(lock) { AcquireSRWLockShared(&FLock); }
    ~TSharedLock() { ReleaseSRWLockShared(&FLock); }
    TSharedLock(const TSharedLock&) = delete;
    TSharedLock& operator=(const TSharedLock&) = delete;

private:
    SRWLOCK& FLock;
};

} // namespace

TTextSave::TTextSave(TLogText& text, std::wstring path, std::function<void()> done)
    : FText(&text), FLineCount(text.LineCount()), FLastLine(text.Line(text.LineCount() - 1)),
      FThread([this, path = std::move(path), done = std::move(done)] {
          try {
              SaveTextPieces([this](std::string& bytes) { return NextPiece(bytes); }, path);
          } catch (...) {
              FError = std::current_exception();
          }
          FEnded.store(true, std::memory_order_release);
          done();
      })
{
}

TTextSave::~TTextSave()
{
    if (FThread.joinable())
        FThread.join();
}

TTextSave::TChange::TChange(TTextSave* save) : FSave(save)
{
    if (FSave)
        AcquireSRWLockExclusive(&FSave->FLock);
}

TTextSave::TChange::~TChange()
{
    if (FSave)
        ReleaseSRWLockExclusive(&FSave->FLock);
}

void TTextSave::Clear(TLogText& text)
{
    if (FText != &text) {
        text.Clear();
        return;
    }
    FKept = std::make_unique<TLogText>(text.TakeOut());
    FText = FKept.get();
}

void TTextSave::Finish()
{
    if (FThread.joinable())
        FThread.join();
    if (FError)
        std::rethrow_exception(FError);
}

bool TTextSave::NextPiece(std::string& bytes)
{
    const TSharedLock lock(FLock);
    if (FAt.Line >= FLineCount)
        return false;
    const size_t start = bytes.size();
    while (FAt.Line < FLineCount && bytes.size() - start < PieceBytes)
        AppendUtf8Piece(bytes, FAt.Line + 1 < FLineCount ? FText->Line(FAt.Line) : std::wstring_view(FLastLine), FAt);
    return true;
}
