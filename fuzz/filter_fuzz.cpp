// libFuzzer target: arbitrary bytes as a filter expression against a fixed layout holding every
// field type, evaluated on a filled and on a blank record. Only InvalidFilter may come out; any
// quoted text must compile.
#include "dbase/error.h"
#include "dbase/filter.h"
#include "dbase/schema.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

using namespace dbase;

namespace {

// Compiles the input bytes as a filter against one fixed schema and evaluates it on two prepared
// records. layout() settles where each field sits, put() writes by those offsets, and filled() and
// blank() build their records through it. The schema and both records are built on first use and
// shared read-only by later inputs.
const Schema& layout() {
    static const Schema schema = [] {
        Schema s;
        auto add = [&](const char* name, char type, int length, int decimals = 0) {
            FieldDef f;
            f.name = name;
            f.type = type;
            f.length = length;
            f.decimals = decimals;
            s.fields.push_back(f);
        };
        add("NEV", 'C', 20);
        add("BAR", 'N', 9);
        add("AR", 'N', 10, 2);
        add("ARF", 'F', 12, 3);
        add("OK", 'L', 1);
        add("DAT", 'D', 8);
        add("MEGJ", 'M', 10);
        add("DB", 'I', 4);
        add("ERT", 'O', 8);
        add("IDO", '@', 8);
        add("COUNT OF NEV", 'N', 20);
        // Must follow the last add(), which sets no offset: put() needs the offsets and the
        // records need recordLength.
        s.layout();
        return s;
    }();
    return schema;
}

// Copies at most the field's length, so a longer value is cut and a shorter one leaves the
// record's spaces behind it. The field must exist in layout().
void put(std::string& rec, const char* field, const void* bytes, std::size_t n) {
    const FieldDef& f = layout().fields[std::size_t(layout().find(field))];
    std::memcpy(rec.data() + f.offset, bytes, n < std::size_t(f.length) ? n : std::size_t(f.length));
}

const std::string& filled() {
    static const std::string rec = [] {
        std::string r(std::size_t(layout().recordLength), ' ');
        put(r, "NEV", "K\xf6vesi O'Brien", 15);
        put(r, "BAR", "      100", 9);
        put(r, "AR", "    -12.50", 10);
        put(r, "ARF", "    1.5e3   ", 12);
        put(r, "OK", "T", 1);
        put(r, "DAT", "20240501", 8);
        put(r, "MEGJ", "        12", 10);
        const unsigned char db[4] = {0x80, 0x00, 0x00, 0x07};
        put(r, "DB", db, 4);
        const unsigned char ert[8] = {0xC0, 0x59, 0, 0, 0, 0, 0, 0};
        put(r, "ERT", ert, 8);
        const unsigned char ido[8] = {0xC2, 0xCC, 0x4C, 0x4B, 0x6D, 0x2B, 0x40, 0x00};
        put(r, "IDO", ido, 8);
        put(r, "COUNT OF NEV", "                   3", 20);
        return r;
    }();
    return rec;
}

const std::string& blank() {
    static const std::string rec = [] {
        std::string r(std::size_t(layout().recordLength), ' ');
        // The record starts as spaces; these three binary fields get zero bytes instead, since
        // spaces there would be 0x20 bytes.
        put(r, "DB", "\0\0\0\0", 4);
        put(r, "ERT", "\0\0\0\0\0\0\0\0", 8);
        put(r, "IDO", "\0\0\0\0\0\0\0\0", 8);
        return r;
    }();
    return rec;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::map<std::string, std::string> params{
        {"Kezd", "2024.01.01"}, {"Zar", "100"}, {"P", "O'Brien"}};
    const std::string_view expr(reinterpret_cast<const char*>(data), size);
    // The lowest bit of the last byte picks the case mode, so "a" (0x61) turns noCase on and "b"
    // (0x62) leaves it off. The byte stays part of the expression.
    const bool noCase = size > 0 && (data[size - 1] & 1);
    try {
        auto f = Filter::compile(expr, layout(), noCase, &params);
        f->matches(filled().data());
        f->matches(blank().data());
    } catch (const Error& e) {
        // Trapping makes any other engine error count as a crash for the fuzzer.
        if (e.code() != ErrorCode::InvalidFilter) __builtin_trap();
    }
    // Whatever the text, quoting makes it one literal.
    auto q = Filter::compile("NEV = " + quote(expr) + " or NEV <> " + quote(expr), layout(), noCase);
    // A value either equals the literal or differs from it, so both records must match. This part
    // is outside the try: an error from the compile would escape and end the run.
    if (!q->matches(filled().data()) || !q->matches(blank().data())) __builtin_trap();
    return 0;
}
