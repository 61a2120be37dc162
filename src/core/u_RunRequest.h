#pragma once

#include <string>
#include <variant>

// What the main window holds when Run is pressed.
struct TRunRequest {
    std::wstring AppDir; // the program's folder, ending in "\"
    int PageIndex = 0;   // 0 = Unpack, 1 = Pack
    std::wstring UnpackInput;
    std::wstring UnpackOutput;
    std::wstring PackInput;
    std::wstring PackOutput;
    int TypeIndex = 0; // 0 = XML, 1 = ProtoBuffer, -1 = none selected
};

// The field of the request that a message is about.
enum class TRequestField { None, UnpackInput, UnpackOutput, PackInput, PackOutput };

// Tells the user what is missing; the request ends there.
struct TUserMessage {
    std::wstring Text;
    TRequestField Field = TRequestField::None;
};

// The packer tool to start and its argument string.
struct TToolCommand {
    std::wstring ToolPath;
    std::wstring Params;
};

using TRunOutcome = std::variant<TUserMessage, TToolCommand>;

// Decides a Run request. An impossible request (a page or type that does not exist) raises
// EAssertionFailed. A field gets its message where it names what it can't take: a file field a
// folder or a drive, any field a device or a file's alternate stream, the Pack output a place in the
// Pack input folder; and the field with the longer path gets its message where the tool's command
// line would be too long for the system to pass on whole.
TRunOutcome DecideRun(const TRunRequest& request);

// A folder typed by the user, made absolute against appDir; always ends in "\".
std::wstring ResolveFolder(const std::wstring& appDir, const std::wstring& path);

// A file typed by the user, made absolute against appDir. fileName must not be empty or end in "\" or ":".
std::wstring ResolveFile(const std::wstring& appDir, const std::wstring& fileName);
