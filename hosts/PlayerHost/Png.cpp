// PNG files written by the system's imaging component.
#include "Capture.h"

#include <wincodec.h>

#include "win32/Com.h"

namespace {

// Pixels holds 0x00RRGGBB words, which is 32bpp BGR in memory; 24bpp BGR is the same rows without the filler
// byte, padded to whole words.
std::vector<BYTE> RowsFor(const WICPixelFormatGUID& format, const Pixels& pixels, UINT& stride)
{
    if (format == GUID_WICPixelFormat32bppBGR) {
        stride = static_cast<UINT>(pixels.width) * 4;
        const BYTE* bytes = reinterpret_cast<const BYTE*>(pixels.bgra.data());
        return std::vector<BYTE>(bytes, bytes + static_cast<size_t>(stride) * pixels.height);
    }
    if (format != GUID_WICPixelFormat24bppBGR) return {};
    stride = (static_cast<UINT>(pixels.width) * 3 + 3) & ~3u;
    std::vector<BYTE> rows(static_cast<size_t>(stride) * pixels.height, 0);
    for (int y = 0; y < pixels.height; ++y) {
        BYTE* row = rows.data() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < pixels.width; ++x) {
            uint32_t p = pixels.At(x, y);
            row[x * 3] = static_cast<BYTE>(p);
            row[x * 3 + 1] = static_cast<BYTE>(p >> 8);
            row[x * 3 + 2] = static_cast<BYTE>(p >> 16);
        }
    }
    return rows;
}

} // namespace

bool WritePng(const std::wstring& path, const Pixels& pixels)
{
    if (pixels.width <= 0 || pixels.height <= 0) return false;
    if (pixels.bgra.size() != static_cast<size_t>(pixels.width) * pixels.height) return false;
    // The callers' threads may or may not have entered COM already; this keeps the count balanced either way.
    CComApartment apartment;

    CComRef<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                factory.OutVoid())))
        return false;
    CComRef<IWICStream> stream;
    if (FAILED(factory->CreateStream(stream.Out()))) return false;
    if (FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE))) return false;
    CComRef<IWICBitmapEncoder> encoder;
    if (FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out()))) return false;
    if (FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache))) return false;

    CComRef<IWICBitmapFrameEncode> frame;
    CComRef<IPropertyBag2> options;
    if (FAILED(encoder->CreateNewFrame(frame.Out(), options.Out()))) return false;
    if (FAILED(frame->Initialize(options.Get()))) return false;
    if (FAILED(frame->SetSize(static_cast<UINT>(pixels.width), static_cast<UINT>(pixels.height)))) return false;
    // PNG encoders take 24bpp BGR as it is; one that answers with 32bpp BGR gets that instead.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (FAILED(frame->SetPixelFormat(&format))) return false;
    UINT stride = 0;
    std::vector<BYTE> rows = RowsFor(format, pixels, stride);
    if (rows.empty()) return false;
    if (FAILED(frame->WritePixels(static_cast<UINT>(pixels.height), stride, static_cast<UINT>(rows.size()),
                                  rows.data())))
        return false;
    if (FAILED(frame->Commit())) return false;
    return SUCCEEDED(encoder->Commit());
}
