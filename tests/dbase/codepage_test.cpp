// The Windows-1250 text of the data files to UTF-8 and back: every character the code page has comes
// back as the byte it was, ASCII runs and accented letters mixed; bytes the code page leaves out and
// broken or foreign UTF-8 become the replacement character or '?'.
#include "dbase/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dbase::cp1250ToUtf8;
using dbase::utf8ToCp1250;

TEST(Codepage, EveryByteOfTheCodePageComesBack) {
    const std::string undefined = "\x81\x83\x88\x90\x98";
    for (int b = 1; b < 256; ++b) {
        const std::string in(1, static_cast<char>(b));
        const std::string utf8 = cp1250ToUtf8(in);
        if (undefined.find(static_cast<char>(b)) != std::string::npos) {
            EXPECT_EQ(utf8, "\xEF\xBF\xBD") << b;
            EXPECT_EQ(utf8ToCp1250(utf8), "?") << b;
        } else {
            EXPECT_EQ(utf8ToCp1250(utf8), in) << b;
        }
    }
}

TEST(Codepage, TextsConvertBothWays) {
    const struct {
        const char* cp1250;
        const char* utf8;
    } cases[] = {
        {"", ""},
        {"Office 2019 Pro", "Office 2019 Pro"},
        {"\xC1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p", "Árvíztűrő tükörfúrógép"},
        {"\x80 120, \x9A\xE8\xF8", "€ 120, ščř"},
        {"\xD5"
         "abc"
         "\xFB",
         "Őabcű"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp1250ToUtf8(c.cp1250), c.utf8) << c.utf8;
        EXPECT_EQ(utf8ToCp1250(c.utf8), c.cp1250) << c.utf8;
    }
}

TEST(Codepage, WhatTheCodePageCannotHoldBecomesAQuestionMark) {
    const struct {
        const char* utf8;
        const char* cp1250;
    } cases[] = {
        {"a\xC3", "a?"}, // cut off after its first byte
        {"a\xFF"
         "b",
         "a?b"},         // no UTF-8 byte
        {"\xC3(", "?("}, // a lead byte without its follower
        {"ma\xC3\xB1"
         "ana",
         "ma?ana"}, // ñ is not in the code page
        {"\xE6\x97\xA5"
         "x",
         "?x"}, // nor a CJK character
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8ToCp1250(c.utf8), c.cp1250) << c.cp1250;
}

} // namespace
