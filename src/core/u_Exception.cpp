#include "u_Exception.h"

#include "u_TextCodec.h"

Exception::Exception(std::wstring message)
    : FMessage(std::move(message)), FMessageUtf8(ToUtf8(FMessage))
{
}

void AssertionFailure(std::wstring_view text, std::source_location where)
{
    std::string_view file = where.file_name();
    if (const auto slash = file.find_last_of("\\/"); slash != std::string_view::npos)
        file.remove_prefix(slash + 1);
    throw EAssertionFailed(std::wstring(text) + L" (" + FromUtf8(file) + L", line " +
                           std::to_wstring(where.line()) + L")");
}

std::wstring ExceptionMessage(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Exception*>(&error))
        return own->Message();
    return FromUtf8(error.what());
}
