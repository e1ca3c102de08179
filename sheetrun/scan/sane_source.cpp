/*
 * Drives a SANE scanner as a card source. Open loads the card geometry, initialises SANE, opens
 * the device and sets its options. Next starts one scan, drains the frame in chunks, turns it into
 * a grey image and hands that to ScannedCard. Stop cancels, closes and exits. The members handle_,
 * initialised_, feeder_ and page_ carry this state between the calls, so Open must succeed before
 * Next runs, and Stop can run repeatedly, including from the destructor.
 */
#include "sane_source.h"

#include "common/errors.h"
#include "common/sjis.h"
#include "image_decoder.h"
#include "page_reader.h"
#include "scanned_card.h"
#include "sheetrun/messages.h"
#include "sheetrun/reading_run.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace sheetrun::scan {

namespace {

// The page as one grey or colour image; empty when the frame is of a kind
// the reader does not take (separate colour frames).
cv::Mat ToImage(const SANE_Parameters& p, const std::vector<std::uint8_t>& bytes)
{
    // Both values are divisors or sizes below, so a frame with a zero or negative line length
    // gives no image.
    if (p.bytes_per_line <= 0 || p.pixels_per_line <= 0)
        return {};
    // The line count comes from the bytes actually read rather than from p.lines, which SANE may
    // report as -1 when it is unknown. A partial last line is dropped by the integer division.
    const int lines = static_cast<int>(bytes.size() / static_cast<std::size_t>(p.bytes_per_line));
    if (lines <= 0)
        return {};
    // The cv::Mat headers only wrap the buffer. clone() or cvtColor gives a result that owns its
    // own pixels and no longer points into bytes.
    auto* data = const_cast<std::uint8_t*>(bytes.data());
    if (p.format == SANE_FRAME_GRAY && p.depth == 8)
        return cv::Mat(lines, p.pixels_per_line, CV_8U, data, static_cast<std::size_t>(p.bytes_per_line)).clone();
    if (p.format == SANE_FRAME_GRAY && p.depth == 16)
        return cv::Mat(lines, p.pixels_per_line, CV_16U, data, static_cast<std::size_t>(p.bytes_per_line)).clone();
    if (p.format == SANE_FRAME_GRAY && p.depth == 1) {
        // Line art: a set bit is black.
        cv::Mat grey(lines, p.pixels_per_line, CV_8U);
        // Line art packs eight pixels per byte, most significant bit first. For example, x = 10
        // reads byte 1 of the line, bit 7 - 2 = 5.
        for (int y = 0; y < lines; ++y)
            for (int x = 0; x < p.pixels_per_line; ++x)
                grey.at<std::uint8_t>(y, x) =
                    (bytes[static_cast<std::size_t>(y * p.bytes_per_line + x / 8)] >> (7 - x % 8)) & 1 ? 0 : 255;
        return grey;
    }
    // Only 8-bit RGB is converted. Other depths and formats fall through to an empty image.
    if (p.format == SANE_FRAME_RGB && p.depth == 8) {
        cv::Mat rgb(lines, p.pixels_per_line, CV_8UC3, data, static_cast<std::size_t>(p.bytes_per_line));
        cv::Mat grey;
        cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
        return grey;
    }
    return {};
}

// A resolution option's value in dpi (the option whole or fixed point).
double Dpi(const SANE_Option_Descriptor& o, SANE_Word value)
{
    // A fixed-point option stores 16 fractional bits; SANE_UNFIX turns that into a double.
    return o.type == SANE_TYPE_FIXED ? SANE_UNFIX(value) : static_cast<double>(value);
}

}  // namespace

SANE_Word ScanResolutionFor(const SANE_Option_Descriptor& o)
{
    // wanted is kept in the option's own unit, so it can be compared with the option's list and
    // range values directly.
    const SANE_Word wanted = o.type == SANE_TYPE_FIXED ? SANE_FIX(kScanDpi) : kScanDpi;
    std::vector<SANE_Word> offered;
    if (o.constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        // In a SANE word list, the first element is the count and the values follow it.
        offered.assign(o.constraint.word_list + 1, o.constraint.word_list + 1 + o.constraint.word_list[0]);
    } else if (o.constraint_type == SANE_CONSTRAINT_RANGE) {
        const SANE_Range& r = *o.constraint.range;
        // A quant of 0 allows any value within the range.
        if (wanted >= r.min && wanted <= r.max &&
            (r.quant == 0 || (wanted - r.min) % r.quant == 0))
            return wanted;
        // The next step above wanted is taken, capped at max. For example, with min 75, max 600,
        // quant 100 and wanted 200: (200-75)%100 = 25, so the result is min(600, 75 + (1+1)*100) =
        // 275. A wanted value above max, or an unquantised range it falls outside, gives max.
        SANE_Word above = r.max;
        if (wanted < r.min)
            above = r.min;
        else if (r.quant > 0 && wanted < r.max)
            above = std::min(r.max, r.min + ((wanted - r.min) / r.quant + 1) * r.quant);
        return above;
    }
    // An option with no constraint is simply asked for wanted.
    if (offered.empty() || std::find(offered.begin(), offered.end(), wanted) != offered.end())
        return wanted;
    // The search starts from the highest value and keeps the smallest one at or above kScanDpi.
    // For example, the list {100,150,300,600} gives 300, and {100,150} gives 150.
    SANE_Word best = *std::max_element(offered.begin(), offered.end());
    for (SANE_Word w : offered)
        if (Dpi(o, w) >= kScanDpi && Dpi(o, w) < Dpi(o, best))
            best = w;
    return best;
}

SaneSource::SaneSource(std::string device, std::string geometryPath, std::vector<ScannerOption> options)
    : device_(std::move(device)), geometryPath_(std::move(geometryPath)), options_(std::move(options))
{
}

SaneSource::~SaneSource()
{
    // Passing true has no effect here, because Stop ignores its argument.
    Stop(true);
}

bool SaneSource::Open(ReadingUi& ui)
{
    // The geometry is loaded first, so a bad geometry path fails before the scanner is touched.
    auto geometry = LoadGeometryFor(geometryPath_, ui);
    if (!geometry)
        return false;
    geometry_ = std::move(*geometry);
    SANE_Int version = 0;
    if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) {
        ui.ShowMessage(messages::ScannerNotReady());
        return false;
    }
    // This flag is set before sane_open, so a failed open still reaches sane_exit through Stop.
    initialised_ = true;
    SANE_Handle handle = nullptr;
    if (sane_open(device_.c_str(), &handle) != SANE_STATUS_GOOD) {
        ui.ShowMessage(messages::ScannerNotOpened(device_));
        return false;
    }
    handle_ = handle;
    if (!SetOptions(ui))
        return false;
    // Resetting page_ means the first Next neither cancels nor asks for a sheet.
    page_ = 0;
    return true;
}

bool SaneSource::SetOptions(ReadingUi& ui)
{
    feeder_ = false;
    // SANE option 0 holds the option count, so the loop starts at 1 and ends at the first null
    // descriptor.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* o = sane_get_option_descriptor(handle_, i);
        if (!o)
            break;
        if (!o->name || !SANE_OPTION_IS_SETTABLE(o->cap) || !SANE_OPTION_IS_ACTIVE(o->cap))
            continue;
        const std::string name = o->name;
        if ((name == SANE_NAME_SCAN_SOURCE || name == SANE_NAME_SCAN_MODE) && o->type == SANE_TYPE_STRING &&
            o->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
            // The first wanted value the scanner takes; without one its own
            // choice stays (pages of another mode are turned grey).
            for (const SANE_String_Const* v = o->constraint.string_list; *v; ++v) {
                const std::string value = *v;
                const bool wanted = name == SANE_NAME_SCAN_SOURCE
                                        ? value.find("ADF") != std::string::npos ||
                                              value.find("Feeder") != std::string::npos
                                        : value == SANE_VALUE_SCAN_MODE_GRAY;
                if (!wanted)
                    continue;
                // The buffer is one byte longer than the option and zero-filled, so strncpy leaves
                // a terminator even when the value fills o->size.
                std::vector<char> text(static_cast<std::size_t>(o->size) + 1, 0);
                std::strncpy(text.data(), value.c_str(), static_cast<std::size_t>(o->size));
                if (sane_control_option(handle_, i, SANE_ACTION_SET_VALUE, text.data(), nullptr) == SANE_STATUS_GOOD) {
                    // feeder_ becomes true only when the source option accepted an ADF or Feeder
                    // value.
                    feeder_ = feeder_ || name == SANE_NAME_SCAN_SOURCE;
                    break;
                }
            }
        } else if (name == SANE_NAME_SCAN_RESOLUTION && (o->type == SANE_TYPE_INT || o->type == SANE_TYPE_FIXED) &&
                   o->size == sizeof(SANE_Word)) {
            SANE_Word dpi = ScanResolutionFor(*o);
            const bool set = sane_control_option(handle_, i, SANE_ACTION_SET_VALUE, &dpi, nullptr) == SANE_STATUS_GOOD;
            // What the scanner took, which may differ from what was asked.
            SANE_Word took = 0;
            const bool read = sane_control_option(handle_, i, SANE_ACTION_GET_VALUE, &took, nullptr) == SANE_STATUS_GOOD;
            // This check runs only if the scanner has a resolution option. A scanner without one
            // passes with its own setting.
            if (!set || !read || Dpi(*o, took) < kLeastScanDpi) {
                ui.ShowMessage(messages::ScannerResolutionRefused(kLeastScanDpi, read ? Dpi(*o, took) : 0));
                return false;
            }
        }
    }
    // Options named by the caller are set after the usual ones, so they override them. Each one
    // must be accepted by some option, otherwise the scanner is not used.
    for (const ScannerOption& wanted : options_) {
        bool set = false;
        for (SANE_Int i = 1;; ++i) {
            const SANE_Option_Descriptor* o = sane_get_option_descriptor(handle_, i);
            if (!o)
                break;
            // The value must be shorter than o->size, which leaves room for the terminating zero.
            if (!o->name || wanted.name != o->name || o->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(o->cap) ||
                !SANE_OPTION_IS_ACTIVE(o->cap) || wanted.value.size() >= static_cast<std::size_t>(o->size))
                continue;
            std::vector<char> text(static_cast<std::size_t>(o->size), 0);
            std::memcpy(text.data(), wanted.value.data(), wanted.value.size());
            set = sane_control_option(handle_, i, SANE_ACTION_SET_VALUE, text.data(), nullptr) == SANE_STATUS_GOOD;
            break;
        }
        if (!set) {
            ui.ShowMessage(messages::ScannerOptionRefused(wanted.name, wanted.value));
            return false;
        }
    }
    return true;
}

CardSource::Feed SaneSource::Next(int cardCount, SourcedCard& card, RunEnd& end, ReadingUi& ui)
{
    if (page_ > 0 && !feeder_) {
        // A flatbed holds one sheet: the scan is over, and the next one is
        // made only when the examiner has laid the next sheet on the glass.
        sane_cancel(handle_);
        if (!ui.NextSheet()) {
            end = RunEnd::kStackEnded;
            return Feed::kEnded;
        }
    }
    const SANE_Status started = sane_start(handle_);
    // An empty feeder is the normal end of the stack, not a failure.
    if (started == SANE_STATUS_NO_DOCS) {
        // The run counts what became of the pages.
        end = RunEnd::kStackEnded;
        return Feed::kEnded;
    }
    if (started != SANE_STATUS_GOOD) {
        ui.ShowMessage(started == SANE_STATUS_JAMMED ? messages::ScannerJammed() : messages::ScannerNotRead());
        end = RunEnd::kFeedFailed;
        return Feed::kEnded;
    }
    // page_ counts only scans that started, numbered from 1.
    card.origin = messages::ScannerPage(++page_);
    SANE_Parameters parameters{};
    sane_get_parameters(handle_, &parameters);
    std::vector<std::uint8_t> bytes;
    // A page longer or wider than a card page can be is read to its end
    // (the feeder stays in step) but not kept.
    const std::size_t most = parameters.bytes_per_line > 0
                                 ? static_cast<std::size_t>(parameters.bytes_per_line) * kMaxPageSide
                                 : static_cast<std::size_t>(3 * kMaxPagePixels);
    bool tooLarge = parameters.pixels_per_line > kMaxPageSide ||
                    (parameters.lines > 0 && TooLargeForAPage(parameters.pixels_per_line, parameters.lines));
    SANE_Byte chunk[65536];
    SANE_Status status = SANE_STATUS_GOOD;
    // Reading continues after the size limit is passed, until EOF or an error, so the frame is
    // fully consumed. Once tooLarge is set, no more bytes are kept.
    while (status == SANE_STATUS_GOOD) {
        SANE_Int got = 0;
        status = sane_read(handle_, chunk, sizeof chunk, &got);
        tooLarge = tooLarge || bytes.size() + static_cast<std::size_t>(std::max(0, got)) > most;
        if (status == SANE_STATUS_GOOD && !tooLarge)
            bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // Any ending other than EOF, such as a jam, cancellation or I/O error, ends the run.
    if (status != SANE_STATUS_EOF) {
        ui.ShowMessage(messages::ScannerNotRead());
        end = RunEnd::kFeedFailed;
        return Feed::kEnded;
    }
    // The parameters are read again after EOF, since the line count may only be known once the
    // frame is complete.
    sane_get_parameters(handle_, &parameters);
    std::string reason;
    const cv::Mat image = tooLarge ? cv::Mat() : ToImage(parameters, bytes);
    if (tooLarge)
        reason = messages::reasons::kTooLarge;
    else if (image.empty())
        reason = messages::reasons::kScannerImageUnreadable;
    else if (ScannedCard(image, geometry_, card, reason))
        return Feed::kCard;
    // A page that cannot be read is listed and skipped, and the run goes on to the next page.
    ui.ListCardFailure(messages::PageNotRead(messages::CardLabel(cardCount, card.origin), reason));
    return Feed::kSkipped;
}

void SaneSource::Stop(bool)
{
    // Each resource is released once and then cleared, so further calls do nothing.
    if (handle_) {
        sane_cancel(handle_);
        sane_close(handle_);
        handle_ = nullptr;
    }
    if (initialised_) {
        sane_exit();
        initialised_ = false;
    }
}

}  // namespace sheetrun::scan
