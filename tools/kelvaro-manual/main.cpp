// kelvaro-manual: makes the user manual PDF from its HTML source at build time, so the manual the
// program opens is always the one in the source tree. Usage:
//   kelvaro-manual <in.html> <out.pdf> <changelog>
// QTextDocument lays the HTML out on A4 pages; it needs a GUI application for its fonts (run with
// the offscreen platform).
//
// Every making from the same source gives the same bytes, whoever makes it and wherever:
//  - the document's date is SOURCE_DATE_EPOCH, else the date of the changelog's newest entry
//    (pdf_dates.h), written in UTC: the tool runs in UTC, so Qt's date has the one form whatever the
//    zone of the machine;
//  - Qt writes the embedded fonts in the order of its hash tables, which differs from process to
//    process unless QT_HASH_SEED fixes it. It must be fixed before the first table is made, which a
//    program cannot be sure of doing from inside, so the build's rule sets QT_HASH_SEED=0 and the tool
//    refuses to run without it;
//  - the file is written whole or not at all, so a failed making leaves no PDF for the build to trust.
#include "tools/kelvaro-manual/pdf_dates.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

QByteArray readAll(const char* path) {
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly)) throw manual::Refusal(std::string("cannot read ") + path);
    return f.readAll();
}

// The manual laid out on A4 pages, as Qt writes it.
QByteArray render(const QByteArray& html) {
    QTextDocument document;
    document.setHtml(QString::fromUtf8(html));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&out);
    pdf.setTitle(QStringLiteral("Kelvaro – felhasználói leírás"));
    pdf.setCreator(QStringLiteral("Kelvaro"));
    pdf.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20)));
    document.print(&pdf);
    return out.data();
}

void write(const char* path, const QByteArray& bytes) {
    QSaveFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw manual::Refusal(std::string("cannot write ") + path);
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    QGuiApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: kelvaro-manual <in.html> <out.pdf> <changelog>\n");
        return 2;
    }
    if (qgetenv("QT_HASH_SEED") != "0") {
        std::fprintf(stderr, "kelvaro-manual: QT_HASH_SEED=0 must be set, or the fonts come in another "
                             "order on every making\n");
        return 2;
    }
    try {
        const QDateTime when = manual::madeAt(qgetenv("SOURCE_DATE_EPOCH"), readAll(argv[3]));
        QByteArray pdf = render(readAll(argv[1]));
        manual::setDocumentDates(pdf, when);
        write(argv[2], pdf);
    } catch (const manual::Refusal& e) {
        std::fprintf(stderr, "kelvaro-manual: %s\n", e.what());
        return 1;
    }
    return 0;
}
