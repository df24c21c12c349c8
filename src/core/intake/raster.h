#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Images in memory, and what is done to them before OCR or a binder takes
// them: decoding the files clients send (JPEG, PNG, TIFF ...), straightening,
// turning, and (for our own test scans) blur, noise and JPEG. Every call into
// the image library is in raster.cpp.
namespace pellinor {

// An image: rows from the top, `channels` bytes a pixel (1: grey, 3: red,
// green, blue).
struct Raster {
    int width = 0;
    int height = 0;
    int channels = 1;
    std::vector<unsigned char> pixels;
    double dpi = 0;  // as the file states it; 0 when it states none

    bool empty() const { return width <= 0 || height <= 0; }
    // Points (1/72 inch) a pixel: from the stated resolution when it is a
    // scanner's (100 to 1200 dpi), else as if the image were a Letter page's
    // width (a phone photo states 72 dpi or none).
    double points_per_pixel() const;
};

// The image formats a file's first bytes show.
enum class ImageFormat { none, jpeg, png, tiff, other_image };
ImageFormat image_format(const std::string& bytes);

// Every page of an image file's bytes (a TIFF may hold several), in grey or
// colour as stored. Throws UserError with "{shown} is not an image that can
// be read" (and why, where the library says) for damaged or unknown data.
std::vector<Raster> decode_image(const std::string& bytes, const std::string& shown);

// The raster in grey.
Raster grey(const Raster& image);
// The raster turned `quarters` quarter turns clockwise.
Raster turned(const Raster& image, int quarters);
// The raster turned `degrees` clockwise about its middle (small angles: a
// skewed scan), the corners brought in white, its size kept.
Raster rotated(const Raster& image, double degrees);
// The angle (degrees, clockwise) by which the text lines of a grey page
// stand turned; 0 when none is found with confidence.
double skew_angle(const Raster& grey_page);
// The raster blurred over a square of 2 * `radius` + 1 pixels.
Raster blurred(const Raster& image, int radius);
// The raster with Gaussian noise of `deviation` grey levels.
Raster with_noise(const Raster& image, double deviation);
// The raster scaled by `factor`.
Raster scaled(const Raster& image, double factor);

// Encodings: JPEG at `quality` (1 to 100), PNG, TIFF (deflate). Throw
// std::runtime_error when the library fails.
std::string encode_jpeg(const Raster& image, int quality);
std::string encode_png(const Raster& image);
std::string encode_tiff(const Raster& image);

// The JPEG's size and colour as its header states them, without decoding
// it (for putting it into a PDF unchanged). False when it is no JPEG the
// library reads.
bool jpeg_header(const std::string& bytes, int& width, int& height, int& channels);

}  // namespace pellinor
