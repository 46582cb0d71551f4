// Writing the rows of a grouped query's result.
#include "query_values.h"

#include "error.h"
#include "number_text.h"

#include <cmath>

namespace dbase::grouped {

namespace {

void writeNumber(char* out, int width, int decimals, double v, const std::string& column) {
    if (decimals < 0) decimals = 0;
    if (decimals > 15) decimals = 15;
    double scale = std::pow(10.0, decimals);
    v = std::round(v * scale) / scale;
    if (!numtext::toField(out, width, v, decimals))
        raise(ErrorCode::NumOverflow, "The value of " + column + " does not fit its field");
}

// Writes a whole number right-aligned in its field.
void writeWhole(char* out, int width, std::int64_t v, const std::string& column) {
    if (!numtext::wholeToField(out, width, static_cast<long long>(v)))
        raise(ErrorCode::NumOverflow, "The value of " + column + " does not fit its field");
}

} // namespace

[[noreturn]] void sumOverflow(const std::string& column) {
    raise(ErrorCode::NumOverflow, "The sum of " + column + " leaves the range of 64 bits");
}

// Writes a record of the result: the aggregates from their running values; the grouped columns
// from `sample` (a record of the group), or blank when there is none.
void writeResultRow(std::string& buf, const Schema& out, const std::vector<Column>& columns,
                    const Schema& src, const char* sample, const AggValue* values,
                    const std::vector<AggPlan>& aggs) {
    buf.assign(std::size_t(out.recordLength), ' ');
    std::size_t k = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        const FieldDef& d = out.fields[i];
        char* dst = buf.data() + d.offset;
        if (c.agg == Agg::None) {
            if (!sample) continue;
            const FieldDef& f = src.fields[std::size_t(c.src)];
            const char* p = sample + f.offset;
            // Texts are equal up to trailing padding within a group: write them blank-padded.
            std::size_t n = f.isNumeric() ? std::size_t(f.length) : trimmedLength(p, std::size_t(f.length));
            std::memcpy(dst, p, n);
        } else {
            const AggValue& a = values[k];
            if (aggs[k].exact)
                writeWhole(dst, d.length, a.whole, d.name);
            else
                writeNumber(dst, d.length, d.decimals, a.real, d.name);
            ++k;
        }
    }
}

} // namespace dbase::grouped
