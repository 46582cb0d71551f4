// Filter expressions: comparisons of fields with quoted texts, numbers or other fields, joined by
// "and" / "or" in any letter case ("and" binds more tightly), with parentheses. Parsed once into a
// predicate over raw records.
#pragma once

#include "schema.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace dbase {

class Filter {
public:
    virtual ~Filter() = default;
    // True when the raw record (deleted flag byte first) passes.
    virtual bool matches(const char* record) const = 0;

    // Compiles an expression against a layout. An empty (or blank) expression lets every record
    // pass. A refused expression raises Error(InvalidFilter) naming it. Field names may be plain
    // identifiers or bracketed ("[COUNT OF ORSZ]"). `params` binds ":Name" placeholders (query WHERE
    // clauses); their values are texts compared like quoted literals.
    static std::shared_ptr<const Filter> compile(std::string_view expression, const Schema& schema,
                                                 bool caseInsensitive,
                                                 const std::map<std::string, std::string>* params = nullptr);
};

// Puts user text into an expression: 'text' with every ' doubled. The only way user text enters one.
std::string quote(std::string_view text);

} // namespace dbase
