// The one time the manual PDF carries, and its writing into the file Qt made, so that every making of
// the manual from the same source gives the same bytes (Debian's reproducible builds).
//
// The time is SOURCE_DATE_EPOCH where the build sets it, else the date of the newest entry of the
// package's changelog: the time scripts/package gives every other file of the package, so a build made
// without the variable and one the package script made carry the same manual.
//
// Qt's PDF writer puts the time of the making in the document information (/CreationDate) and offers
// no way to set it. The date is written over in place: a PDF date has a fixed length for a given form
// ("D:YYYYMMDDHHmmSSZ", or "+HH'mm'" in place of "Z"), so every offset the cross-reference table holds
// stays true. The information dictionary is found through the trailer and the cross-reference table,
// never by a search of the whole file, whose compressed streams may hold any bytes. A file this code
// cannot make the same every time (no creation date, a date of another form, a document ID, which
// changes on every making) is refused, so that the build stops rather than ship a manual whose bytes
// vary.
#pragma once

#include <QByteArray>
#include <QDateTime>

#include <stdexcept>

namespace manual {

// What stops the making of the manual, in words for the build's log.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The time the manual carries: `sourceDateEpoch` (seconds since 1970, UTC) where it is not empty,
// else the date of the first entry of the Debian changelog `changelog`. Throws a Refusal when
// `sourceDateEpoch` is not a whole number of seconds that a PDF date can hold, or the changelog
// names no date.
QDateTime madeAt(const QByteArray& sourceDateEpoch, const QByteArray& changelog);

// Writes `when` (as UTC) over the creation date, and the modification date where there is one, of the
// PDF `pdf`, keeping its length. Throws a Refusal, leaving `pdf` as it was, when the file is not
// shaped as described above.
void setDocumentDates(QByteArray& pdf, const QDateTime& when);

} // namespace manual
