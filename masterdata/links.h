// Opening the e-mail and web addresses stored in records (manufacturers, suppliers, users, the
// address directory). A stored value reaches the desktop only as an http/https web address or as a
// mailto: address that QUrl builds from the address; anything else is refused with a message and
// nothing is opened. The value is never pasted into a command.
#pragma once

#include <QString>
#include <QUrl>

namespace masterdata {

enum class LinkKind { Mail, Web };

// What a stored value opens as: a valid url, or the message that says why nothing opens.
struct LinkTarget {
    QUrl url;
    QString message;

    bool ok() const { return url.isValid() && !url.isEmpty(); }
};

// "mailto:" with the trimmed address as its path. Refused: an empty value, one with blanks or
// control characters, one that is not a single local@domain address (a second address, header
// parameters after '?', a scheme of its own).
LinkTarget mailTarget(const QString& value);
// The trimmed value as an http or https address; "http://" is put in front when it names no
// scheme. Refused: an empty value, blanks or control characters, any other scheme (javascript:,
// file:, mailto: ...), an address without a host.
LinkTarget webTarget(const QString& value);
LinkTarget linkTarget(LinkKind kind, const QString& value);

// Opens the value through the desktop services, or shows the reason under "Figyelem:". True when
// an address was handed to the desktop; whether a program then takes it is not reported.
bool openLink(LinkKind kind, const QString& value);
// A new mail message without a recipient, not reported either.
void openNewMail();

// The messages.
inline constexpr const char* kNoMailAddress = "Nincs megadva az e-mail cím !";
inline constexpr const char* kNoWebAddress = "Nincs megadva az internet cím !";
inline constexpr const char* kBadMailAddress = "Hibás az e-mail cím !";
inline constexpr const char* kBadWebAddress =
    "Hibás az internet cím (csak http vagy https cím nyitható meg) !";
inline constexpr const char* kLinkCaption = "Figyelem:";

} // namespace masterdata
