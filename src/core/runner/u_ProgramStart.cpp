/*
 * Launches a hidden child process that inherits an explicit list of handles. The standard handles
 * go into the startup record, those to be inherited also into an attribute list, and
 * CreateProcessW takes both through one STARTUPINFOEXW. A failed step throws through
 * RaiseLastRunnerError.
 */
#include "u_ProgramStart.h"

#include "u_CommandLine.h"
#include "u_ConsoleAppRunnerError.h"
#include "u_Owned.h"

#include <vector>

namespace {

struct TAttributeListTraits {
    using TValue = LPPROC_THREAD_ATTRIBUTE_LIST;
    static TValue Empty() noexcept { return nullptr; }
    static bool IsOpen(TValue list) noexcept { return list != nullptr; }
    static void Close(TValue list) noexcept { DeleteProcThreadAttributeList(list); }
};

// Keeps a null, invalid or non-inheritable standard input off the handle list, which would make
// CreateProcessW fail.
bool Inheritable(HANDLE handle)
{
    DWORD flags = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetHandleInformation(handle, &flags) &&
           (flags & HANDLE_FLAG_INHERIT) != 0;
}

} // namespace

THandle StartProgram(const std::wstring& program, const std::wstring& params, const std::wstring& workDir,
                     HANDLE output)
{
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    startup.StartupInfo.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.StartupInfo.hStdOutput = output;
    startup.StartupInfo.hStdError = output;

    // Every other inheritable handle of this process stays out of the program: a pipe of another run
    // would otherwise be held open by it, and a file of ours be written by it.
    std::vector<HANDLE> inherited{output};
    if (Inheritable(startup.StartupInfo.hStdInput) && startup.StartupInfo.hStdInput != output)
        inherited.push_back(startup.StartupInfo.hStdInput);
    SIZE_T size = 0;
    // This call is expected to fail: it only reports in size the bytes a list of one attribute
    // needs.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> storage(size);
    auto* const list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size))
        RaiseLastRunnerError(L"InitializeProcThreadAttributeList Fail! ");
    // Declared after storage and inherited, so it is destroyed before them: the list lives in the
    // one and points to the other.
    const TOwned<TAttributeListTraits> attributes(list);
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                   inherited.size() * sizeof(HANDLE), nullptr, nullptr))
        RaiseLastRunnerError(L"UpdateProcThreadAttribute Fail! ");
    startup.lpAttributeList = list;

    std::wstring commandLine = ProgramCommandLine(program, params);
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into the command line, so it gets a mutable local string.
    // Inheritance must be TRUE for the handle list to be accepted.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                        NORMAL_PRIORITY_CLASS | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                        workDir.empty() ? nullptr : workDir.c_str(), &startup.StartupInfo, &started))
        RaiseLastRunnerError(L"CreateProcess Fail! ", program);
    // Closing the thread handle does not stop the thread; the process handle passes to the caller.
    CloseHandle(started.hThread);
    return THandle(started.hProcess);
}
