// The picture loader: reads a picture file for a photo field, and turns a photo field's stored bytes
// into a picture and back. No widget: the photo popups call it and decide what the user sees.
//
// A file is read whole or not at all. Whatever stops a file from being read completely (missing,
// not a picture, a side of 0 or over kMaxPictureSide pixels, an unsupported compression or colour
// model, a codec failure, a damaged strip) gives nullopt, so the caller keeps the photo it has
// instead of storing an empty or half-black one. Sizes are checked before any pixel memory is
// allocated; within the side rule a picture of any size is read, 48-megapixel photos included.
//
// TIFF goes through libtiff (first page only, upright, red as red); BMP and JPEG through
// QImageReader with the format named, so a file is never read as something its name does not say.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace imaging {

// The longest side a picture file may have.
inline constexpr int kMaxPictureSide = 10000;

// The reader a file name chooses by its extension (the last point and what follows, any case):
// ".bmp"; ".jpg" and ".jpeg"; ".tif". Any other name, ".tiff" and no extension included, has none.
enum class PictureFormat { None, Bmp, Jpeg, Tiff };
PictureFormat pictureFormatOf(const QString& fileName);

// The first page of a TIFF file, upright, with red as red; nullopt when it cannot be read whole.
// libtiff's warnings and errors go nowhere but into the result.
std::optional<QImage> LoadTiffPicture(const QString& fileName);

// A BMP or JPEG file (format "bmp" or "jpeg"); nullopt when it cannot be read whole.
std::optional<QImage> readPictureFile(const QString& fileName, const char* format);

// What loading a chosen file gave.
struct LoadedPicture {
    enum class Outcome {
        Ignored, // the name has no picture extension: nothing is read, nothing is said
        Failed,  // the file could not be read whole
        Loaded,
    };
    Outcome outcome = Outcome::Ignored;
    QImage image; // Loaded only
};
// Reads the file by the reader its extension chooses.
LoadedPicture loadPictureFile(const QString& fileName);

// The bytes a photo field stores for a picture: a Windows bitmap. Empty for no picture.
QByteArray storedPhoto(const QImage& picture);
// The picture of a photo field's bytes: a Windows bitmap, also behind the 8-byte graphic header an
// older engine put before it, a JPEG or a PNG. A null image for no bytes or bytes it cannot read
// (the same size limit as for files).
QImage photoFromStored(const QByteArray& bytes);

} // namespace imaging
