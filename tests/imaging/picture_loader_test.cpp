// The picture loader over files the tests write themselves (libtiff for TIFF, QImageWriter for BMP
// and JPEG), and the photo fit. A file is loaded whole or not at all.
#include "imaging/photo_fit.h"
#include "imaging/picture_loader.h"

#include "tests/support/temp_dir.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using imaging::LoadedPicture;

// Only joins the name to the folder and creates nothing, so the cases for missing files use it
// alone to get a path with no file behind it.
QString pathIn(const testsupport::TempDir& dir, const char* name) {
    return QString::fromStdString((dir.path() / name).string());
}

// One page of a TIFF file: size, RGB pixels top row first, optional compression.
struct TiffPage {
    // The defaults make a complete page by themselves: one red, uncompressed pixel. Tests that
    // need just any valid TIFF write TiffPage{}, and OnePixelKeepsItsColour relies on the size and
    // the red.
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::function<QRgb(int x, int y)> colour = [](int, int) { return qRgb(255, 0, 0); };
    std::uint16_t compression = COMPRESSION_NONE;
};

// Each page becomes a directory of its own in the file, in the order of the vector. A failed
// ASSERT leaves only this helper, which has to return void for it; the calling test runs on with
// the failure recorded.
void writeTiff(const QString& path, const std::vector<TiffPage>& pages) {
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    ASSERT_NE(tif, nullptr);
    for (const TiffPage& page : pages) {
        // The tags belong to the current directory, and TIFFWriteDirectory starts an empty one, so
        // they are set again for every page and before its first scanline.
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.height);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, page.compression);
        // A strip as high as the page puts all rows into a single strip. Compressed rows can only
        // be written in sequence within a strip, which the loop from the top row down does.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, page.height);
        std::vector<unsigned char> row(page.width * 3);
        for (std::uint32_t y = 0; y < page.height; ++y) {
            for (std::uint32_t x = 0; x < page.width; ++x) {
                // The channels are taken apart one by one because a QRgb is a packed integer with
                // alpha, while the file wants three bytes in the order red, green, blue. Pixel 1
                // of a row therefore fills bytes 3 to 5.
                const QRgb c = page.colour(int(x), int(y));
                row[x * 3] = qRed(c);
                row[x * 3 + 1] = qGreen(c);
                row[x * 3 + 2] = qBlue(c);
            }
            TIFFWriteScanline(tif, row.data(), y, 0);
        }
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
}

// WriteOnly empties a file that is already there, so truncated() can write a shorter version over
// the same path with no old tail left. The QFile closes, and so flushes, when the function
// returns.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A new QImage has uninitialised pixels, so the fill is what makes the content defined.
QImage solid(int w, int h, QRgb c) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// The format is passed explicitly and does not depend on the spelling of the extension, which lets
// tests write names such as "p.Bmp".
void writeImage(const QString& path, const QImage& image, const char* format) {
    QImageWriter writer(path, format);
    ASSERT_TRUE(writer.write(image)) << writer.errorString().toStdString();
}

// --- Photo fit --------------------------------------------------------------------------------------

TEST(PhotoFit, SizesFollowTheLongerSide) {
    struct Case {
        QSize in, out;
    };
    // The longer side is brought down to 350 and smaller pictures are not enlarged. The other side
    // is rounded: 701 × 350 gives 350 · 350 / 701 = 174.75, so 175. An exact half goes to the even
    // number: 3 × 700 gives 1.5, so 2, while 8000 × 6000 further down gives 262.5, so 262. No side
    // falls to 0: 1000 × 1 gives 0.35 and still keeps 1.
    const Case cases[] = {
        {{350, 350}, {350, 350}}, {{200, 100}, {200, 100}}, {{351, 351}, {350, 350}},
        {{700, 140}, {350, 70}},  {{140, 700}, {70, 350}},  {{3, 700}, {2, 350}},
        {{800, 400}, {350, 175}}, {{701, 350}, {350, 175}}, {{1000, 1}, {350, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(imaging::fittedSize(c.in), c.out) << c.in.width() << "x" << c.in.height();
        // The scaled picture must have the very size fittedSize gives, so the two cannot drift
        // apart.
        EXPECT_EQ(imaging::fitPhoto(solid(c.in.width(), c.in.height(), qRgb(1, 2, 3))).size(), c.out);
    }
}

TEST(PhotoFit, ScalesByNearestNeighbourWithoutMixingColours) {
    // Stripes one pixel wide: any smoothing would make colours that are in neither stripe.
    QImage stripes(700, 700, QImage::Format_RGB32);
    for (int x = 0; x < 700; ++x)
        for (int y = 0; y < 700; ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QImage fitted = imaging::fitPhoto(stripes);
    ASSERT_EQ(fitted.size(), QSize(350, 350));
    for (int x = 0; x < 350; ++x) {
        // The mask drops the alpha byte, which is 0xFF in an RGB32 pixel and would make black
        // compare unequal to 0. The stripes are vertical, so one row shows every column.
        const QRgb c = fitted.pixel(x, 100) & 0xFFFFFF;
        EXPECT_TRUE(c == 0 || c == 0xFFFFFF) << x;
    }
}

// --- Extension rule ---------------------------------------------------------------------------------

TEST(PictureFormat, ChosenByTheLastExtensionInAnyCase) {
    using F = imaging::PictureFormat;
    // Only what follows the last dot of the file name counts: a dot in a folder name does not, and
    // "b.tif.txt" is no picture. The long spelling is accepted for JPEG but not for TIFF.
    const std::pair<const char*, F> cases[] = {
        {"/a/b.bmp", F::Bmp},      {"/a/b.BMP", F::Bmp},     {"/a/b.jpg", F::Jpeg}, {"/a/b.Jpg", F::Jpeg},
        {"/a/b.jpeg", F::Jpeg},    {"/a/b.JPEG", F::Jpeg},   {"/a/b.tif", F::Tiff}, {"/a/b.TIF", F::Tiff},
        {"/a/b.tiff", F::None},    {"/a/b.png", F::None},    {"/a/b", F::None},     {"/a.jpg/b", F::None},
        {"/a/b.tif.txt", F::None}, {"/a/b.txt.bmp", F::Bmp},
    };
    for (const auto& [name, format] : cases)
        EXPECT_EQ(imaging::pictureFormatOf(QString::fromUtf8(name)), format) << name;
}

TEST(PictureFormat, OtherExtensionsAreNotReadAtAll) {
    testsupport::TempDir dir;
    const QString tiff = pathIn(dir, "p.tiff");
    writeTiff(tiff, {TiffPage{}});
    // The file is a valid TIFF, so only its extension can be the reason for Ignored. The next
    // check names a file that does not exist and still expects Ignored, where a missing .tif gives
    // Failed: the extension is judged first.
    EXPECT_EQ(imaging::loadPictureFile(tiff).outcome, LoadedPicture::Outcome::Ignored);
    EXPECT_EQ(imaging::loadPictureFile(pathIn(dir, "noext")).outcome, LoadedPicture::Outcome::Ignored);
}

// --- TIFF --------------------------------------------------------------------------------------------

TEST(TiffLoader, OnePixelKeepsItsColour) {
    testsupport::TempDir dir;
    const QString path = pathIn(dir, "red.tif");
    writeTiff(path, {TiffPage{}});
    const auto image = imaging::LoadTiffPicture(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(1, 1));
    EXPECT_EQ(image->pixel(0, 0) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
}

TEST(TiffLoader, QuadrantsStandUprightWithRedAsRed) {
    testsupport::TempDir dir;
    const QString path = pathIn(dir, "q.tif");
    TiffPage page;
    page.width = 2;
    page.height = 2;
    // Four different colours tell the mistakes apart: upside down puts blue at the top left,
    // mirrored puts green there, and exchanged red and blue channels also turn yellow into cyan.
    const QRgb colours[2][2] = {{qRgb(255, 0, 0), qRgb(0, 255, 0)}, {qRgb(0, 0, 255), qRgb(255, 255, 0)}};
    page.colour = [&](int x, int y) { return colours[y][x]; };
    writeTiff(path, {page});
    const auto image = imaging::loadPictureFile(path);
    ASSERT_EQ(image.outcome, LoadedPicture::Outcome::Loaded);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(image.image.pixel(x, y) & 0xFFFFFF, colours[y][x] & 0xFFFFFF) << x << "," << y;
}

TEST(TiffLoader, ReadsTheFirstPageOnly) {
    testsupport::TempDir dir;
    const QString path = pathIn(dir, "two.tif");
    TiffPage first;
    first.width = 3;
    first.height = 2;
    first.colour = [](int, int) { return qRgb(0, 0, 255); };
    // The second page differs in both size and colour, so reading the wrong page, or mixing the
    // size of one with the pixels of the other, shows up.
    TiffPage second;
    second.width = 5;
    second.height = 5;
    second.colour = [](int, int) { return qRgb(0, 255, 0); };
    writeTiff(path, {first, second});
    const auto image = imaging::LoadTiffPicture(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(3, 2));
    EXPECT_EQ(image->pixel(2, 1) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFF);
}

TEST(TiffLoader, LoadingTwiceGivesTheSamePicture) {
    testsupport::TempDir dir;
    const QString path = pathIn(dir, "p.tif");
    TiffPage page;
    page.width = 4;
    page.height = 3;
    // Every pixel gets a colour of its own, and the values stay within a byte: at most 3 · 60 =
    // 180 red and 2 · 80 = 160 green.
    page.colour = [](int x, int y) { return qRgb(x * 60, y * 80, 7); };
    writeTiff(path, {page});
    EXPECT_EQ(*imaging::LoadTiffPicture(path), *imaging::LoadTiffPicture(path));
}

// --- Files that cannot be read whole ---------------------------------------------------------------

// Each builder writes a bad file into the folder and gives its path.
struct BadFile {
    const char* what;
    std::function<QString(const testsupport::TempDir&)> make;
};

QString tiffWithSize(const testsupport::TempDir& dir, const char* name, std::uint32_t w, std::uint32_t h) {
    // Written with a 1-pixel page, then the width and height entries patched: nothing of that size
    // is ever allocated by the writer.
    const QString path = pathIn(dir, name);
    writeTiff(path, {TiffPage{}});
    // "r+" opens the file for update with its first directory current. Only the directory is
    // rewritten, so the strip still holds one pixel whatever size the tags claim.
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r+");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFRewriteDirectory(tif);
    TIFFClose(tif);
    return path;
}

// A valid file cut after `keep` bytes.
QString truncated(const QString& path, qsizetype keep) {
    QByteArray bytes = readBytes(path);
    // left() gives the whole array when keep is not below its size, so a caller must pass less
    // than the file's length for a real cut.
    writeBytes(path, bytes.left(keep));
    return path;
}

// The list is built once and lives until the program ends, so the reference stays valid. Building
// it writes no files; that happens when the test calls make.
const std::vector<BadFile>& badFiles() {
    static const std::vector<BadFile> files = {
        {"missing tif", [](const testsupport::TempDir& d) { return pathIn(d, "none.tif"); }},
        {"missing bmp", [](const testsupport::TempDir& d) { return pathIn(d, "none.bmp"); }},
        {"text named tif",
         [](const testsupport::TempDir& d) {
             const QString p = pathIn(d, "text.tif");
             writeBytes(p, "not a picture at all");
             return p;
         }},
        {"text named jpg",
         [](const testsupport::TempDir& d) {
             const QString p = pathIn(d, "text.jpg");
             writeBytes(p, "not a picture at all");
             return p;
         }},
        {"png named bmp",
         [](const testsupport::TempDir& d) {
             // The content is a sound PNG, so a reader that recognised the format from the bytes
             // would load it. The case holds the loader to the format the extension names.
             const QString p = pathIn(d, "png.bmp");
             QBuffer b;
             b.open(QIODevice::WriteOnly);
             solid(4, 4, qRgb(1, 2, 3)).save(&b, "png");
             writeBytes(p, b.data());
             return p;
         }},
        {"tif of width 0", [](const testsupport::TempDir& d) { return tiffWithSize(d, "w0.tif", 0, 5); }},
        {"tif over 10000",
         [](const testsupport::TempDir& d) { return tiffWithSize(d, "big.tif", 10001, 5); }},
        {"huge tif",
         [](const testsupport::TempDir& d) { return tiffWithSize(d, "huge.tif", 4000000000u, 4000000000u); }},
        {"tif with a compression libtiff lacks",
         [](const testsupport::TempDir& d) {
             const QString p = pathIn(d, "c.tif");
             TiffPage page;
             // The page is written uncompressed and only its compression tag is changed
             // afterwards, because libtiff could not encode a strip in a format it has no codec
             // for.
             writeTiff(p, {page});
             TIFF* tif = TIFFOpen(QFile::encodeName(p).constData(), "r+");
             TIFFSetField(tif, TIFFTAG_COMPRESSION, 34712); // JPEG 2000: no codec in libtiff
             TIFFRewriteDirectory(tif);
             TIFFClose(tif);
             return p;
         }},
        {"tif with a cut strip",
         [](const testsupport::TempDir& d) {
             const QString p = pathIn(d, "cut.tif");
             TiffPage page;
             page.width = 64;
             page.height = 64;
             page.compression = COMPRESSION_ADOBE_DEFLATE;
             page.colour = [](int x, int y) { return qRgb(x * 4, y * 4, (x * y) % 256); };
             writeTiff(p, {page});
             // Garble the middle of the compressed strip.
             QByteArray bytes = readBytes(p);
             // Starting at byte 40 leaves the 8-byte file header intact, so the file is still
             // recognised as a TIFF. The second condition keeps the loop inside a shorter file.
             for (qsizetype i = 40; i < 200 && i < bytes.size(); ++i)
                 bytes[i] = char(0xA5);
             writeBytes(p, bytes);
             return p;
         }},
        {"jpg over 10000",
         [](const testsupport::TempDir& d) {
             const QString p = pathIn(d, "wide.jpg");
             // One pixel over the limit of 10000 on a side, in an otherwise valid JPEG, so the
             // size is the only reason to refuse it. The height of 8 keeps the file small.
             writeImage(p, solid(10001, 8, qRgb(9, 9, 9)), "jpeg");
             return p;
         }},
        {"cut bmp",
         [](const testsupport::TempDir& d) {
             const QString p = pathIn(d, "cut.bmp");
             writeImage(p, solid(40, 40, qRgb(9, 9, 9)), "bmp");
             // The 54 bytes of headers survive and announce 40 × 40 pixels, but of the 4800 bytes
             // these need at 3 bytes each only 146 are left.
             return truncated(p, 200);
         }},
        {"cut jpg",
         [](const testsupport::TempDir& d) {
             const QString p = pathIn(d, "cut.jpg");
             QImage img(200, 200, QImage::Format_RGB32);
             for (int x = 0; x < 200; ++x)
                 for (int y = 0; y < 200; ++y)
                     img.setPixel(x, y, qRgb(x, y, (x + y) % 256));
             writeImage(p, img, "jpeg");
             // Half the file still has the JPEG headers and part of the picture. libjpeg by itself
             // only warns about an early end and fills up the rest, so the loader has to turn that
             // into a failure.
             return truncated(p, readBytes(p).size() / 2);
         }},
    };
    return files;
}

TEST(PictureLoader, AFileNotReadWholeGivesNoPicture) {
    for (const BadFile& bad : badFiles()) {
        // A fresh folder for each case, so no builder meets a file left by another.
        testsupport::TempDir dir;
        const QString path = bad.make(dir);
        EXPECT_EQ(imaging::loadPictureFile(path).outcome, LoadedPicture::Outcome::Failed) << bad.what;
    }
}

TEST(PictureLoader, BmpAndJpegLoadWhole) {
    testsupport::TempDir dir;
    const QString bmp = pathIn(dir, "p.Bmp");
    const QString jpg = pathIn(dir, "p.JPEG");
    writeImage(bmp, solid(30, 20, qRgb(0, 0, 255)), "bmp");
    writeImage(jpg, solid(30, 20, qRgb(0, 0, 255)), "jpeg");
    for (const QString& path : {bmp, jpg}) {
        const LoadedPicture loaded = imaging::loadPictureFile(path);
        ASSERT_EQ(loaded.outcome, LoadedPicture::Outcome::Loaded) << path.toStdString();
        EXPECT_EQ(loaded.image.size(), QSize(30, 20));
        // JPEG is lossy, so the blue is checked against a threshold and not for exactly 255.
        EXPECT_GT(qBlue(loaded.image.pixel(15, 10)), 200);
    }
}

// An ordinary 48-megapixel phone photo (8000 × 6000) needs more pixel memory than Qt's readers allow by
// default; it loads whole and is fitted and stored like any other, and stored as it is it reads back.
TEST(PictureLoader, A48MegapixelPhotoLoadsAndIsStored) {
    testsupport::TempDir dir;
    const QString jpg = pathIn(dir, "phone.jpg");
    {
        QImage photo = solid(8000, 6000, qRgb(0, 0, 255));
        // The painter is a temporary that ends with this statement, so painting is finished before
        // the image is written. The inner block then frees the 192 million bytes of pixels before
        // the file is loaded.
        QPainter(&photo).fillRect(0, 0, 4000, 6000, qRgb(255, 0, 0));
        writeImage(jpg, photo, "jpeg");
    }
    QImage fitted;
    {
        const LoadedPicture loaded = imaging::loadPictureFile(jpg);
        ASSERT_EQ(loaded.outcome, LoadedPicture::Outcome::Loaded);
        EXPECT_EQ(loaded.image.size(), QSize(8000, 6000));
        fitted = imaging::fitPhoto(loaded.image);
    }
    ASSERT_EQ(fitted.size(), QSize(350, 262));
    // The colours meet at column 4000 · 350 / 8000 = 175; columns 80 and 270 lie well to either
    // side, away from any blending by JPEG at the edge.
    EXPECT_GT(qRed(fitted.pixel(80, 130)), 200);
    EXPECT_GT(qBlue(fitted.pixel(270, 130)), 200);
    const QByteArray stored = imaging::storedPhoto(fitted);
    // The stored bitmap is lossless, so the pixels must match exactly. The conversion is there
    // because QImage's comparison also takes the format into account.
    EXPECT_EQ(imaging::photoFromStored(stored), fitted.convertToFormat(QImage::Format_RGB32));

    // Here the JPEG's own bytes stand in for a stored photo: reading does not fit the picture, and
    // both sides are under the limit of 10000.
    EXPECT_EQ(imaging::photoFromStored(readBytes(jpg)).size(), QSize(8000, 6000));
}

// --- Stored photos ------------------------------------------------------------------------------------

TEST(StoredPhoto, WrittenAsBitmapAndReadBackAlsoBehindTheOlderHeader) {
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    // One odd pixel in a corner makes a flipped or mirrored picture differ from the original.
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    const QByteArray bmp = imaging::storedPhoto(picture);
    ASSERT_TRUE(bmp.startsWith("BM"));
    EXPECT_EQ(imaging::photoFromStored(bmp), picture);

    // The length 4 is given because the literal contains zero bytes, at which a plain C string
    // would end. The older header is these four bytes followed by the bitmap's length in four
    // more, in the machine's byte order, so the bitmap starts at byte 8.
    QByteArray older("\x01\x00\x00\x01", 4);
    const auto length = std::uint32_t(bmp.size());
    older.append(reinterpret_cast<const char*>(&length), 4);
    older.append(bmp);
    EXPECT_EQ(imaging::photoFromStored(older), picture);

    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    picture.save(&b, "png");
    EXPECT_EQ(imaging::photoFromStored(png).convertToFormat(QImage::Format_RGB32), picture);

    QByteArray wide;
    QBuffer w(&wide);
    w.open(QIODevice::WriteOnly);
    solid(10001, 4, qRgb(1, 2, 3)).save(&w, "jpeg");
    EXPECT_TRUE(imaging::photoFromStored(wide).isNull()) << "a side over 10000 pixels";

    // No photo is empty bytes on one side and a null image on the other, and each converts to the
    // other; unreadable bytes also give a null image.
    EXPECT_TRUE(imaging::photoFromStored({}).isNull());
    EXPECT_TRUE(imaging::photoFromStored("garbage").isNull());
    EXPECT_TRUE(imaging::storedPhoto({}).isEmpty());
}

} // namespace
