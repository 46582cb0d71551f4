// Copying a field's bytes from a record of another table (Table::copyFieldBytes): fields of the same
// type, width and decimals take the bytes as they stand, blanks and accents included; fields that
// differ, and memos, are refused with the target unchanged; a deleted source record gives its fields
// all the same; the usual errors of a setter.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/table.h"
#include "dbase/table_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace dbase;

namespace {

using testsupport::TempDir;

class CopyFieldBytes : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<Database>(dir.path());
        db->createTable("Src.dbf", {{"NUM", 'N', 11, 0},
                                    {"TXT", 'C', 20, 0},
                                    {"DAT", 'D', 8, 0},
                                    {"OK", 'L', 1, 0},
                                    {"INT", 'I', 4, 0},
                                    {"DEC", 'N', 15, 2},
                                    {"MEMO", 'M', 10, 0},
                                    {"WIDE", 'C', 30, 0}});
        // Same fields in another order and at other offsets, and three that differ from the source.
        db->createTable("Dst.dbf", {{"NARROW", 'C', 10, 0},
                                    {"TXT", 'C', 20, 0},
                                    {"NUM", 'N', 11, 0},
                                    {"NUMC", 'C', 11, 0},
                                    {"OK", 'L', 1, 0},
                                    {"DAT", 'D', 8, 0},
                                    {"DEC0", 'N', 15, 0},
                                    {"INT", 'I', 4, 0},
                                    {"DEC", 'N', 15, 2},
                                    {"MEMO", 'M', 10, 0}});
        src = std::make_unique<Table>(*db, "Src.dbf");
        dst = std::make_unique<Table>(*db, "Dst.dbf");
        src->open();
        dst->open();
    }

    std::string rawField(const Table& t, const char* name) const {
        const FieldDef& f = t.field(name);
        return std::string(t.currentRecord() + f.offset, static_cast<std::size_t>(f.length));
    }

    TempDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<Table> src, dst;
};

TEST_F(CopyFieldBytes, SameLayoutCopiesTheBytesOtherwiseRefuses) {
    const struct {
        const char* to;
        const char* from;
        const char* value; // nullptr: the source field stays blank
        const char* old;   // the target's value before the copy
        bool copied;
    } cases[] = {
        {"NUM", "NUM", "12345", "7", true},
        {"NUM", "NUM", "-42", "", true},
        {"TXT", "TXT", "Árvíztűrő tükörfúrógép", "régi", true}, // cut to the width, accents as bytes
        {"TXT", "TXT", nullptr, "régi", true},                    // a blank source blanks the target
        {"DAT", "DAT", "2023.02.28", "2001.01.01", true},
        {"DAT", "DAT", nullptr, "2001.01.01", true},
        {"OK", "OK", "T", "F", true},
        {"OK", "OK", nullptr, "T", true},
        {"INT", "INT", "-7", "3", true},
        {"INT", "INT", nullptr, "3", true}, // whatever a new record holds there
        {"DEC", "DEC", "12.5", "1", true},
        {"NARROW", "WIDE", "hosszú szöveg", "régi", false}, // other width
        {"NUMC", "NUM", "12", "régi", false},                // other type
        {"DEC0", "DEC", "12.5", "3", false},                 // other decimals
        {"MEMO", "MEMO", "szöveg", "régi", false},           // a memo's block means nothing elsewhere
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.to) + " <- " + c.from + " " + (c.value ? c.value : "(blank)"));
        src->insert();
        if (c.value) src->setString(c.from, c.value);
        src->post();
        dst->insert();
        if (*c.old) dst->setString(c.to, c.old);
        const std::string before = dst->asString(c.to);
        EXPECT_EQ(dst->copyFieldBytes(dst->fieldIndex(c.to), *src, src->fieldIndex(c.from)), c.copied);
        dst->post();
        if (c.copied) {
            EXPECT_EQ(rawField(*dst, c.to), rawField(*src, c.from));
            EXPECT_EQ(dst->asString(c.to), src->asString(c.from));
            EXPECT_EQ(dst->isBlank(c.to), src->isBlank(c.from));
            if (!c.value && std::string(c.to) != "INT") {
                EXPECT_TRUE(dst->isBlank(c.to));
            }
        } else {
            EXPECT_EQ(dst->asString(c.to), before);
        }
    }
    // The accented text went through unchanged and the other fields of each copy stayed as set.
    dst->first();
    EXPECT_EQ(dst->asString("NUM"), "12345");
    EXPECT_TRUE(dst->isBlank("TXT"));
}

TEST_F(CopyFieldBytes, ADeletedSourceRecordGivesItsFieldsTheCopyStaysLive) {
    src->insert();
    src->setString("TXT", "törölt");
    src->setInt("NUM", 9);
    src->post();
    src->remove();
    src->setShowDeleted(true);
    src->first();
    ASSERT_TRUE(src->isDeleted());
    dst->insert();
    EXPECT_TRUE(dst->copyFieldBytes(dst->fieldIndex("TXT"), *src, src->fieldIndex("TXT")));
    EXPECT_TRUE(dst->copyFieldBytes(dst->fieldIndex("NUM"), *src, src->fieldIndex("NUM")));
    dst->post();
    EXPECT_FALSE(dst->isDeleted());
    EXPECT_EQ(dst->asString("TXT"), "törölt");
    EXPECT_EQ(dst->asInt("NUM"), 9);
}

TEST_F(CopyFieldBytes, RaisesLikeASetter) {
    const auto code = [](const std::function<void()>& f) -> std::optional<ErrorCode> {
        try {
            f();
        } catch (const Error& e) {
            return e.code();
        }
        return std::nullopt;
    };
    const int txt = dst->fieldIndex("TXT"), from = src->fieldIndex("TXT");
    // The source has no record yet.
    dst->insert();
    EXPECT_EQ(code([&] { dst->copyFieldBytes(txt, *src, from); }), ErrorCode::NoCurrRec);
    dst->cancel();
    src->insert();
    src->setString("TXT", "x");
    src->post();
    EXPECT_EQ(code([&] { dst->copyFieldBytes(txt, *src, from); }), ErrorCode::NotInEditMode);
    dst->insert();
    EXPECT_EQ(code([&] { dst->copyFieldBytes(-1, *src, from); }), ErrorCode::NoSuchField);
    EXPECT_EQ(code([&] { dst->copyFieldBytes(txt, *src, 99); }), ErrorCode::NoSuchField);
    // A copy from the source's own edit buffer reads what it holds now.
    src->edit();
    src->setString("TXT", "még nincs elküldve");
    EXPECT_TRUE(dst->copyFieldBytes(txt, *src, from));
    src->cancel();
    dst->post();
    EXPECT_EQ(dst->asString("TXT"), "még nincs elküldve");
}

} // namespace
