#pragma once
// The image filters' pixel arithmetic over plain colour values (0x00BBGGRR, the system's colour
// layout): the filters apply it through device contexts, and it builds without the system for the
// sanitizer and fuzz runs.
#include <cstdint>

uint32_t LightenPixel(uint32_t color);
uint32_t GrayPixel(uint32_t color);

struct ImageSize
{
    int width;
    int height;
};

// The hot spot of an icon is its centre, so twice it is the icon's size.
inline ImageSize FilteredIconSize(uint32_t xHotspot, uint32_t yHotspot)
{
    return {2 * static_cast<int>(xHotspot), 2 * static_cast<int>(yHotspot)};
}

// Writes the filtered colour of each source pixel within size to the target; with keepBlack,
// black pixels are left as they are. Source and target give Get(x, y) and Set(x, y, color).
template <class Target, class Source, class Filter>
void FilterPixels(Target& target, const Source& source, ImageSize size, Filter filter, bool keepBlack)
{
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            uint32_t c = source.Get(x, y);
            if (!keepBlack || c != 0)
                target.Set(x, y, filter(c));
        }
    }
}
