#include "imagebutton/ImagePixels.h"

namespace {

// The x87 unit keeps more than double precision in its registers; a stored double has exactly
// double precision, so that white stays white instead of truncating from 254.999...
double Rounded(double value)
{
    volatile double stored = value;
    return stored;
}

uint32_t Red(uint32_t color) { return color & 0xFF; }
uint32_t Green(uint32_t color) { return (color >> 8) & 0xFF; }
uint32_t Blue(uint32_t color) { return (color >> 16) & 0xFF; }
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

uint32_t LightenChannel(uint32_t x)
{
    double lifted = Rounded((255 - static_cast<int>(x)) * 0.4);
    return static_cast<uint32_t>(static_cast<int>(Rounded(lifted + x)) & 0xFF);
}

} // namespace

uint32_t LightenPixel(uint32_t color)
{
    return Rgb(LightenChannel(Red(color)), LightenChannel(Green(color)), LightenChannel(Blue(color)));
}

uint32_t GrayPixel(uint32_t color)
{
    double luma = Rounded(Red(color) * 0.299);
    luma = Rounded(luma + Rounded(Green(color) * 0.587));
    luma = Rounded(luma + Rounded(Blue(color) * 0.114));
    uint32_t gray = (static_cast<uint32_t>(luma) & 0xFF) * 0x010101;
    return LightenPixel(gray);
}
