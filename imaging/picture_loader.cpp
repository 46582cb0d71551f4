#include "imaging/picture_loader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <tiffio.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace imaging {

namespace {

bool sideFits(long long side) {
    return side > 0 && side <= kMaxPictureSide;
}

bool sizeFits(QSize size) {
    return size.isValid() && sideFits(size.width()) && sideFits(size.height());
}

// libtiff's messages for one open file: counted, never shown.
int countMessage(TIFF*, void* userData, const char*, const char*, va_list) {
    ++*static_cast<int*>(userData);
    return 1; // handled: nothing reaches libtiff's global handler
}
int ignoreMessage(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffFile = std::unique_ptr<TIFF, TiffCloser>;

TiffFile openTiff(const QString& fileName, int* errors) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, countMessage, errors);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreMessage, nullptr);
    TiffFile tif(TIFFOpenExt(QFile::encodeName(fileName).constData(), "r", options));
    TIFFOpenOptionsFree(options);
    return tif;
}

// Whether libtiff can decode the first page at all, asked before any memory is taken.
bool decodable(TIFF* tif) {
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (!TIFFIsCODECConfigured(compression)) return false;
    char reason[1024] = {};
    return TIFFRGBAImageOK(tif, reason) == 1;
}

QImage readPixels(TIFF* tif, std::uint32_t width, std::uint32_t height) {
    // libtiff delivers each pixel as a 32-bit value with red in the lowest byte: in memory the
    // bytes are red, green, blue, alpha, which is QImage's RGBA8888, row after row without filler.
    QImage image(int(width), int(height), QImage::Format_RGBA8888);
    if (image.isNull()) return {};
    auto* raster = reinterpret_cast<std::uint32_t*>(image.bits());
    if (!TIFFReadRGBAImageOriented(tif, width, height, raster, ORIENTATION_TOPLEFT, 1)) return {};
    return image.convertToFormat(QImage::Format_RGB32);
}

// The 8-byte header an older engine put before the bitmap of a graphic field: a count of 1, the
// type 0x0100 and the length of what follows.
QByteArray withoutGraphicHeader(const QByteArray& bytes) {
    if (bytes.size() < 8 || !bytes.startsWith(QByteArray("\x01\x00\x00\x01", 4))) return bytes;
    std::uint32_t length = 0;
    std::memcpy(&length, bytes.constData() + 4, 4);
    if (qsizetype(length) != bytes.size() - 8) return bytes;
    return bytes.mid(8);
}

// A JPEG decoder pads a cut file with grey and calls it a picture; a whole file ends with the
// end-of-image marker (trailing zero padding aside).
bool endsWithEndOfImage(const QByteArray& bytes) {
    qsizetype end = bytes.size();
    while (end > 0 && bytes[end - 1] == '\0')
        --end;
    return end >= 4 && uchar(bytes[end - 2]) == 0xFF && uchar(bytes[end - 1]) == 0xD9;
}

template <class T> T little(const QByteArray& bytes, qsizetype at) {
    T v{};
    std::memcpy(&v, bytes.constData() + at, sizeof v);
    return v;
}

// The bitmap reader fills the rows a cut file lacks and calls it a picture; a whole file holds its
// pixel rows (or, compressed, the image size its header gives) after the offset of its pixels.
bool holdsWholeBitmap(const QByteArray& bytes) {
    if (bytes.size() < 26 || !bytes.startsWith("BM")) return false;
    const auto offset = little<std::uint32_t>(bytes, 10);
    const auto headerSize = little<std::uint32_t>(bytes, 14);
    long long width = 0, height = 0, bits = 0, compression = 0, imageSize = 0;
    if (headerSize == 12) {
        width = little<std::uint16_t>(bytes, 18);
        height = little<std::uint16_t>(bytes, 20);
        bits = little<std::uint16_t>(bytes, 24);
    } else if (headerSize >= 40 && bytes.size() >= 38) {
        width = little<std::int32_t>(bytes, 18);
        height = std::llabs(little<std::int32_t>(bytes, 22));
        bits = little<std::uint16_t>(bytes, 28);
        compression = little<std::uint32_t>(bytes, 30);
        imageSize = little<std::uint32_t>(bytes, 34);
    } else {
        return false;
    }
    const bool rle = compression == 1 || compression == 2;
    const long long rows = ((width * bits + 31) / 32) * 4 * height;
    const long long needed = rle ? imageSize : rows;
    return needed >= 0 && (long long)offset + needed <= (long long)bytes.size();
}

// Qt's readers refuse a picture whose pixels need more memory than their allocation limit (128 MB
// unless raised: about 33.5 megapixels at 32 bits), so an ordinary 48-megapixel photo would not load.
// The limit is raised to what the largest picture the side rule admits needs, so that the rule alone
// decides; a limit set higher, or none, is kept.
void allowLargestPicture() {
    constexpr long long largest = 4LL * kMaxPictureSide * kMaxPictureSide;
    constexpr int megabytes = int((largest + (1 << 20) - 1) >> 20);
    const int limit = QImageReader::allocationLimit();
    if (limit != 0 && limit < megabytes) QImageReader::setAllocationLimit(megabytes);
}

std::optional<QImage> readWhole(QImageReader& reader) {
    if (!sizeFits(reader.size())) return std::nullopt;
    allowLargestPicture();
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

} // namespace

PictureFormat pictureFormatOf(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || fileName.indexOf(u'/', dot) >= 0) return PictureFormat::None;
    const QString ext = fileName.mid(dot).toUpper();
    if (ext == QLatin1String(".BMP")) return PictureFormat::Bmp;
    if (ext == QLatin1String(".JPG") || ext == QLatin1String(".JPEG")) return PictureFormat::Jpeg;
    if (ext == QLatin1String(".TIF")) return PictureFormat::Tiff;
    return PictureFormat::None;
}

std::optional<QImage> LoadTiffPicture(const QString& fileName) {
    int errors = 0;
    TiffFile tif = openTiff(fileName, &errors);
    if (!tif) return std::nullopt;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height))
        return std::nullopt;
    if (!sideFits(width) || !sideFits(height) || !decodable(tif.get())) return std::nullopt;
    QImage image = readPixels(tif.get(), width, height);
    if (image.isNull() || errors > 0) return std::nullopt;
    return image;
}

std::optional<QImage> readPictureFile(const QString& fileName, const char* format) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (qstrcmp(format, "jpeg") == 0 && !endsWithEndOfImage(bytes)) return std::nullopt;
    if (qstrcmp(format, "bmp") == 0 && !holdsWholeBitmap(bytes)) return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    return readWhole(reader);
}

LoadedPicture loadPictureFile(const QString& fileName) {
    std::optional<QImage> image;
    switch (pictureFormatOf(fileName)) {
    case PictureFormat::None:
        return {};
    case PictureFormat::Bmp:
        image = readPictureFile(fileName, "bmp");
        break;
    case PictureFormat::Jpeg:
        image = readPictureFile(fileName, "jpeg");
        break;
    case PictureFormat::Tiff:
        image = LoadTiffPicture(fileName);
        break;
    }
    if (!image) return {LoadedPicture::Outcome::Failed, {}};
    return {LoadedPicture::Outcome::Loaded, *image};
}

QByteArray storedPhoto(const QImage& picture) {
    if (picture.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB32))) return {};
    return bytes;
}

QImage photoFromStored(const QByteArray& stored) {
    const QByteArray bytes = withoutGraphicHeader(stored);
    if (bytes.isEmpty()) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format != "bmp" && format != "jpeg" && format != "png") return {};
    return readWhole(reader).value_or(QImage());
}

} // namespace imaging
