// The image filters' pixel work on random bitmaps: a size up to 300 x 300 and a depth of 1, 4, 8,
// 16, 24 or 32 bits from the fuzzer's first bytes, its pixels from the rest, stored in rows as the
// system stores a bitmap (each padded to 4 bytes) in a buffer of exactly that size. Both filters,
// for a bitmap (every pixel, the result the source's size) and an icon (black kept, the result
// twice the hot spot, which is the centre): only pixels inside both bitmaps are read or written,
// each once, each with the filtered colour of the pixel read there. The filters' colours stay
// colours: no top byte, lightening never darkens a channel, gray has three equal channels.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzCheck.h"
#include "imagebutton/ImagePixels.h"

namespace {

class Bitmap
{
public:
    Bitmap(int width, int height, int bitsPerPixel)
        : m_width(width), m_height(height), m_bits(bitsPerPixel), m_stride(((width * bitsPerPixel + 31) / 32) * 4), m_pixels(static_cast<size_t>(m_stride) * height), m_visits(static_cast<size_t>(width) * height)
    {
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    size_t Bytes() const { return static_cast<size_t>(m_stride) * m_height; }
    uint8_t* Data() { return m_pixels.data(); }
    int Visits(int x, int y) const { return m_visits[static_cast<size_t>(y) * m_width + x]; }

    uint32_t Get(int x, int y) const
    {
        CheckInside(x, y, "read");
        const uint8_t* row = m_pixels.data() + static_cast<size_t>(y) * m_stride;
        switch (m_bits) {
        case 1:
            return (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0;
        case 4:
            return Palette((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
        case 8:
            return Palette(row[x]);
        case 16:
        {
            const uint32_t w = row[2 * x] | (row[2 * x + 1] << 8);
            return Expand5(w >> 10) | (Expand5(w >> 5) << 8) | (Expand5(w) << 16);
        }
        default:
        {
            const uint8_t* p = row + static_cast<size_t>(x) * (m_bits / 8);
            return p[2] | (p[1] << 8) | (p[0] << 16);
        }
        }
    }

    // Stores the colour as this depth holds it (the nearest of the few colours of a palette is
    // not this test's business: the channel's top bits decide).
    void Set(int x, int y, uint32_t color)
    {
        CheckInside(x, y, "written");
        ++m_visits[static_cast<size_t>(y) * m_width + x];
        uint8_t* row = m_pixels.data() + static_cast<size_t>(y) * m_stride;
        const uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
        switch (m_bits) {
        case 1:
            row[x / 8] = static_cast<uint8_t>((row[x / 8] & ~(0x80 >> x % 8)) | ((r | g | b) >= 0x80 ? 0x80 >> x % 8 : 0));
            return;
        case 4:
            row[x / 2] = static_cast<uint8_t>(x % 2 ? (row[x / 2] & 0xF0) | (r >> 4) : (row[x / 2] & 0x0F) | (r & 0xF0));
            return;
        case 8:
            row[x] = static_cast<uint8_t>(r);
            return;
        case 16:
        {
            const uint32_t w = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
            row[2 * x] = static_cast<uint8_t>(w);
            row[2 * x + 1] = static_cast<uint8_t>(w >> 8);
            return;
        }
        default:
        {
            uint8_t* p = row + static_cast<size_t>(x) * (m_bits / 8);
            p[0] = static_cast<uint8_t>(b);
            p[1] = static_cast<uint8_t>(g);
            p[2] = static_cast<uint8_t>(r);
            return;
        }
        }
    }

private:
    void CheckInside(int x, int y, const char* pszWhat) const
    {
        FUZZ_CHECK(x >= 0 && y >= 0 && x < m_width && y < m_height, "pixel (%d, %d) %s outside a %d x %d bitmap", x, y,
                   pszWhat, m_width, m_height);
    }
    static uint32_t Expand5(uint32_t v) { return ((v & 0x1F) << 3) | ((v & 0x1F) >> 2); }
    static uint32_t Palette(uint32_t i) { return (i * 0x9E3779B1u) & 0xFFFFFF; }

    int m_width, m_height, m_bits, m_stride;
    // Exactly the bitmap's bytes, so that a pixel outside it is an over-read.
    std::vector<uint8_t> m_pixels;
    std::vector<int> m_visits;
};

void CheckFilterColours(uint32_t color)
{
    const uint32_t lighter = LightenPixel(color);
    FUZZ_CHECK((lighter >> 24) == 0, "LightenPixel(%06X) = %08X has a top byte", color, lighter);
    for (int shift = 0; shift < 24; shift += 8)
        FUZZ_CHECK(((lighter >> shift) & 0xFF) >= ((color >> shift) & 0xFF), "LightenPixel(%06X) = %06X darkens", color,
                   lighter);
    const uint32_t gray = GrayPixel(color);
    FUZZ_CHECK((gray >> 24) == 0 && (gray & 0xFF) == ((gray >> 8) & 0xFF) && (gray & 0xFF) == (gray >> 16),
               "GrayPixel(%06X) = %08X is not a gray", color, gray);
}

void CheckFilter(const Bitmap& sourceTemplate, const uint8_t* pixels, size_t cbPixels, int bits, bool bIcon,
                 uint32_t (*filter)(uint32_t))
{
    Bitmap source(sourceTemplate.Width(), sourceTemplate.Height(), bits);
    std::memcpy(source.Data(), pixels, cbPixels < source.Bytes() ? cbPixels : source.Bytes());

    const ImageSize size = bIcon ? FilteredIconSize(source.Width() / 2, source.Height() / 2)
                                 : ImageSize{source.Width(), source.Height()};
    const int expectedWidth = bIcon ? source.Width() / 2 * 2 : source.Width();
    const int expectedHeight = bIcon ? source.Height() / 2 * 2 : source.Height();
    FUZZ_CHECK(size.width == expectedWidth && size.height == expectedHeight, "%d x %d %s: result %d x %d, expected %d x %d",
               source.Width(), source.Height(), bIcon ? "icon" : "bitmap", size.width, size.height, expectedWidth,
               expectedHeight);

    // The icon is filtered in place in its new bitmap, after a copy of what both hold.
    Bitmap target(size.width, size.height, bits);
    if (bIcon) {
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                target.Set(x, y, source.Get(x, y));
    }
    const Bitmap before = target;
    std::vector<int> visitsBefore(static_cast<size_t>(size.width) * size.height);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            visitsBefore[static_cast<size_t>(y) * size.width + x] = target.Visits(x, y);

    if (bIcon)
        FilterPixels(target, target, size, filter, true);
    else
        FilterPixels(target, source, size, filter, false);

    // A pixel of the same depth: the filtered colour as the target can hold it.
    Bitmap scratch(1, 1, bits);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const uint32_t read = bIcon ? before.Get(x, y) : source.Get(x, y);
            const int writes = target.Visits(x, y) - visitsBefore[static_cast<size_t>(y) * size.width + x];
            const bool bKept = bIcon && read == 0;
            FUZZ_CHECK(writes == (bKept ? 0 : 1), "%d-bit %s pixel (%d, %d): written %d times", bits,
                       bIcon ? "icon" : "bitmap", x, y, writes);
            if (bKept)
                continue;
            scratch.Set(0, 0, filter(read));
            FUZZ_CHECK(target.Get(x, y) == scratch.Get(0, 0), "%d-bit pixel (%d, %d): %06X filtered to %06X, expected %06X",
                       bits, x, y, read, target.Get(x, y), scratch.Get(0, 0));
        }
    }
}

} // namespace

// Every channel value, in each channel: lightening moves it 40 % of the way to white, rounded down,
// and leaves the other channels' places alone.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (uint32_t x = 0; x < 256; ++x) {
        const uint32_t expected = x + (255 - x) * 2 / 5;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t lighter = LightenPixel(x << shift);
            const uint32_t other = LightenPixel(0) & ~(0xFFu << shift);
            FUZZ_CHECK(((lighter >> shift) & 0xFF) == expected && (lighter & ~(0xFFu << shift)) == other,
                       "LightenPixel(%06X) = %06X, expected channel %02X", x << shift, lighter, expected);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    static const int c_depths[] = {1, 4, 8, 16, 24, 32};
    const int width = 1 + data[0] % 300;
    const int height = 1 + data[1] % 300;
    const int bits = c_depths[data[2] % 6];
    const bool bIcon = data[3] & 1;
    for (size_t i = 4; i + 4 <= size && i < 4 + 4 * 64; i += 4)
        CheckFilterColours(data[i] | (data[i + 1] << 8) | (data[i + 2] << 16) | (static_cast<uint32_t>(data[i + 3]) << 24));
    const Bitmap shape(width, height, bits);
    CheckFilter(shape, data + 4, size - 4, bits, bIcon, LightenPixel);
    CheckFilter(shape, data + 4, size - 4, bits, bIcon, GrayPixel);
    return 0;
}
