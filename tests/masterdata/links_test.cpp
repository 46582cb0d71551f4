// Stored e-mail and web addresses: what each value opens as, or which message it gets instead.
#include "masterdata/links.h"

#include "tests/support/fake_services.h"

#include <gtest/gtest.h>

#include <ostream>

using masterdata::LinkKind;

namespace {

QString q(const char* s) {
    return QString::fromUtf8(s);
}

struct LinkCase {
    LinkKind kind;
    const char* value;
    const char* url;     // what the desktop is asked to open; nullptr: nothing opens
    const char* message; // the message shown instead
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << (c.kind == LinkKind::Mail ? "mail " : "web ") << '"' << c.value << '"';
}

const char* const kNoMail = masterdata::kNoMailAddress;
const char* const kNoWeb = masterdata::kNoWebAddress;
const char* const kBadMail = masterdata::kBadMailAddress;
const char* const kBadWeb = masterdata::kBadWebAddress;

const LinkCase kCases[] = {
    // Mail: a single plain address, built into mailto: by QUrl.
    {LinkKind::Mail, "info@gyarto.hu", "mailto:info@gyarto.hu", nullptr},
    {LinkKind::Mail, "   info@gyarto.hu  ", "mailto:info@gyarto.hu", nullptr},
    {LinkKind::Mail, "O'Brien+hw@szallito.co.uk", "mailto:O'Brien+hw@szallito.co.uk", nullptr},
    {LinkKind::Mail, "józsef@példa.hu", "mailto:józsef@példa.hu", nullptr},
    {LinkKind::Mail, "", nullptr, kNoMail},
    {LinkKind::Mail, "   ", nullptr, kNoMail},
    {LinkKind::Mail, "info@gyarto.hu?attach=/etc/passwd", nullptr, kBadMail},
    {LinkKind::Mail, "a@b.hu&body=x", nullptr, kBadMail},
    {LinkKind::Mail, "a@b.hu,c@d.hu", nullptr, kBadMail},
    {LinkKind::Mail, "a@b.hu; c@d.hu", nullptr, kBadMail},
    {LinkKind::Mail, "Kovács Béla@b.hu", nullptr, kBadMail},
    {LinkKind::Mail, "a@b.hu\nBcc: x@y.hu", nullptr, kBadMail},
    {LinkKind::Mail, "a@b.hu\tx", nullptr, kBadMail},
    {LinkKind::Mail, "mailto:a@b.hu", nullptr, kBadMail},
    {LinkKind::Mail, "javascript:alert(1)", nullptr, kBadMail},
    {LinkKind::Mail, "file:///etc/passwd", nullptr, kBadMail},
    {LinkKind::Mail, "@b.hu", nullptr, kBadMail},
    {LinkKind::Mail, "a@", nullptr, kBadMail},
    {LinkKind::Mail, "a@@b.hu", nullptr, kBadMail},
    {LinkKind::Mail, "a@b..hu", nullptr, kBadMail},
    {LinkKind::Mail, "a@-b.hu", nullptr, kBadMail},
    {LinkKind::Mail, "a%0Ab@c.hu", nullptr, kBadMail},
    {LinkKind::Mail, "www.gyarto.hu", nullptr, kBadMail},

    // Web: http and https only, "http://" in front of a bare address.
    {LinkKind::Web, "www.gyarto.hu", "http://www.gyarto.hu", nullptr},
    {LinkKind::Web, "  www.gyarto.hu/termekek  ", "http://www.gyarto.hu/termekek", nullptr},
    {LinkKind::Web, "http://www.gyarto.hu/a?b=1#c", "http://www.gyarto.hu/a?b=1#c", nullptr},
    {LinkKind::Web, "HTTPS://Gyarto.hu/Lap", "https://gyarto.hu/Lap", nullptr},
    {LinkKind::Web, "gyarto.hu:8080/x", "http://gyarto.hu:8080/x", nullptr},
    {LinkKind::Web, "localhost:8080", "http://localhost:8080", nullptr},
    {LinkKind::Web, "példa.hu", "http://példa.hu", nullptr},
    {LinkKind::Web, "", nullptr, kNoWeb},
    {LinkKind::Web, " \t ", nullptr, kNoWeb},
    {LinkKind::Web, "javascript:alert(1)", nullptr, kBadWeb},
    {LinkKind::Web, "JavaScript:alert(document.cookie)", nullptr, kBadWeb},
    {LinkKind::Web, "file:///etc/passwd", nullptr, kBadWeb},
    {LinkKind::Web, "file:/home/x/a.sh", nullptr, kBadWeb},
    {LinkKind::Web, "mailto:a@b.hu", nullptr, kBadWeb},
    {LinkKind::Web, "ftp://ftp.gyarto.hu", nullptr, kBadWeb},
    {LinkKind::Web, "data:text/html,<script>", nullptr, kBadWeb},
    {LinkKind::Web, "smb://server/share", nullptr, kBadWeb},
    {LinkKind::Web, "\\\\server\\share", nullptr, kBadWeb},
    {LinkKind::Web, "http://", nullptr, kBadWeb},
    {LinkKind::Web, "http:gyarto.hu", nullptr, kBadWeb},
    {LinkKind::Web, "www.gyar to.hu", nullptr, kBadWeb},
    {LinkKind::Web, "www.gyarto.hu\x01", nullptr, kBadWeb},
    {LinkKind::Web, "www.gyarto.hu/\nx", nullptr, kBadWeb},
    {LinkKind::Web, "http://gyarto.hu:99999/", nullptr, kBadWeb},
};

class LinkRules : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkRules, OpensTheAddressOrShowsTheMessage) {
    const LinkCase& c = GetParam();
    testsupport::FakeServices& fake = testsupport::fakeServices();

    const bool opened = masterdata::openLink(c.kind, q(c.value));

    if (c.url) {
        EXPECT_TRUE(opened);
        ASSERT_EQ(fake.openedUrls.size(), 1u);
        EXPECT_EQ(fake.openedUrls[0].toString().toStdString(), c.url);
        const QString scheme = fake.openedUrls[0].scheme();
        EXPECT_TRUE(scheme == QLatin1String(c.kind == LinkKind::Mail ? "mailto" : "http") ||
                    scheme == QLatin1String("https"));
        EXPECT_TRUE(fake.messages.empty());
    } else {
        EXPECT_FALSE(opened);
        EXPECT_TRUE(fake.openedUrls.empty());
        ASSERT_EQ(fake.messages.size(), 1u);
        EXPECT_EQ(fake.messages[0].text, q(c.message));
        EXPECT_EQ(fake.messages[0].caption, q("Figyelem:"));
    }
}

INSTANTIATE_TEST_SUITE_P(Values, LinkRules, testing::ValuesIn(kCases));

// A mail address is the path of the mailto: url, never text glued after a scheme: characters that
// would start header parameters are refused before, and the url carries nothing but the address.
TEST(MailTarget, UrlHoldsOnlyTheAddress) {
    const masterdata::LinkTarget t = masterdata::mailTarget(q("O'Brien@szallito.hu"));
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t.url.scheme(), QLatin1String("mailto"));
    EXPECT_EQ(t.url.path(), q("O'Brien@szallito.hu"));
    EXPECT_FALSE(t.url.hasQuery());
    EXPECT_FALSE(t.url.hasFragment());
    EXPECT_TRUE(t.url.host().isEmpty());
}

// An address no program takes is not reported, nor a new message without a recipient: the desktop
// was handed the address, and that is all the link does.
TEST(OpenLink, AnAddressNoProgramTakesIsNotReported) {
    testsupport::FakeServices& fake = testsupport::fakeServices();
    fake.openUrlResult = false;
    EXPECT_TRUE(masterdata::openLink(LinkKind::Web, q("www.gyarto.hu")));
    EXPECT_TRUE(masterdata::openLink(LinkKind::Mail, q("info@gyarto.hu")));
    masterdata::openNewMail();
    EXPECT_EQ(fake.openedUrls.size(), 3u);
    EXPECT_TRUE(fake.messages.empty()) << fake.messageTexts().join(u'|').toStdString();

    fake.reset();
    EXPECT_TRUE(masterdata::openLink(LinkKind::Web, q("www.gyarto.hu")));
    masterdata::openNewMail();
    EXPECT_TRUE(fake.messages.empty());
}

} // namespace
