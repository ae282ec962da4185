// PNG reading and writing with libpng's simplified interface.
#include "platform/gdi/PngFile.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace {

// Converts between CBitmap pixels, or plain RGBA bytes, and PNG data. Both writers of a CBitmap
// start with PrepareRows, which unpacks the 32-bit pixels into packed bytes; WritePng then hands
// them to libpng in one call, while EncodePng feeds them row by row to a libpng writer that
// appends to a string. The readers open the file, choose the pixel format, check the size and only
// then allocate and decode. The public functions report failure through Fail, which fills the
// optional message and returns false, so a caller can return its result directly.
bool Fail(std::string* error, std::string message)
{
    if (error)
        *error = std::move(message);
    return false;
}

// The bitmap's pixels as libpng's simplified interface takes them.
struct PngRows {
    std::vector<png_byte> bytes;
    png_image image;
    // Distance between row starts in components, which are single bytes here: a row of 10 pixels
    // takes 30 in colour and 10 in monochrome.
    int stride = 0;
};

// Returns false for a bitmap that was never created, before touching `out`. EncodePng uses only
// the width and height of the image header filled here; WritePng passes the whole header to
// libpng.
bool PrepareRows(const CBitmap& bitmap, PngRows* out)
{
    if (!bitmap.IsCreated())
        return false;
    const int width = bitmap.Width(), height = bitmap.Height();
    const bool mono = bitmap.IsMonochrome();
    const int channels = mono ? 1 : 3;
    std::vector<png_byte>& rows = out->bytes;
    // Widening before the multiplication keeps the product out of int arithmetic.
    rows.resize(static_cast<std::size_t>(width) * height * channels);
    const std::uint32_t* bits = bitmap.Bits();
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
        const std::uint32_t p = bits[i];
        if (mono) {
            rows[i] = p ? 255 : 0;
        } else {
            // Pixels hold red in bits 16 to 23, unlike COLORREF, and PNG wants red first:
            // 0x00FF8000 becomes 255, 128, 0.
            rows[i * 3 + 0] = static_cast<png_byte>((p >> 16) & 0xFF);
            rows[i * 3 + 1] = static_cast<png_byte>((p >> 8) & 0xFF);
            rows[i * 3 + 2] = static_cast<png_byte>(p & 0xFF);
        }
    }
    png_image& image = out->image;
    // libpng expects the structure zeroed apart from the version and the fields set below.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = mono ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
    out->stride = width * channels;
    return true;
}

} // namespace

bool WritePng(const CBitmap& bitmap, const std::string& path, std::string* error)
{
    PngRows prepared;
    if (!PrepareRows(bitmap, &prepared))
        return Fail(error, "empty bitmap");
    png_image& image = prepared.image;
    if (!png_image_write_to_file(&image, path.c_str(), 0, prepared.bytes.data(), prepared.stride, nullptr)) {
        std::string message = "cannot write " + path + ": " + image.message;
        png_image_free(&image);
        return Fail(error, message);
    }
    return true;
}

bool WriteRgbaPng(const std::vector<std::uint8_t>& rgba, int width, int height, const std::string& path,
                  std::string* error)
{
    // The signs are tested first because a negative size would turn huge when converted to size_t.
    // The exact length keeps libpng inside the buffer: 2x2 pixels need 16 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
        return Fail(error, "the pixels are not " + std::to_string(width) + "x" + std::to_string(height) + " RGBA");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), width * 4, nullptr)) {
        std::string message = "cannot write " + path + ": " + image.message;
        png_image_free(&image);
        return Fail(error, message);
    }
    return true;
}

bool ReadRgbaPng(const std::string& path, std::vector<std::uint8_t>* rgba, int* width, int* height,
                 std::string* error)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // When this call fails libpng has already released its state, so only the later exits free the
    // image.
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return Fail(error, "cannot read " + path + ": " + image.message);
    // Replaces the format found in the file, so libpng converts to it; it must be set before
    // PNG_IMAGE_SIZE, which depends on it.
    image.format = PNG_FORMAT_RGBA;
    // Bounds the allocation below: at 16384x16384 RGBA takes 1,073,741,824 bytes, which still fits
    // libpng's 32-bit size arithmetic.
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        png_image_free(&image);
        return Fail(error, path + ": unsupported image size");
    }
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // Stride 0 means tightly packed rows. No background is needed as alpha is kept. The outputs
    // are assigned only after this succeeds, so a failure leaves them unchanged.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        std::string message = "cannot decode " + path + ": " + image.message;
        png_image_free(&image);
        return Fail(error, message);
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    *rgba = std::move(pixels);
    return true;
}

namespace {

void AppendToString(png_structp writer, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(writer))->append(reinterpret_cast<const char*>(data), length);
}

// Given a null flush function, libpng would use its default, which treats the io pointer as a
// FILE*; here it is a std::string.
void NoFlush(png_structp) {}

} // namespace

bool EncodePng(const CBitmap& bitmap, std::string* png, std::string* error, int level)
{
    PngRows prepared;
    if (!PrepareRows(bitmap, &prepared))
        return Fail(error, "empty bitmap");
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = writer ? png_create_info_struct(writer) : nullptr;
    if (!info) {
        png_destroy_write_struct(&writer, nullptr);
        return Fail(error, "cannot encode a PNG: out of memory");
    }
    // Earlier failures leave the caller's string alone; an error from here on can leave it holding
    // part of a PNG.
    png->clear();
    // libpng reports errors by jumping back here, which runs no destructors. So `prepared` is
    // built before this point, nothing with a destructor is created after it, and `writer` and
    // `info` are not reassigned.
    if (setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        return Fail(error, "cannot encode a PNG");
    }
    png_set_write_fn(writer, png, AppendToString, NoFlush);
    png_set_compression_level(writer, level);
    // The Sub filter stores each byte as its difference from the pixel to the left, so a flat grey
    // run 200, 200, 200 becomes 200, 0, 0, which run-length matching packs cheaply. At level 0
    // nothing is compressed, so filtering would gain nothing.
    if (level > 0) {
        png_set_compression_strategy(writer, 3 /* Z_RLE */);
        png_set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    } else {
        png_set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    const bool mono = bitmap.IsMonochrome();
    png_set_IHDR(writer, info, prepared.image.width, prepared.image.height, 8,
                 mono ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(writer, info);
    for (png_uint_32 y = 0; y < prepared.image.height; ++y)
        png_write_row(writer, prepared.bytes.data() + static_cast<std::size_t>(y) * prepared.stride);
    png_write_end(writer, info);
    png_destroy_write_struct(&writer, &info);
    return true;
}

bool ReadPng(const std::string& path, CBitmap& bitmap, std::string* error)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return Fail(error, "cannot read " + path + ": " + image.message);
    image.format = PNG_FORMAT_RGB;
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        png_image_free(&image);
        return Fail(error, path + ": unsupported image size");
    }
    std::vector<png_byte> rows(PNG_IMAGE_SIZE(image));
    // Alpha is dropped against black: reference images are opaque.
    const png_color black{0, 0, 0};
    if (!png_image_finish_read(&image, &black, rows.data(), 0, nullptr)) {
        std::string message = "cannot decode " + path + ": " + image.message;
        png_image_free(&image);
        return Fail(error, message);
    }
    const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    // Reverses the packing in PrepareRows: bytes 255, 128, 0 become 0x00FF8000, with the top byte
    // zero.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (static_cast<std::uint32_t>(rows[i * 3]) << 16) |
                    (static_cast<std::uint32_t>(rows[i * 3 + 1]) << 8) | rows[i * 3 + 2];
    // Built separately and moved in last, so `bitmap` keeps its contents on failure.
    CBitmap loaded;
    if (!loaded.CreateBitmap(width, height, 1, 32, pixels.data()))
        return Fail(error, path + ": cannot create the bitmap");
    bitmap = std::move(loaded);
    return true;
}
