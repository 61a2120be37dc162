/*
 * Owns a memory DC with a 32-bit bitmap selected into it: callers draw through Dc() and read the
 * pixels back as copies.
 */
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// A 32-bit bitmap in memory with a DC to draw into it.
class TBitmap {
public:
    TBitmap(int width, int height) : FWidth(width), FHeight(height), FDc(CreateCompatibleDC(nullptr))
    {
        BITMAPINFO info{};
        // The negative height puts the top row first in memory. At 32 bits a pixel the rows have
        // no padding, so a row is exactly FWidth values long.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        FBitmap = CreateDIBSection(FDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        FBits = static_cast<const std::uint32_t*>(bits);
        FPrevious = SelectObject(FDc, FBitmap);
    }
    ~TBitmap()
    {
        // The bitmap has to leave the DC before it can be deleted.
        SelectObject(FDc, FPrevious);
        DeleteObject(FBitmap);
        DeleteDC(FDc);
    }
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    HDC Dc() const { return FDc; }
    std::vector<std::uint32_t> Row(int y) const
    {
        // GDI may still hold drawing back in its batch; reading the bits directly needs it
        // finished.
        GdiFlush();
        // With a width of 4, row 2 is values 8 to 11. The row must lie within the bitmap, as y
        // isn't checked.
        return {FBits + static_cast<ptrdiff_t>(y) * FWidth, FBits + static_cast<ptrdiff_t>(y + 1) * FWidth};
    }
    // Row by row.
    std::vector<std::uint32_t> Pixels() const
    {
        GdiFlush();
        return {FBits, FBits + static_cast<ptrdiff_t>(FHeight) * FWidth};
    }

private:
    int FWidth;
    int FHeight;
    HDC FDc;
    HBITMAP FBitmap = nullptr;
    HGDIOBJ FPrevious = nullptr;
    const std::uint32_t* FBits = nullptr;
};
