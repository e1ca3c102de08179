/*
 * Turns one page of a PNG, JPEG, TIFF or BMP file into 8-bit grey and reports any decoder
 * complaint as a PageFault. The PNG, JPEG and TIFF paths open the file themselves and read the
 * header size, refusing oversized pages before decoding. They then feed grey rows one at a time to
 * a Reducer sized by WorkingReduction, and at the end take its matrix. Each library's error
 * callbacks only set a flag (or longjmp), and that flag is checked after the read, so a warning
 * alone makes the page damaged. BMP reads only its header size and leaves the decoding to OpenCV,
 * with its log and standard error captured.
 */
#include "image_decoder.h"

#include "page_reader.h"

#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace sheetrun::scan {

namespace {

// Grey of an RGB pixel, with the weights OpenCV uses (fixed point, 14 bits).
inline std::uint8_t Grey(unsigned r, unsigned g, unsigned b)
{
    // The three weights sum to 16384 (1 << 14), and adding 8192 rounds to nearest. White (255,
    // 255, 255) gives exactly 255.
    return static_cast<std::uint8_t>((r * 4899 + g * 9617 + b * 1868 + 8192) >> 14);
}

// Rows of grey pixels in, the picture reduced by a whole factor out (the
// mean of each factor x factor square, as OpenCV's area reduction).
class Reducer {
public:
    // Output sizes use integer division, so leftover columns and rows beyond a whole factor are
    // dropped. With width 10 and factor 3 there are 3 columns, and input column 9 is ignored.
    Reducer(int width, int height, int factor)
        : factor_(factor), out_(height / factor, width / factor, CV_8U),
          sums_(static_cast<std::size_t>(width / factor))
    {
    }

    // Expects exactly the input width of bytes per call, one call per input row in top-to-bottom
    // order.
    void Row(const std::uint8_t* grey)
    {
        const int outRow = row_ / factor_;
        // With factor 1 the row is copied straight through, with no summing.
        if (outRow < out_.rows && factor_ == 1) {
            std::copy_n(grey, out_.cols, out_.ptr<std::uint8_t>(outRow));
        } else if (outRow < out_.rows) {
            const std::uint8_t* in = grey;
            for (int x = 0; x < out_.cols; ++x) {
                unsigned sum = 0;
                for (int k = 0; k < factor_; ++k)
                    sum += *in++;
                sums_[static_cast<std::size_t>(x)] += sum;
            }
            // The last row of a band writes the rounded mean and clears the sums for the next
            // band. With factor 2, a sum of 1000 over 4 pixels gives (1000 + 2) / 4 = 250.
            if (row_ % factor_ == factor_ - 1) {
                const unsigned area = static_cast<unsigned>(factor_ * factor_);
                std::uint8_t* out = out_.ptr<std::uint8_t>(outRow);
                for (int x = 0; x < out_.cols; ++x) {
                    out[x] = static_cast<std::uint8_t>((sums_[static_cast<std::size_t>(x)] + area / 2) / area);
                    sums_[static_cast<std::size_t>(x)] = 0;
                }
            }
        }
        ++row_;
    }

    // Moves the matrix out, so it is valid to call this once, after all rows.
    cv::Mat Take() { return std::move(out_); }

private:
    int factor_;
    int row_ = 0;
    cv::Mat out_;
    std::vector<unsigned> sums_;
};

struct File {
    std::FILE* f = nullptr;
    // The FILE is closed by the destructor on every return path, including returns after a
    // longjmp, since the object exists before setjmp.
    explicit File(const std::string& path) : f(std::fopen(path.c_str(), "rbe")) {}
    ~File()
    {
        if (f)
            std::fclose(f);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
};

// ---- PNG ----

struct PngState {
    std::jmp_buf jump;
    bool complained = false;
};

// Must not return to libpng. The jump lands at the setjmp in DecodePng, which returns kDamaged.
[[noreturn]] void PngError(png_structp png, png_const_charp)
{
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    state->complained = true;
    std::longjmp(state->jump, 1);
}

// A warning does not stop decoding; the flag turns it into kDamaged once reading ends.
void PngWarning(png_structp png, png_const_charp)
{
    static_cast<PngState*>(png_get_error_ptr(png))->complained = true;
}

// The ancillary chunks libpng knows; none of them changes a pixel the page
// reader looks at.
const png_byte kSkippedChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0"
                                  "sRGB\0sTER\0tEXt\0tIME\0tRNS\0zTXt";

struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // png_destroy_read_struct takes a null info pointer when info was never made, so a partial
    // setup is freed correctly.
    ~PngRead() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

PageFault DecodePng(const std::string& path, cv::Mat& grey, long long maxPixels)
{
    File file(path);
    if (!file.f)
        return PageFault::kUnreadable;
    // Everything the decoding holds is made before setjmp, so that a
    // longjmp from libpng leaves no destructor behind.
    PngState state;
    PngRead read;
    std::vector<std::uint8_t> row;
    std::vector<std::uint8_t> whole;
    std::vector<png_bytep> rows;
    std::unique_ptr<Reducer> reducer;
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, PngError, PngWarning);
    if (!read.png)
        return PageFault::kDamaged;
    read.info = png_create_info_struct(read.png);
    if (!read.info)
        return PageFault::kDamaged;
    // Reached again with a nonzero value when PngError longjmps, from any libpng call below.
    if (setjmp(state.jump))
        return PageFault::kDamaged;
    png_init_io(read.png, file.f);
    // The first call makes unknown chunks be discarded. The second adds the listed known ancillary
    // chunks, so they are skipped rather than parsed.
    png_set_keep_unknown_chunks(read.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(read.png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                                static_cast<int>(sizeof kSkippedChunks / 5));
    png_read_info(read.png, read.info);
    const png_uint_32 width = png_get_image_width(read.png, read.info);
    const png_uint_32 height = png_get_image_height(read.png, read.info);
    // Checked from the header alone, before any pixel memory is reserved.
    if (TooLargeForAPage(width, height, maxPixels))
        return PageFault::kTooLarge;
    // Together these calls make any bit depth, palette or colour type come out as one 8-bit grey
    // channel. The check below refuses anything they could not convert.
    png_set_expand(read.png);
    png_set_strip_16(read.png);
    png_set_strip_alpha(read.png);
    // Error action 1 converts silently; the negative weights ask libpng for its default
    // coefficients.
    png_set_rgb_to_gray_fixed(read.png, 1, -1, -1);
    // An interlaced image needs more than one pass, and its rows are complete only after the last
    // pass. So it is read whole, and a plain image is read row by row.
    const int passes = png_set_interlace_handling(read.png);
    png_read_update_info(read.png, read.info);
    if (png_get_channels(read.png, read.info) != 1 || png_get_bit_depth(read.png, read.info) != 8)
        return PageFault::kUnsupported;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    reducer = std::make_unique<Reducer>(w, h, WorkingReduction(w, h));
    if (passes == 1) {
        row.resize(width);
        for (int y = 0; y < h; ++y) {
            png_read_row(read.png, row.data(), nullptr);
            reducer->Row(row.data());
        }
    } else {
        whole.resize(static_cast<std::size_t>(width) * height);
        rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = whole.data() + static_cast<std::size_t>(y) * width;
        png_read_image(read.png, rows.data());
        for (png_uint_32 y = 0; y < height; ++y)
            reducer->Row(rows[y]);
    }
    // Reads the chunks after the image data, so CRC errors or truncation there are still reported.
    png_read_end(read.png, nullptr);
    if (state.complained)
        return PageFault::kDamaged;
    grey = reducer->Take();
    return PageFault::kNone;
}

// ---- JPEG ----

struct JpegErrors {
    // libjpeg hands callbacks the jpeg_error_mgr pointer. Keeping it as the first member makes the
    // cast back to JpegErrors valid.
    jpeg_error_mgr manager;  // first, so that the library's pointer is ours
    std::jmp_buf jump;
    bool complained = false;
};

// Replaces libjpeg's default error_exit, which would end the process, with a jump back to
// DecodeJpeg.
[[noreturn]] void JpegErrorExit(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    errors->complained = true;
    std::longjmp(errors->jump, 1);
}

void JpegEmit(j_common_ptr info, int level)
{
    // Level -1 is a warning (corrupt data, premature end); the others trace.
    if (level < 0)
        reinterpret_cast<JpegErrors*>(info->err)->complained = true;
}

// Swallows message output so that nothing reaches standard error.
void JpegOutput(j_common_ptr) {}

struct JpegRead {
    jpeg_decompress_struct info{};
    bool created = false;
    // The flag keeps a failed jpeg_create_decompress, which would longjmp before the flag is set,
    // from being destroyed.
    ~JpegRead()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

PageFault DecodeJpeg(const std::string& path, cv::Mat& grey, long long maxPixels)
{
    File file(path);
    if (!file.f)
        return PageFault::kUnreadable;
    // As for PNG: everything made before setjmp.
    JpegErrors errors;
    JpegRead read;
    std::vector<std::uint8_t> row;
    std::unique_ptr<Reducer> reducer;
    read.info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegErrorExit;
    errors.manager.emit_message = JpegEmit;
    errors.manager.output_message = JpegOutput;
    // Placed before jpeg_create_decompress, so every library call below can jump here.
    if (setjmp(errors.jump))
        return PageFault::kDamaged;
    jpeg_create_decompress(&read.info);
    read.created = true;
    jpeg_stdio_src(&read.info, file.f);
    jpeg_read_header(&read.info, TRUE);
    if (TooLargeForAPage(read.info.image_width, read.info.image_height, maxPixels))
        return PageFault::kTooLarge;
    // These colour spaces are refused as kUnsupported because the code requests grey output and
    // does not turn them into grey.
    if (read.info.jpeg_color_space == JCS_CMYK || read.info.jpeg_color_space == JCS_YCCK)
        return PageFault::kUnsupported;
    read.info.out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&read.info);
    // Output dimensions are read after jpeg_start_decompress, which is where libjpeg settles them.
    const int w = static_cast<int>(read.info.output_width), h = static_cast<int>(read.info.output_height);
    reducer = std::make_unique<Reducer>(w, h, WorkingReduction(w, h));
    row.resize(static_cast<std::size_t>(w));
    JSAMPROW rows[1] = {row.data()};
    while (read.info.output_scanline < read.info.output_height) {
        // A scanline call that returns no row is treated as damage, so a short file cannot loop
        // here.
        if (jpeg_read_scanlines(&read.info, rows, 1) != 1)
            return PageFault::kDamaged;
        reducer->Row(row.data());
    }
    jpeg_finish_decompress(&read.info);
    if (errors.complained)
        return PageFault::kDamaged;
    grey = reducer->Take();
    return PageFault::kNone;
}

// ---- TIFF ----

struct TiffComplaints {
    bool any = false;
};

int TiffError(TIFF*, void* user, const char*, const char*, va_list)
{
    static_cast<TiffComplaints*>(user)->any = true;
    // Every TIFF error marks the handle's complaints, whatever the message.
    return 1;  // handled: the library's own handler (standard error) is not called
}

int TiffWarning(TIFF*, void* user, const char*, const char* format, va_list)
{
    // Tags the library does not know (a scanner's own) are metadata only.
    if (std::strstr(format, "Unknown field with tag") == nullptr)
        static_cast<TiffComplaints*>(user)->any = true;
    return 1;
}

struct Tiff {
    TIFF* tif = nullptr;
    TiffComplaints complaints;
    explicit Tiff(const std::string& path)
    {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetErrorHandlerExtR(options, TiffError, &complaints);
        TIFFOpenOptionsSetWarningHandlerExtR(options, TiffWarning, &complaints);
        // No single allocation beyond what a large page's strip needs.
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(256) << 20);
        // The "m" in the mode turns off memory-mapping, so the file is read through ordinary
        // reads.
        tif = TIFFOpenExt(path.c_str(), "rm", options);
        TIFFOpenOptionsFree(options);
    }
    ~Tiff()
    {
        if (tif)
            TIFFClose(tif);
    }
    Tiff(const Tiff&) = delete;
    Tiff& operator=(const Tiff&) = delete;
};

// One scanline of the usual scan layouts (grey 1 to 16 bits, RGB 8 or 16
// bits, a palette) into grey.
class TiffRow {
public:
    bool Set(TIFF* tif)
    {
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits_);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples_);
        std::uint16_t planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
        TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
        if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric_))
            return false;
        // With the JPEG colour mode set to RGB, libtiff's JPEG codec converts YCbCr itself, and
        // the rows are then handled as plain RGB.
        if (photometric_ == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG) {
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            photometric_ = PHOTOMETRIC_RGB;
        }
        // Up to four samples a pixel (grey or RGB, with alpha); anything
        // else goes through the RGBA interface, whose buffers are bounded
        // by the pixels alone.
        if (TIFFIsTiled(tif) || (planar != PLANARCONFIG_CONTIG && samples_ > 1) || samples_ > 4)
            return false;
        switch (photometric_) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE:
            // Extra samples such as alpha are allowed, because ToGrey steps by samples_ and reads
            // only the first.
            return samples_ >= 1 && (bits_ == 1 || bits_ == 2 || bits_ == 4 || bits_ == 8 || bits_ == 16);
        case PHOTOMETRIC_RGB:
            return samples_ >= 3 && (bits_ == 8 || bits_ == 16);
        case PHOTOMETRIC_PALETTE:
            // The colour map entries are 16-bit, which is why ToGrey shifts them down by 8.
            if (samples_ != 1 || bits_ > 8 || !TIFFGetField(tif, TIFFTAG_COLORMAP, &red_, &green_, &blue_))
                return false;
            return true;
        default:
            return false;
        }
    }

    void ToGrey(const std::uint8_t* in, std::uint8_t* out, int width) const
    {
        // Samples below 8 bits are packed most significant first. For 2 bits at index 5: bit 10,
        // byte 1, shift 8 - 2 - 2 = 4, mask 3.
        const auto sample = [&](long index) -> unsigned {
            if (bits_ == 8)
                return in[index];
            if (bits_ == 16)
                return reinterpret_cast<const std::uint16_t*>(in)[index] >> 8;
            const long bit = index * bits_;
            const unsigned byte = in[bit / 8];
            return (byte >> (8 - bits_ - bit % 8)) & ((1u << bits_) - 1);
        };
        // Scales samples to 0..255. A 1-bit sample has top 1, so it becomes 0 or 255, and a 4-bit
        // 15 becomes 255.
        const unsigned top = bits_ >= 8 ? 255 : (1u << bits_) - 1;
        for (int x = 0; x < width; ++x) {
            const long at = static_cast<long>(x) * samples_;
            switch (photometric_) {
            case PHOTOMETRIC_MINISBLACK:
                out[x] = static_cast<std::uint8_t>(sample(at) * 255 / top);
                break;
            case PHOTOMETRIC_MINISWHITE:
                // MinIsWhite stores 0 as white, so the scaled value is inverted.
                out[x] = static_cast<std::uint8_t>(255 - sample(at) * 255 / top);
                break;
            case PHOTOMETRIC_RGB:
                out[x] = Grey(sample(at), sample(at + 1), sample(at + 2));
                break;
            // Only palette pictures get here. Set keeps the indices within the colour map, since
            // bits_ is at most 8.
            default: {
                const unsigned i = sample(at);
                out[x] = Grey(red_[i] >> 8, green_[i] >> 8, blue_[i] >> 8);
            }
            }
        }
    }

private:
    std::uint16_t bits_ = 1, samples_ = 1, photometric_ = 0;
    std::uint16_t *red_ = nullptr, *green_ = nullptr, *blue_ = nullptr;
};

PageFault DecodeTiff(const std::string& path, int page, cv::Mat& grey, long long maxPixels)
{
    Tiff tiff(path);
    if (!tiff.tif)
        return tiff.complaints.any ? PageFault::kDamaged : PageFault::kUnreadable;
    // Only what the library says about this page counts.
    tiff.complaints.any = false;
    // A page the chain cannot reach is reported as kBrokenOff, which matches the brokenOff page
    // that CountPages reports.
    if (!TIFFSetDirectory(tiff.tif, static_cast<tdir_t>(page)))
        return PageFault::kBrokenOff;
    std::uint32_t width = 0, height = 0;
    if (!TIFFGetField(tiff.tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.tif, TIFFTAG_IMAGELENGTH, &height) ||
        width == 0 || height == 0)
        return PageFault::kDamaged;
    if (TooLargeForAPage(width, height, maxPixels))
        return PageFault::kTooLarge;
    // Complaints raised while reading this page's directory already make it damaged before any
    // pixel is read.
    if (tiff.complaints.any)
        return PageFault::kDamaged;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    Reducer reducer(w, h, WorkingReduction(w, h));
    std::vector<std::uint8_t> line(static_cast<std::size_t>(w));
    TiffRow layout;
    if (layout.Set(tiff.tif)) {
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(TIFFScanlineSize(tiff.tif)));
        for (std::uint32_t y = 0; y < height; ++y) {
            // Rows are read in order from 0, which strip-organised, untiled files need for
            // scanline access.
            if (TIFFReadScanline(tiff.tif, raw.data(), y, 0) < 0 || tiff.complaints.any)
                return PageFault::kDamaged;
            layout.ToGrey(raw.data(), line.data(), w);
            reducer.Row(line.data());
        }
    } else {
        // Any other layout (tiles, planes, CMYK, ...) through libtiff's RGBA
        // interface, a band of rows at a time.
        char problem[1024];
        if (!TIFFRGBAImageOK(tiff.tif, problem))
            return tiff.complaints.any ? PageFault::kDamaged : PageFault::kUnsupported;
        TIFFRGBAImage image;
        if (!TIFFRGBAImageBegin(&image, tiff.tif, 0, problem))
            return PageFault::kDamaged;
        // Asks for rows top first, whatever the file's orientation tag says, so the Reducer gets
        // them in page order.
        image.req_orientation = ORIENTATION_TOPLEFT;
        std::uint32_t band = 0;
        if (TIFFIsTiled(tiff.tif))
            TIFFGetField(tiff.tif, TIFFTAG_TILELENGTH, &band);
        else
            TIFFGetFieldDefaulted(tiff.tif, TIFFTAG_ROWSPERSTRIP, &band);
        // A band of the strips' or tiles' height, so that each is decoded
        // once, but of 64 MB at most.
        const std::uint32_t most = std::max<std::uint32_t>(64, (std::uint32_t{16} << 20) / width);
        // A band height of 0 (no tile length found) or of 1 row per strip is raised to 64 and then
        // capped by the page height and the memory bound.
        band = std::min({std::max<std::uint32_t>(band, 64), height, most});
        std::vector<std::uint32_t> rgba(static_cast<std::size_t>(w) * band);
        bool good = true;
        for (std::uint32_t y = 0; y < height && good; y += band) {
            const std::uint32_t rows = std::min(band, height - y);
            image.row_offset = static_cast<int>(y);
            image.col_offset = 0;
            good = TIFFRGBAImageGet(&image, rgba.data(), width, rows) && !tiff.complaints.any;
            for (std::uint32_t r = 0; r < rows && good; ++r) {
                const std::uint32_t* px = rgba.data() + static_cast<std::size_t>(r) * width;
                for (int x = 0; x < w; ++x)
                    line[static_cast<std::size_t>(x)] = Grey(TIFFGetR(px[x]), TIFFGetG(px[x]), TIFFGetB(px[x]));
                reducer.Row(line.data());
            }
        }
        // Called on every path through the band loop before any return, so the RGBA state is
        // always freed.
        TIFFRGBAImageEnd(&image);
        if (!good)
            return PageFault::kDamaged;
    }
    if (tiff.complaints.any)
        return PageFault::kDamaged;
    grey = reducer.Take();
    return PageFault::kNone;
}

// ---- BMP ----

std::uint32_t Little(const unsigned char* b, int n)
{
    // Reads n bytes little-endian. The bytes 40 0 0 0 give 40.
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | b[i];
    return v;
}

PageFault DecodeBmp(const std::string& path, cv::Mat& grey, long long maxPixels)
{
    // 26 bytes is the 14-byte file header plus just enough of the info header for width and height
    // in either header form.
    unsigned char header[26] = {};
    {
        File file(path);
        if (!file.f)
            return PageFault::kUnreadable;
        if (std::fread(header, 1, sizeof header, file.f) != sizeof header)
            return PageFault::kDamaged;
    }
    const std::uint32_t infoSize = Little(header + 14, 4);
    long long width = 0, height = 0;
    // A 12-byte info header stores 16-bit sizes at 18 and 20. Info headers of 40 bytes or more
    // store signed 32-bit sizes at 18 and 22.
    if (infoSize == 12) {
        width = Little(header + 18, 2);
        height = Little(header + 20, 2);
    } else if (infoSize >= 40) {
        width = static_cast<std::int32_t>(Little(header + 18, 4));
        height = static_cast<std::int32_t>(Little(header + 22, 4));
    } else {
        return PageFault::kDamaged;
    }
    // A negative height marks a top-down bitmap; only the magnitude matters for the size check.
    if (width < 0)
        width = -width;
    if (height < 0)
        height = -height;
    if (TooLargeForAPage(width, height, maxPixels))
        return PageFault::kTooLarge;
    // OpenCV's complaints go to its log and straight to std::cerr; both are
    // caught here, and any of them makes the page damaged.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    std::ostringstream complaints;
    // Standard error is redirected into a string, so any text OpenCV writes there is caught and
    // restored afterwards.
    std::streambuf* const standardError = std::cerr.rdbuf(complaints.rdbuf());
    try {
        grey = cv::imread(path, cv::IMREAD_GRAYSCALE);
    } catch (const cv::Exception&) {
        grey.release();
    }
    std::cerr.rdbuf(standardError);
    if (!complaints.str().empty())
        grey.release();
    return grey.empty() ? PageFault::kDamaged : PageFault::kNone;
}

}  // namespace

bool TooLargeForAPage(long long width, long long height, long long maxPixels)
{
    // The sides are tested first, so the product is only formed for sides of at most 12000 and
    // cannot overflow. maxPixels can only lower the bound: 12000 x 12000 = 144,000,000 passes,
    // while a side of 12001 is refused.
    return width > kMaxPageSide || height > kMaxPageSide || width * height > std::min(maxPixels, kMaxPagePixels);
}

PageFault CountPages(const std::string& path, ScanImageFormat format, int& pages, bool& brokenOff)
{
    // Non-TIFF formats always hold exactly one page.
    pages = 1;
    brokenOff = false;
    if (format != ScanImageFormat::kTiff)
        return PageFault::kNone;
    Tiff tiff(path);
    if (!tiff.tif) {
        pages = 0;
        return tiff.complaints.any ? PageFault::kDamaged : PageFault::kUnreadable;
    }
    // Complaints about a page itself are its decoding's to report; here
    // only whether the chain reaches the next page counts.
    for (;;) {
        // Cleared before each step, so brokenOff reflects only the TIFFReadDirectory call that
        // ended the chain.
        tiff.complaints.any = false;
        if (!TIFFReadDirectory(tiff.tif))
            break;
        ++pages;
    }
    brokenOff = tiff.complaints.any;
    return PageFault::kNone;
}

PageFault DecodePage(const std::string& path, ScanImageFormat format, int page, cv::Mat& grey, long long maxPixels)
{
    // Cleared first, so every fault return leaves grey empty. The BMP path relies on this only
    // partly, since it assigns grey itself.
    grey.release();
    switch (format) {
    case ScanImageFormat::kPng:
        return DecodePng(path, grey, maxPixels);
    case ScanImageFormat::kJpeg:
        return DecodeJpeg(path, grey, maxPixels);
    case ScanImageFormat::kTiff:
        return DecodeTiff(path, page, grey, maxPixels);
    case ScanImageFormat::kBmp:
        return DecodeBmp(path, grey, maxPixels);
    }
    // Reached only for a value outside the enumerators.
    return PageFault::kDamaged;
}

}  // namespace sheetrun::scan
