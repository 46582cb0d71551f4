#include "masterdata/links.h"

#include "ui/services.h"

#include <QRegularExpression>

namespace masterdata {

namespace {

// Blanks inside, control and formatting characters (a line break, a right-to-left mark) anywhere.
bool hasBlankOrControl(const QString& s) {
    for (const QChar c : s) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c.isNonCharacter() || c.isSurrogate())
            return true;
    }
    return false;
}

// A host name label: letters (accented ones too) and digits, inner hyphens.
bool isDomainLabel(const QString& label) {
    if (label.isEmpty() || label.startsWith(u'-') || label.endsWith(u'-')) return false;
    for (const QChar c : label)
        if (!c.isLetterOrNumber() && c != u'-') return false;
    return true;
}

// One plain address: local@domain. Characters that would start a second address, a header
// parameter, a fragment or an encoded character are refused in the local part.
bool isMailAddress(const QString& address) {
    const qsizetype at = address.indexOf(u'@');
    if (at <= 0 || at != address.lastIndexOf(u'@')) return false;
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    static const QString forbidden = QStringLiteral("<>()[]\\,;:\"?&#%/");
    for (const QChar c : local)
        if (forbidden.contains(c)) return false;
    if (local.startsWith(u'.') || local.endsWith(u'.') || local.contains(QStringLiteral(".."))) return false;
    const QStringList labels = domain.split(u'.');
    for (const QString& l : labels)
        if (!isDomainLabel(l)) return false;
    return true;
}

LinkTarget refuse(const char* message) {
    return {QUrl(), QString::fromUtf8(message)};
}

} // namespace

LinkTarget mailTarget(const QString& value) {
    const QString address = value.trimmed();
    if (address.isEmpty()) return refuse(kNoMailAddress);
    if (hasBlankOrControl(address) || !isMailAddress(address)) return refuse(kBadMailAddress);
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address, QUrl::DecodedMode);
    if (!url.isValid()) return refuse(kBadMailAddress);
    return {url, {}};
}

LinkTarget webTarget(const QString& value) {
    QString text = value.trimmed();
    if (text.isEmpty()) return refuse(kNoWebAddress);
    if (hasBlankOrControl(text)) return refuse(kBadWebAddress);

    // A scheme is a name before a colon, except "host:port" (digits up to the path or the end).
    static const QRegularExpression schemeRe(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):(.*)$"));
    static const QRegularExpression portRe(QStringLiteral("^[0-9]+(?:[/?#].*)?$"));
    const QRegularExpressionMatch m = schemeRe.match(text);
    const bool hasScheme = m.hasMatch() && !portRe.match(m.captured(2)).hasMatch();
    if (hasScheme) {
        const QString scheme = m.captured(1).toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            return refuse(kBadWebAddress);
    } else {
        text.prepend(QStringLiteral("http://"));
    }

    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return refuse(kBadWebAddress);
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return refuse(kBadWebAddress);
    return {url, {}};
}

LinkTarget linkTarget(LinkKind kind, const QString& value) {
    return kind == LinkKind::Mail ? mailTarget(value) : webTarget(value);
}

bool openLink(LinkKind kind, const QString& value) {
    const LinkTarget target = linkTarget(kind, value);
    if (!target.ok()) {
        ui::services().message(target.message, QString::fromUtf8(kLinkCaption), ui::Button::Ok,
                               ui::Icon::Warning);
        return false;
    }
    // Whether a program then took the address is not reported; the opener runs without holding up
    // the window.
    ui::services().openUrl(target.url);
    return true;
}

void openNewMail() {
    QUrl blank;
    blank.setScheme(QStringLiteral("mailto"));
    ui::services().openUrl(blank);
}

} // namespace masterdata
