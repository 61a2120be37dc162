/*
 * Copies a part of the screen into a bitmap and has the Windows Imaging Component write it as a
 * PNG. The window version only works out the client area's screen rectangle and passes it on. A
 * failure in the imaging steps ends in an exception.
 */
#include "Screenshot.h"

#include "TempFolder.h"
#include "u_InterfacePtr.h"
#include "u_ProgramFolder.h"

#include <wincodec.h>

#include <stdexcept>

void SaveWindowScreenshot(HWND window, const std::wstring& pngPath)
{
    RECT bounds{};
    GetClientRect(window, &bounds);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&bounds), 2);
    SaveScreenScreenshot(bounds, pngPath);
}

void SaveScreenScreenshot(const RECT& bounds, const std::wstring& pngPath)
{
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    // Made to match the screen's DC: a new memory DC holds a monochrome bitmap, and one made to
    // match that would lose the colours.
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, bounds.left, bounds.top, SRCCOPY);
    // The bitmap must be out of the DC before the imaging factory reads it.
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool saved = false;
    {
        // These pointers live in a block of their own, so that they are gone before
        // CoUninitialize.
        TInterfacePtr<IWICImagingFactory> factory;
        TInterfacePtr<IWICBitmap> image;
        TInterfacePtr<IWICStream> stream;
        TInterfacePtr<IWICBitmapEncoder> encoder;
        TInterfacePtr<IWICBitmapFrameEncode> frame;
        // The chain stops at the first step that fails, and each step needs the ones before it.
        // The frame is committed before the encoder, which completes the file.
        saved = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Put()))) &&
                SUCCEEDED(factory->CreateBitmapFromHBITMAP(bitmap, nullptr, WICBitmapIgnoreAlpha, image.Put())) &&
                SUCCEEDED(factory->CreateStream(stream.Put())) &&
                SUCCEEDED(stream->InitializeFromFilename(pngPath.c_str(), GENERIC_WRITE)) &&
                SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Put())) &&
                SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) &&
                SUCCEEDED(encoder->CreateNewFrame(frame.Put(), nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
                SUCCEEDED(frame->WriteSource(image.Get(), nullptr)) && SUCCEEDED(frame->Commit()) &&
                SUCCEEDED(encoder->Commit());
    }
    DeleteObject(bitmap);
    CoUninitialize();
    // Thrown only now, when the bitmap is deleted and COM is closed.
    if (!saved)
        throw std::runtime_error("cannot save the screenshot");
}

std::wstring ScreenshotFolder()
{
    const std::wstring app = ProgramFolder();
    // Cuts the path behind the backslash before the last "bin": "C:\w\bin\x\" gives
    // "C:\w\screenshots\". Without such a part, npos + 1 wraps to 0 and the folder is relative,
    // "screenshots\".
    std::wstring folder = app.substr(0, app.rfind(L"\\bin\\") + 1) + L"screenshots\\";
    CreateFolders(folder);
    return folder;
}
