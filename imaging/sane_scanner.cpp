/*
 * Drives one SANE device at a time and turns its byte stream into a picture. started_ and handle_
 * carry the state from call to call: open() sets both, close() clears both, and options(),
 * setOption() and acquire() need the handle. acquire() starts frame after frame, checks the
 * parameters with supported(), and lets readFrame() cut the stream into rows that putRow() writes
 * into one Picture shared by the frames. cancel() can arrive from another thread while acquire()
 * blocks, and scanning_ is atomic for that.
 */
#include "imaging/sane_scanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace imaging {

namespace {

QString statusText(SANE_Status status) {
    return QString::fromUtf8(sane_strstatus(status));
}

ui::ScanResult failed(SANE_Status status) {
    if (status == SANE_STATUS_CANCELLED) return {ui::ScanStatus::Cancelled, {}, {}};
    return {ui::ScanStatus::Failed, {}, statusText(status)};
}

// The option number of `name` on an open device, with its descriptor; 0 when there is none.
SANE_Int optionIndex(SANE_Handle handle, const QString& name, const SANE_Option_Descriptor** descriptor) {
    const QByteArray wanted = name.toUtf8();
    // Option 0 holds SANE's option count, so the search starts at 1 and 0 is free to mean not
    // found. A null descriptor marks the end.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
        if (!d) return 0;
        if (d->name && wanted == d->name) {
            *descriptor = d;
            return i;
        }
    }
}

// SANE_TYPE_FIXED is 16.16 fixed point: the word 98304 is 98304 / 65536 = 1.5.
double numberOf(SANE_Word word, SANE_Value_Type type) {
    return type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : double(word);
}

ui::ScanOption describe(SANE_Handle handle, SANE_Int index, const SANE_Option_Descriptor& d) {
    ui::ScanOption option;
    option.name = QString::fromUtf8(d.name);
    option.title = QString::fromUtf8(d.title ? d.title : "");
    option.active = SANE_OPTION_IS_ACTIVE(d.cap);
    option.settable = SANE_OPTION_IS_SETTABLE(d.cap);
    const bool number = d.type == SANE_TYPE_INT || d.type == SANE_TYPE_FIXED;
    option.kind = d.type == SANE_TYPE_BOOL     ? ui::ScanOptionKind::Bool
                  : number                     ? ui::ScanOptionKind::Number
                  : d.type == SANE_TYPE_STRING ? ui::ScanOptionKind::Text
                                               : ui::ScanOptionKind::Other;
    if (number && d.constraint_type == SANE_CONSTRAINT_RANGE && d.constraint.range) {
        const SANE_Range& r = *d.constraint.range;
        option.range =
            ui::ScanOptionRange{numberOf(r.min, d.type), numberOf(r.max, d.type), numberOf(r.quant, d.type)};
    } else if (number && d.constraint_type == SANE_CONSTRAINT_WORD_LIST && d.constraint.word_list) {
        // Word 0 is the count: {3, 75, 150, 300} gives 75, 150 and 300.
        for (SANE_Int i = 1; i <= d.constraint.word_list[0]; ++i)
            option.numbers.push_back(numberOf(d.constraint.word_list[i], d.type));
    } else if (d.type == SANE_TYPE_STRING && d.constraint_type == SANE_CONSTRAINT_STRING_LIST) {
        for (const SANE_String_Const* s = d.constraint.string_list; s && *s; ++s)
            option.texts << QString::fromUtf8(*s);
    }
    if (!option.active || d.size <= 0 || option.kind == ui::ScanOptionKind::Other) return option;
    // The spare zero byte ends a text even if the driver fills the whole d.size bytes.
    std::vector<char> buffer(std::size_t(d.size) + 1, 0);
    if (sane_control_option(handle, index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
        return option;
    SANE_Word word = 0;
    std::memcpy(&word, buffer.data(), sizeof word);
    if (option.kind == ui::ScanOptionKind::Bool)
        option.value = word != SANE_FALSE;
    else if (number)
        option.value = numberOf(word, d.type);
    else
        option.value = QString::fromUtf8(buffer.data());
    return option;
}

// One sample of a row: 8 bits as it is, 16 bits by its high byte, 1 bit as 0 or 255 (in grey 1 is
// black).
int sampleAt(const unsigned char* row, long index, int depth, bool grey) {
    if (depth == 8) return row[index];
    if (depth == 16) {
        // SANE sends 16-bit samples in the machine's byte order, so the value is read whole and
        // then shifted: 0xABCD gives 0xAB.
        std::uint16_t value;
        std::memcpy(&value, row + 2 * index, 2);
        return value >> 8;
    }
    const bool set = (row[index / 8] >> (7 - index % 8)) & 1;
    // The highest bit comes first, so index 10 is bit 5 of byte 1. A set bit gives 0 in grey but
    // 255 in a colour channel.
    return set == grey ? 0 : 255;
}

// Grey and RGB frames replace the whole pixel. A red, green or blue frame replaces its own channel
// and keeps the other two, so out must still hold what the earlier passes wrote: from 0xff000000,
// red 0x80 gives 0xff800000, and green 0x40 then gives 0xff804000.
void putRow(const unsigned char* raw, const SANE_Parameters& p, QRgb* out) {
    const bool grey = p.format == SANE_FRAME_GRAY;
    for (long x = 0; x < p.pixels_per_line; ++x) {
        switch (p.format) {
        case SANE_FRAME_GRAY: {
            const int v = sampleAt(raw, x, p.depth, true);
            out[x] = qRgb(v, v, v);
            break;
        }
        case SANE_FRAME_RGB:
            out[x] = qRgb(sampleAt(raw, 3 * x, p.depth, grey), sampleAt(raw, 3 * x + 1, p.depth, grey),
                          sampleAt(raw, 3 * x + 2, p.depth, grey));
            break;
        case SANE_FRAME_RED:
            out[x] = (out[x] & 0xff00ffffu) | (QRgb(sampleAt(raw, x, p.depth, false)) << 16);
            break;
        case SANE_FRAME_GREEN:
            out[x] = (out[x] & 0xffff00ffu) | (QRgb(sampleAt(raw, x, p.depth, false)) << 8);
            break;
        case SANE_FRAME_BLUE:
            out[x] = (out[x] & 0xffffff00u) | QRgb(sampleAt(raw, x, p.depth, false));
            break;
        default:
            break;
        }
    }
}

// Keeps putRow() inside the row: ten 1-bit grey pixels need (10 + 7) / 8 = 2 bytes, ten 8-bit RGB
// pixels 30. Longer rows pass and their padding is not read. A height of -1 means not known in
// advance. Width 0 is refused also because Picture takes it as the sign that no frame has begun.
bool supported(const SANE_Parameters& p) {
    const bool knownFormat = p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB ||
                             p.format == SANE_FRAME_RED || p.format == SANE_FRAME_GREEN ||
                             p.format == SANE_FRAME_BLUE;
    const long samples = p.format == SANE_FRAME_RGB ? 3L * p.pixels_per_line : p.pixels_per_line;
    const long needed = (samples * p.depth + 7) / 8;
    return knownFormat && (p.depth == 1 || p.depth == 8 || p.depth == 16) && p.pixels_per_line > 0 &&
           p.bytes_per_line >= needed && p.lines != 0 && p.lines >= -1;
}

// The rows of the picture as they arrive, frame by frame; the picture's memory is taken only for
// sizes under the limit.
class Picture {
public:
    // False when the frame does not fit the picture or the picture would grow over the limit.
    bool beginFrame(const SANE_Parameters& p) {
        // The first frame fixes the width and any announced height; later passes write over the
        // same pixels.
        if (width_ == 0) {
            width_ = p.pixels_per_line;
            if (p.lines > 0) {
                if (1LL * p.pixels_per_line * p.lines > ui::kMaxScanPixels) return false;
                pixels_.assign(std::size_t(p.pixels_per_line) * p.lines, qRgb(0, 0, 0));
                height_ = p.lines;
            }
        }
        // Each frame fills the picture from the top again, which lets the colour passes meet in
        // the same rows.
        row_ = 0;
        return p.pixels_per_line == width_;
    }
    // The next row to fill; nullptr when the picture would pass the limit.
    QRgb* nextRow() {
        // Without an announced height the picture grows row by row: at width 1000 the fifth row
        // takes it from 4000 to 5000 pixels. resize() may move the storage, so a returned pointer
        // holds only until the next call.
        if (row_ >= height_) {
            if (1LL * (row_ + 1) * width_ > ui::kMaxScanPixels) return nullptr;
            pixels_.resize(std::size_t(row_ + 1) * width_, qRgb(0, 0, 0));
            height_ = row_ + 1;
        }
        return pixels_.data() + std::size_t(row_++) * width_;
    }
    long rowsRead() const { return row_; }
    long height() const { return height_; }
    QImage image() const {
        QImage picture(int(width_), int(height_), QImage::Format_RGB32);
        for (long y = 0; y < height_; ++y)
            std::memcpy(picture.scanLine(int(y)), pixels_.data() + std::size_t(y) * width_,
                        std::size_t(width_) * 4);
        return picture;
    }

private:
    long width_ = 0;
    long height_ = 0;
    long row_ = 0;
    std::vector<QRgb> pixels_;
};

// Reads one frame to its end.
ui::ScanResult readFrame(SANE_Handle handle, const SANE_Parameters& p, Picture& picture) {
    // sane_read() returns blocks that ignore row borders, so row collects bytes until it is full.
    // With 3000 bytes a line, a block of 4000 completes one row and leaves filled at 1000 for the
    // next block.
    std::vector<unsigned char> row(std::size_t(p.bytes_per_line));
    std::size_t filled = 0;
    std::vector<unsigned char> buffer(64 * 1024);
    for (;;) {
        SANE_Int length = 0;
        const SANE_Status status = sane_read(handle, buffer.data(), SANE_Int(buffer.size()), &length);
        if (status == SANE_STATUS_EOF) break;
        if (status != SANE_STATUS_GOOD) return failed(status);
        for (SANE_Int i = 0; i < length;) {
            const std::size_t take = std::min<std::size_t>(row.size() - filled, std::size_t(length - i));
            std::memcpy(row.data() + filled, buffer.data() + i, take);
            filled += take;
            i += SANE_Int(take);
            if (filled < row.size()) continue;
            filled = 0;
            if (p.lines > 0 && picture.rowsRead() >= p.lines) return failed(SANE_STATUS_IO_ERROR);
            QRgb* out = picture.nextRow();
            if (!out) return {ui::ScanStatus::TooLarge, {}, {}};
            putRow(row.data(), p, out);
        }
    }
    // The end of the data counts as success only on a row border and, with a known height, after
    // exactly that many rows. An unknown height needs at least one row.
    const bool whole = p.lines > 0 ? picture.rowsRead() == p.lines : picture.rowsRead() > 0;
    if (!whole || filled != 0) return failed(SANE_STATUS_IO_ERROR);
    return {ui::ScanStatus::Good, {}, {}};
}

} // namespace

SaneScanner::~SaneScanner() {
    close();
    stop();
}

bool SaneScanner::start() {
    if (started_) return true;
    SANE_Int version = 0;
    started_ = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    return started_;
}

void SaneScanner::stop() {
    if (!started_) return;
    sane_exit();
    started_ = false;
}

// False means no device found as well as a failed query. With a device open the service is left
// running, because sane_exit() would close its handle too.
bool SaneScanner::listDevices(std::vector<ui::ScannerDevice>& devices) {
    devices.clear();
    if (!start()) return false;
    const SANE_Device** list = nullptr;
    if (sane_get_devices(&list, SANE_FALSE) == SANE_STATUS_GOOD && list) {
        for (const SANE_Device** d = list; *d; ++d)
            devices.push_back({QString::fromUtf8((*d)->name),
                               QString::fromUtf8((*d)->vendor ? (*d)->vendor : ""),
                               QString::fromUtf8((*d)->model ? (*d)->model : "")});
    }
    if (!handle_) stop(); // the names are copied
    return !devices.empty();
}

// close() comes first because it also stops the service, which start() then brings up for the new
// device. A failed open stops it again.
bool SaneScanner::open(const QString& name, QString& error) {
    close();
    error.clear();
    if (!start()) {
        error = statusText(SANE_STATUS_INVAL);
        return false;
    }
    SANE_Handle handle = nullptr;
    const SANE_Status status = sane_open(name.toUtf8().constData(), &handle);
    if (status != SANE_STATUS_GOOD) {
        error = statusText(status);
        stop();
        return false;
    }
    handle_ = handle;
    return true;
}

void SaneScanner::close() {
    if (!handle_) return;
    sane_close(static_cast<SANE_Handle>(handle_));
    handle_ = nullptr;
    stop();
}

std::vector<ui::ScanOption> SaneScanner::options() {
    std::vector<ui::ScanOption> out;
    if (!handle_) return out;
    const auto handle = static_cast<SANE_Handle>(handle_);
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
        if (!d) break;
        // Group headings and nameless entries are dropped, but i stays the device's own option
        // number, which describe() needs to read the value.
        if (d->name && *d->name && d->type != SANE_TYPE_GROUP) out.push_back(describe(handle, i, *d));
    }
    return out;
}

bool SaneScanner::setOption(const QString& name, const QVariant& value, QString& error) {
    error.clear();
    const auto handle = static_cast<SANE_Handle>(handle_);
    const SANE_Option_Descriptor* d = nullptr;
    const SANE_Int index = handle ? optionIndex(handle, name, &d) : 0;
    // index must be tested first: when it is 0, d is still null.
    if (index == 0 || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap)) {
        error = statusText(SANE_STATUS_INVAL);
        return false;
    }
    // Room for at least one word and a closing zero: a size of 1 gives 5 bytes, so the word copied
    // in below still fits.
    std::vector<char> buffer(std::max<std::size_t>(std::size_t(d->size), sizeof(SANE_Word)) + 1, 0);
    SANE_Word word = 0;
    switch (d->type) {
    case SANE_TYPE_BOOL:
        word = value.toBool() ? SANE_TRUE : SANE_FALSE;
        break;
    case SANE_TYPE_INT:
        word = SANE_Word(std::lround(value.toDouble()));
        break;
    case SANE_TYPE_FIXED:
        word = SANE_FIX(value.toDouble());
        break;
    case SANE_TYPE_STRING: {
        // One byte is kept for the closing zero: a size of 6 cuts "Lineart" to "Linea".
        const QByteArray text = value.toString().toUtf8().left(d->size > 0 ? d->size - 1 : 0);
        std::memcpy(buffer.data(), text.constData(), std::size_t(text.size()));
        break;
    }
    default:
        error = statusText(SANE_STATUS_INVAL);
        return false;
    }
    if (d->type != SANE_TYPE_STRING) std::memcpy(buffer.data(), &word, sizeof word);
    // The driver's info flags are not asked for, so a rounded value or a change to other options
    // shows only when options() is read again.
    const SANE_Status status =
        sane_control_option(handle, index, SANE_ACTION_SET_VALUE, buffer.data(), nullptr);
    if (status != SANE_STATUS_GOOD) error = statusText(status);
    return status == SANE_STATUS_GOOD;
}

ui::ScanResult SaneScanner::acquire() {
    const auto handle = static_cast<SANE_Handle>(handle_);
    if (!handle) return failed(SANE_STATUS_INVAL);
    // The device's estimate refuses a scan that is plainly too large before the device starts.
    SANE_Parameters estimate{};
    if (sane_get_parameters(handle, &estimate) == SANE_STATUS_GOOD && estimate.lines > 0 &&
        1LL * estimate.pixels_per_line * estimate.lines > ui::kMaxScanPixels)
        return {ui::ScanStatus::TooLarge, {}, {}};
    // Set before sane_start(), which can block, so that cancel() already works during it.
    scanning_ = true;
    Picture picture;
    ui::ScanResult result{ui::ScanStatus::Good, {}, {}};
    for (;;) {
        SANE_Status status = sane_start(handle);
        SANE_Parameters p{};
        // SANE's parameters are exact only once a frame has started, so the estimate above is not
        // reused.
        if (status == SANE_STATUS_GOOD) status = sane_get_parameters(handle, &p);
        if (status != SANE_STATUS_GOOD) {
            result = failed(status);
            break;
        }
        if (!supported(p)) {
            result = failed(SANE_STATUS_UNSUPPORTED);
            break;
        }
        if (!picture.beginFrame(p)) {
            result = {ui::ScanStatus::TooLarge, {}, {}};
            break;
        }
        result = readFrame(handle, p, picture);
        // A three-pass scan goes round three times, with last_frame set on the third.
        if (result.status != ui::ScanStatus::Good || p.last_frame) break;
    }
    sane_cancel(handle); // back to idle, also after the last frame
    scanning_ = false;
    if (result.status == ui::ScanStatus::Good) result.picture = picture.image();
    return result;
}

// sane_cancel() may be called while another thread is inside sane_read(), which then ends with
// SANE_STATUS_CANCELLED. Outside a scan nothing is sent.
void SaneScanner::cancel() {
    if (handle_ && scanning_) sane_cancel(static_cast<SANE_Handle>(handle_));
}

} // namespace imaging
