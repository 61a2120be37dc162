// A console program the tests start: each argument is one step, done in order.
//   out:TEXT  err:TEXT       write TEXT (escapes \r \n \0 \\ \xHH) to stdout or stderr in one write
//   repeat:N:TEXT            write TEXT N times, one write each
//   every:N:MS:TEXT          write TEXT N times, MS apart
//   bulk:BYTES:LINE          write BYTES bytes in lines of LINE bytes (CR LF included), in 4 KiB writes
//   line:BYTES:PIECE[:HEX]   write BYTES bytes of x (or of the byte HEX), with no line end, in writes
//                            of PIECE bytes
//   lfs:N                    write N lone LFs, in 4 KiB writes
//   stamps:N:MS              write N lines "stamp T" (T = system time in 100 ns units), MS apart
//   openstamps:N:MS          the same, each "stamp T " on one line that ends only after the last
//   sleep:MS                 pause
//   touch:PATH               create an empty file
//   waitfor:PATH             pause until PATH exists, 20 s at most
//   ifbroken:PATH            from now on, when a write fails, create PATH and end with 101
//   report:PATH              write into PATH the longest time one write has taken so far, in microseconds
//   cputime:PATH             write into PATH the CPU time this program has used so far, in microseconds
//   grandchild:STEPS         start this program again with STEPS (split at ';'), sharing the output, and
//                            do not wait for it
//   waitparent:              in a grandchild: pause until the program that started it has ended, 20 s at most
//   writehandle:VALUE:TEXT   write TEXT to the handle of that decimal value, which the program may not hold
//   echoinput:               read standard input to its end and write what came to stdout
//   closeout:                close standard output and standard error, and go on without them
//   self:PATH                write into PATH this program's full path, in UTF-8
//   exit:CODE                end with CODE (decimal, may be negative)
// Started as the packer tool (first argument "unpack" or "pack"), it takes its steps instead from the
// environment variable PELLWICK_TOOL_SCRIPT, one per line.
#include "u_ProgramFolder.h"
#include "u_TextCodec.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

const wchar_t ParentVariable[] = L"SCRIPTED_CHILD_PARENT";
std::wstring BrokenMark;
long long LongestWriteUs = 0;

std::string Narrow(const std::wstring& text)
{
    std::string result;
    for (const wchar_t c : text)
        result += static_cast<char>(c);
    return result;
}

std::string Unescape(const std::wstring& text)
{
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\\' || i + 1 == text.size()) {
            bytes += static_cast<char>(text[i]);
            continue;
        }
        switch (text[++i]) {
        case L'r': bytes += '\r'; break;
        case L'n': bytes += '\n'; break;
        case L'0': bytes += '\0'; break;
        case L'x':
            bytes += static_cast<char>(std::stoi(Narrow(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
            break;
        default: bytes += static_cast<char>(text[i]); break;
        }
    }
    return bytes;
}

long long NowUs()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return counter.QuadPart / frequency.QuadPart * 1000000 + counter.QuadPart % frequency.QuadPart * 1000000 /
                                                                 frequency.QuadPart;
}

void Touch(const std::wstring& path)
{
    CloseHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Write(DWORD stream, const std::string& bytes)
{
    DWORD written = 0;
    const long long start = NowUs();
    const bool succeeded =
        WriteFile(GetStdHandle(stream), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != FALSE;
    LongestWriteUs = std::max(LongestWriteUs, NowUs() - start);
    if (!succeeded && !BrokenMark.empty()) {
        Touch(BrokenMark);
        ExitProcess(101);
    }
}

void WriteInto(const std::wstring& path, const std::string& text)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

void WriteBulk(long long total, size_t lineLength)
{
    std::string line(lineLength - 2, 'x');
    line += "\r\n";
    std::string block;
    while (total > 0) {
        block.clear();
        while (block.size() + lineLength <= 4096 && total > 0) {
            block += line.substr(0, static_cast<size_t>(std::min<long long>(total, static_cast<long long>(lineLength))));
            total -= static_cast<long long>(lineLength);
        }
        Write(STD_OUTPUT_HANDLE, block);
    }
}

void WriteLine(long long total, size_t piece, char byte)
{
    const std::string block(piece, byte);
    for (; total > 0; total -= static_cast<long long>(piece))
        Write(STD_OUTPUT_HANDLE, total >= static_cast<long long>(piece) ? block : block.substr(0, static_cast<size_t>(total)));
}

void StartGrandchild(const std::wstring& steps)
{
    // The grandchild inherits a handle to this process, named in its environment, to wait on.
    HANDLE process = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &process, SYNCHRONIZE, TRUE, 0);
    SetEnvironmentVariableW(ParentVariable, std::to_wstring(reinterpret_cast<UINT_PTR>(process)).c_str());
    std::wstring commandLine = L"\"" + ProgramPath() + L"\"";
    size_t start = 0;
    for (size_t end = 0; (end = steps.find(L';', start)) != std::wstring::npos; start = end + 1)
        commandLine += L" \"" + steps.substr(start, end - start) + L"\"";
    commandLine += L" \"" + steps.substr(start) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) {
        CloseHandle(started.hProcess);
        CloseHandle(started.hThread);
    }
    CloseHandle(process);
}

HANDLE HandleOf(const std::wstring& value)
{
    return reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(std::stoull(value)));
}

void WaitForParent()
{
    wchar_t value[32] = L"";
    if (GetEnvironmentVariableW(ParentVariable, value, static_cast<DWORD>(std::size(value))) != 0)
        WaitForSingleObject(HandleOf(value), 20000);
}

std::vector<std::wstring> ToolScript()
{
    std::wstring script(32767, L'\0');
    script.resize(GetEnvironmentVariableW(L"PELLWICK_TOOL_SCRIPT", script.data(), static_cast<DWORD>(script.size())));
    std::vector<std::wstring> steps;
    for (size_t start = 0; start < script.size();) {
        size_t end = script.find(L'\n', start);
        if (end == std::wstring::npos)
            end = script.size();
        steps.push_back(script.substr(start, end - start));
        start = end + 1;
    }
    return steps;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::wstring> steps(argv + 1, argv + argc);
    if (!steps.empty() && (steps[0] == L"unpack" || steps[0] == L"pack"))
        steps = ToolScript();
    for (const std::wstring& step : steps) {
        const size_t colon = step.find(L':');
        const std::wstring verb = step.substr(0, colon);
        const std::wstring rest = colon == std::wstring::npos ? L"" : step.substr(colon + 1);
        const size_t second = rest.find(L':');
        if (verb == L"out") {
            Write(STD_OUTPUT_HANDLE, Unescape(rest));
        } else if (verb == L"err") {
            Write(STD_ERROR_HANDLE, Unescape(rest));
        } else if (verb == L"repeat") {
            const std::string text = Unescape(rest.substr(second + 1));
            for (int n = std::stoi(rest.substr(0, second)); n > 0; --n)
                Write(STD_OUTPUT_HANDLE, text);
        } else if (verb == L"every") {
            const size_t third = rest.find(L':', second + 1);
            const DWORD pause = std::stoul(rest.substr(second + 1, third - second - 1));
            const std::string text = Unescape(rest.substr(third + 1));
            for (int n = std::stoi(rest.substr(0, second)); n > 0; --n) {
                Write(STD_OUTPUT_HANDLE, text);
                Sleep(pause);
            }
        } else if (verb == L"bulk") {
            WriteBulk(std::stoll(rest.substr(0, second)), std::stoul(rest.substr(second + 1)));
        } else if (verb == L"lfs") {
            const std::string block(4096, '\n');
            for (long long left = std::stoll(rest); left > 0; left -= 4096)
                Write(STD_OUTPUT_HANDLE, block.substr(0, static_cast<size_t>(std::min<long long>(left, 4096))));
        } else if (verb == L"line") {
            const size_t third = rest.find(L':', second + 1);
            const char byte = third == std::wstring::npos ? 'x'
                                                          : static_cast<char>(std::stoi(rest.substr(third + 1), nullptr, 16));
            WriteLine(std::stoll(rest.substr(0, second)), std::stoul(rest.substr(second + 1, third - second - 1)), byte);
        } else if (verb == L"stamps" || verb == L"openstamps") {
            const DWORD pause = std::stoul(rest.substr(second + 1));
            for (int n = std::stoi(rest.substr(0, second)); n > 0; --n) {
                Sleep(pause);
                FILETIME now;
                GetSystemTimePreciseAsFileTime(&now);
                const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) |
                                                 now.dwLowDateTime;
                Write(STD_OUTPUT_HANDLE, "stamp " + std::to_string(ticks) + (verb == L"stamps" ? "\r\n" : " "));
            }
            if (verb == L"openstamps")
                Write(STD_OUTPUT_HANDLE, "\r\n");
        } else if (verb == L"sleep") {
            Sleep(std::stoul(rest));
        } else if (verb == L"touch") {
            Touch(rest);
        } else if (verb == L"waitfor") {
            for (int waited = 0; waited < 2000 && !Exists(rest); ++waited)
                Sleep(10);
        } else if (verb == L"ifbroken") {
            BrokenMark = rest;
        } else if (verb == L"report") {
            WriteInto(rest, std::to_string(LongestWriteUs));
        } else if (verb == L"cputime") {
            FILETIME created, exited, kernel, user;
            GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
            const auto units = [](const FILETIME& time) {
                return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                              time.dwLowDateTime);
            };
            WriteInto(rest, std::to_string((units(kernel) + units(user)) / 10));
        } else if (verb == L"grandchild") {
            StartGrandchild(rest);
        } else if (verb == L"waitparent") {
            WaitForParent();
        } else if (verb == L"writehandle") {
            const std::string text = Unescape(rest.substr(second + 1));
            DWORD written = 0;
            WriteFile(HandleOf(rest.substr(0, second)), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        } else if (verb == L"self") {
            WriteInto(rest, ToUtf8(ProgramPath()));
        } else if (verb == L"echoinput") {
            char buffer[4096];
            DWORD count = 0;
            while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof(buffer), &count, nullptr) && count > 0)
                Write(STD_OUTPUT_HANDLE, std::string(buffer, count));
        } else if (verb == L"closeout") {
            CloseHandle(GetStdHandle(STD_OUTPUT_HANDLE));
            if (GetStdHandle(STD_ERROR_HANDLE) != GetStdHandle(STD_OUTPUT_HANDLE))
                CloseHandle(GetStdHandle(STD_ERROR_HANDLE));
        } else if (verb == L"exit") {
            return std::stoi(rest);
        } else {
            Write(STD_ERROR_HANDLE, "ScriptedChild: unknown step " + Narrow(step) + "\r\n");
            return 100;
        }
    }
    return 0;
}
