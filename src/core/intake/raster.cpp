/*
 * Moves images between plain Raster memory and Leptonica's PIX, so that callers hold byte vectors
 * and no library handle. A change to a picture goes from Raster to PIX (pix_of), through one
 * library call, and back (raster_of), with through tying the three together; encoded stops after
 * the call and returns a file's bytes. Decoding picks its reader by image_format and ends in
 * raster_of as well. Failed changes and encodings throw std::runtime_error, and a file that yields
 * no page throws UserError.
 */
#include "intake/raster.h"

#include <leptonica/allheaders.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <numbers>
#include <stdexcept>

#include "support/user_error.h"

namespace pellinor {

namespace {

// pixDestroy drops one reference and frees the pixels only with the last, so a PixPtr may hold a
// clone as well as a pix of its own.
struct PixDeleter {
    void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

// The library speaks on standard error unless told not to.
void quiet_library() {
    static std::once_flag once;
    std::call_once(once, [] { setMsgSeverity(L_SEVERITY_NONE); });
}

// Copies the raster into a new pix, 8 bits deep for one channel and 32 for colour. `pixels` must
// hold width * height * channels bytes for the row pointers to stay inside it.
PixPtr pix_of(const Raster& image) {
    quiet_library();
    PixPtr pix(pixCreate(image.width, image.height, image.channels == 1 ? 8 : 32));
    if (!pix) {
        throw std::runtime_error("out of memory for an image of " + std::to_string(image.width) + " by " +
                                 std::to_string(image.height) + " pixels");
    }
    l_uint32* data = pixGetData(pix.get());
    // Pix rows are padded to whole 32-bit words, raster rows are packed: a grey row of 5 pixels
    // takes 8 bytes in the pix and 5 in the raster, so each side has its own stride.
    const l_int32 wpl = pixGetWpl(pix.get());
    for (int y = 0; y < image.height; ++y) {
        l_uint32* line = data + static_cast<std::ptrdiff_t>(y) * wpl;
        const unsigned char* row =
            image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width * image.channels);
        for (int x = 0; x < image.width; ++x) {
            if (image.channels == 1) {
                // The order of pix bytes within a 32-bit word depends on the machine, so the macro
                // finds the byte; a plain copy of the row would misplace pixels on a little-endian
                // one.
                SET_DATA_BYTE(line, x, row[x]);
            } else {
                const unsigned char* p = row + static_cast<std::ptrdiff_t>(x) * 3;
                composeRGBPixel(p[0], p[1], p[2], line + x);
            }
        }
    }
    if (image.dpi > 0) {
        const auto dpi = static_cast<l_int32>(std::lround(image.dpi));
        pixSetResolution(pix.get(), dpi, dpi);
    }
    return pix;
}

// The pix as a raster: grey for grey, bilevel and colour-mapped grey
// images, red, green and blue for the others.
Raster raster_of(PIX* source) {
    PixPtr pix;
    // Pixels of a colour-mapped pix are indices, not shades, so the map is resolved before the
    // depth is looked at.
    if (pixGetColormap(source) != nullptr) {
        pix.reset(pixRemoveColormap(source, REMOVE_CMAP_BASED_ON_SRC));
    } else {
        // A second handle to the same pixels, so that releasing `pix` leaves the caller's `source`
        // alive.
        pix.reset(pixClone(source));
    }
    // Depths such as 1, 2, 4 or 16 bits become 8-bit grey, which leaves two layouts for the copy
    // below. In a bilevel image a set bit is ink and comes out as 0.
    if (pix && pixGetDepth(pix.get()) != 8 && pixGetDepth(pix.get()) != 32) {
        pix.reset(pixConvertTo8(pix.get(), 0));
    }
    if (!pix) {
        throw std::runtime_error("the image library could not convert an image");
    }
    Raster out;
    out.width = pixGetWidth(pix.get());
    out.height = pixGetHeight(pix.get());
    out.channels = pixGetDepth(pix.get()) == 8 ? 1 : 3;
    out.dpi = pixGetXRes(pix.get());
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) *
                      static_cast<std::size_t>(out.channels));
    const l_uint32* data = pixGetData(pix.get());
    const l_int32 wpl = pixGetWpl(pix.get());
    for (int y = 0; y < out.height; ++y) {
        const l_uint32* line = data + static_cast<std::ptrdiff_t>(y) * wpl;
        unsigned char* row =
            out.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width * out.channels);
        for (int x = 0; x < out.width; ++x) {
            if (out.channels == 1) {
                row[x] = static_cast<unsigned char>(GET_DATA_BYTE(line, x));
            } else {
                l_int32 r = 0;
                l_int32 g = 0;
                l_int32 b = 0;
                extractRGBValues(line[x], &r, &g, &b);
                unsigned char* p = row + static_cast<std::ptrdiff_t>(x) * 3;
                p[0] = static_cast<unsigned char>(r);
                p[1] = static_cast<unsigned char>(g);
                p[2] = static_cast<unsigned char>(b);
            }
        }
    }
    return out;
}

// The result of a library call that makes a new pix from `image`.
template <typename Make>
Raster through(const Raster& image, Make make) {
    const PixPtr in = pix_of(image);
    const PixPtr out(make(in.get()));
    if (!out) {
        throw std::runtime_error("the image library could not change an image");
    }
    Raster result = raster_of(out.get());
    // The pix carried the dpi rounded to a whole number, so the exact one is put back. This holds
    // after scaling too: a caller of scaled works out the new points per pixel itself, as for_ocr
    // does.
    result.dpi = image.dpi;
    return result;
}

// `write` is a library writer that allocates the buffer and returns 0 on success; the bytes are
// copied out before lept_free releases it.
template <typename Write>
std::string encoded(const Raster& image, Write write) {
    const PixPtr pix = pix_of(image);
    l_uint8* data = nullptr;
    size_t size = 0;
    if (write(&data, &size, pix.get()) != 0 || data == nullptr) {
        throw std::runtime_error("the image library could not encode an image");
    }
    std::string out(reinterpret_cast<const char*>(data), size);
    lept_free(data);
    return out;
}

}  // namespace

// A 300 dpi scan gives 72 / 300 = 0.24. A photo 3060 pixels wide that states 72 dpi is out of
// range and gives 612 / 3060 = 0.2. With no width to divide by, the answer is 1.
double Raster::points_per_pixel() const {
    if (dpi >= 100 && dpi <= 1200) {
        return 72.0 / dpi;
    }
    return width > 0 ? 612.0 / width : 1.0;
}

ImageFormat image_format(const std::string& bytes) {
    // The library's check reads the first 12 bytes and is given no length, so shorter data must
    // not reach it.
    if (bytes.size() < 12) {
        return ImageFormat::none;
    }
    quiet_library();
    l_int32 format = IFF_UNKNOWN;
    if (findFileFormatBuffer(reinterpret_cast<const l_uint8*>(bytes.data()), &format) != 0) {
        return ImageFormat::none;
    }
    switch (format) {
        case IFF_JFIF_JPEG:
            return ImageFormat::jpeg;
        case IFF_PNG:
            return ImageFormat::png;
        case IFF_TIFF:
        case IFF_TIFF_PACKBITS:
        case IFF_TIFF_RLE:
        case IFF_TIFF_G3:
        case IFF_TIFF_G4:
        case IFF_TIFF_LZW:
        case IFF_TIFF_ZIP:
        case IFF_TIFF_JPEG:
            return ImageFormat::tiff;
        case IFF_BMP:
        case IFF_GIF:
        case IFF_WEBP:
        case IFF_JP2:
        case IFF_PNM:
            return ImageFormat::other_image;
        default:
            return ImageFormat::none;
    }
}

std::vector<Raster> decode_image(const std::string& bytes, const std::string& shown) {
    quiet_library();
    const auto* data = reinterpret_cast<const l_uint8*>(bytes.data());
    std::vector<Raster> pages;
    if (image_format(bytes) == ImageFormat::tiff) {
        PIXA* all = pixaReadMemMultipageTiff(data, bytes.size());
        if (all != nullptr) {
            for (l_int32 i = 0; i < pixaGetCount(all); ++i) {
                const PixPtr page(pixaGetPix(all, i, L_CLONE));
                if (page) {
                    pages.push_back(raster_of(page.get()));
                }
            }
            pixaDestroy(&all);
        }
    } else if (image_format(bytes) != ImageFormat::none) {
        const PixPtr pix(pixReadMem(data, bytes.size()));
        if (pix) {
            pages.push_back(raster_of(pix.get()));
        }
    }
    // Unknown bytes and a failed decode both arrive here with no page; asking for the format again
    // tells which message fits.
    if (pages.empty()) {
        throw UserError(shown + " is not an image that can be read: " +
                        (image_format(bytes) == ImageFormat::none ? "its bytes are no image format known"
                                                                  : "it is damaged"));
    }
    return pages;
}

Raster grey(const Raster& image) {
    if (image.channels == 1) {
        return image;
    }
    return through(image, [](PIX* pix) { return pixConvertRGBToLuminance(pix); });
}

Raster turned(const Raster& image, int quarters) {
    // Brings any count into 0 to 3. In C++ % keeps the sign, hence the added 4: -1 gives (-1 + 4)
    // % 4 = 3, and 5 gives 1.
    const int q = ((quarters % 4) + 4) % 4;
    if (q == 0) {
        return image;
    }
    return through(image, [q](PIX* pix) { return pixRotateOrth(pix, q); });
}

Raster rotated(const Raster& image, double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    return through(image, [&](PIX* pix) {
        // The library takes radians, clockwise positive. The two zeros ask for no larger canvas,
        // so what turns past the edge is cut off.
        return pixRotate(pix, static_cast<l_float32>(radians), L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0);
    });
}

double skew_angle(const Raster& grey_page) {
    const PixPtr pix = pix_of(grey(grey_page));
    const PixPtr binary(pixConvertTo1(pix.get(), 160));
    if (!binary) {
        return 0;
    }
    l_float32 angle = 0;
    l_float32 confidence = 0;
    // A failed or weak measurement counts as no skew, so a picture without clear text lines is not
    // reported as turned.
    if (pixFindSkew(binary.get(), &angle, &confidence) != 0 || confidence < 2.5) {
        return 0;
    }
    // The library gives the angle that straightens the page, anticlockwise positive.
    return -angle;
}

Raster blurred(const Raster& image, int radius) {
    return through(image, [radius](PIX* pix) { return pixBlockconv(pix, radius, radius); });
}

Raster with_noise(const Raster& image, double deviation) {
    std::srand(1);  // the library draws its noise from rand(): the same picture every time
    return through(image, [deviation](PIX* pix) { return pixAddGaussianNoise(pix, static_cast<l_float32>(deviation)); });
}

Raster scaled(const Raster& image, double factor) {
    const auto f = static_cast<l_float32>(factor);
    return through(image, [f](PIX* pix) { return pixScale(pix, f, f); });
}

std::string encode_jpeg(const Raster& image, int quality) {
    return encoded(image, [quality](l_uint8** data, size_t* size, PIX* pix) {
        return pixWriteMemJpeg(data, size, pix, quality, 0);
    });
}

std::string encode_png(const Raster& image) {
    return encoded(image, [](l_uint8** data, size_t* size, PIX* pix) { return pixWriteMemPng(data, size, pix, 0); });
}

std::string encode_tiff(const Raster& image) {
    return encoded(image,
                   [](l_uint8** data, size_t* size, PIX* pix) { return pixWriteMemTiff(data, size, pix, IFF_TIFF_ZIP); });
}

// Writes the three outputs only on success; on false the caller's variables keep their values.
// Four-component (CMYK) files and samples of other than 8 bits are refused, so `channels` is 1 or
// 3.
bool jpeg_header(const std::string& bytes, int& width, int& height, int& channels) {
    if (image_format(bytes) != ImageFormat::jpeg) {
        return false;
    }
    l_int32 format = 0;
    l_int32 w = 0;
    l_int32 h = 0;
    l_int32 bps = 0;
    l_int32 spp = 0;
    l_int32 cmap = 0;
    if (pixReadHeaderMem(reinterpret_cast<const l_uint8*>(bytes.data()), bytes.size(), &format, &w, &h, &bps, &spp,
                         &cmap) != 0 ||
        (spp != 1 && spp != 3) || bps != 8) {
        return false;
    }
    width = w;
    height = h;
    channels = spp;
    return true;
}

}  // namespace pellinor
