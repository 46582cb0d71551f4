// The statement of a grouped query: the SELECT ... GROUP BY subset read into its parts, and the WHERE
// clauses that only compare numeric fields with numbers read into their comparisons.
#include "query_statement.h"

#include "error.h"
#include "record.h"

#include <cctype>
#include <cmath>

namespace dbase::grouped {

namespace {

// One lexical piece of the statement. `pos` is the offset of its first character in the SQL text,
// and at the end it equals the text's length. `text` is the source as written, quotes and a
// parameter's colon included, except that a Bracket drops its brackets.
struct SqlToken {
    enum Type { End, Ident, Comma, LParen, RParen, Bracket, Param, Other } type = End;
    std::string text;
    std::size_t pos = 0;
};

// Recursive descent with one token of lookahead: `tok_` is the token not yet consumed, and the
// helpers below step past it once it has matched. A mismatch raises through fail(), so parse()
// returns a complete Statement or none.
class SqlParser {
public:
    // Reading the first token here means a malformed start, such as an unclosed quote, already
    // raises in the constructor. The text is held by reference and must outlive the parser.
    explicit SqlParser(const std::string& sql) : sql_(sql) { next(); }

    Statement parse() {
        Statement st;
        expectKeyword("SELECT");
        do {
            st.columns.push_back(parseColumn());
        } while (accept(SqlToken::Comma));
        expectKeyword("FROM");
        st.table = expectIdent("a table name");
        if (isKeyword("WHERE")) {
            // The clause starts right behind the word WHERE. Adding the text's size to `pos` works
            // because an identifier's text is exactly its source.
            std::size_t start = tok_.pos + tok_.text.size();
            next();
            // The clause is not parsed here, just walked to find its end and the fields it names.
            // GROUP or ORDER inside quotes or brackets does not end it, since those tokens are not
            // identifiers.
            while (tok_.type != SqlToken::End && !isKeyword("GROUP") && !isKeyword("ORDER")) {
                // Names are gathered as they come, repeats included. Parameters and quoted texts
                // have token types of their own and so stay out of the list.
                if (tok_.type == SqlToken::Ident && !isKeyword("AND") && !isKeyword("OR") &&
                    !isKeyword("XOR"))
                    st.whereNames.push_back(tok_.text);
                else if (tok_.type == SqlToken::Bracket)
                    st.whereNames.push_back(tok_.text);
                next();
            }
            st.hasWhere = true;
            // Cut from the source instead of being rebuilt from tokens, so spacing and quoting
            // reach the filter compiler unchanged: "WHERE A > 1 GROUP" gives " A > 1 ".
            st.where = sql_.substr(start, tok_.pos - start);
            if (st.where.find_first_not_of(" \t\r\n") == std::string::npos) fail("empty WHERE condition");
        }
        expectKeyword("GROUP");
        expectKeyword("BY");
        do {
            st.groupBy.push_back(expectIdent("a field name"));
        } while (accept(SqlToken::Comma));
        if (isKeyword("ORDER")) {
            next();
            expectKeyword("BY");
            st.hasOrder = true;
            // Brackets let ORDER BY name a result column with spaces in it, such as [SUM OF y].
            if (tok_.type == SqlToken::Bracket) {
                st.orderName = tok_.text;
                next();
            } else {
                std::string name = expectIdent("a column name");
                // COUNT and SUM are functions only when a parenthesis follows; otherwise the word
                // is taken as a column name. With a function, `orderName` holds the source field
                // and not the result column, and bindOrder() compares it accordingly.
                if (tok_.type == SqlToken::LParen &&
                    (equalsNoCase(name, "COUNT") || equalsNoCase(name, "SUM"))) {
                    st.orderAgg = equalsNoCase(name, "COUNT") ? Agg::Count : Agg::Sum;
                    next();
                    st.orderName = expectIdent("a field name");
                    expect(SqlToken::RParen, ")");
                } else {
                    st.orderName = name;
                }
            }
            if (isKeyword("DESC"))
                st.orderDesc = true, next();
            else if (isKeyword("ASC"))
                next();
        }
        // Without this test, anything behind a valid statement, even a closing semicolon, would be
        // silently ignored.
        if (tok_.type != SqlToken::End) fail("unexpected \"" + tok_.text + "\"");
        return st;
    }

    [[noreturn]] void fail(const std::string& why) const { statementError(sql_, why); }

private:
    // Reads one entry of the select list. The token after the name decides between function and
    // field, so a field called COUNT can still be selected. An alias is accepted after a function
    // only; after a plain field, AS ends the list and fails at the FROM check.
    Column parseColumn() {
        Column c;
        std::string name = expectIdent("a field or COUNT / SUM");
        if (tok_.type == SqlToken::LParen) {
            if (equalsNoCase(name, "COUNT"))
                c.agg = Agg::Count;
            else if (equalsNoCase(name, "SUM"))
                c.agg = Agg::Sum;
            else
                fail("unknown function " + name);
            next();
            c.field = expectIdent("a field name");
            expect(SqlToken::RParen, ")");
            if (isKeyword("AS")) {
                next();
                c.alias = expectIdent("an alias");
                // Catches a forgotten alias: in "COUNT(x) AS FROM T" the word FROM would otherwise
                // become the alias and the error would point at T.
                if (isReserved(c.alias)) fail("\"" + c.alias + "\" cannot be an alias");
            }
        } else {
            if (isReserved(name)) fail("a field name expected instead of " + name);
            c.field = name;
        }
        return c;
    }

    // Words that cannot be a plain column or an alias. COUNT and SUM are absent because the
    // parenthesis tells them apart.
    static bool isReserved(std::string_view w) {
        for (const char* k :
             {"SELECT", "FROM", "WHERE", "GROUP", "ORDER", "BY", "AS", "ASC", "DESC", "AND", "OR"})
            if (equalsNoCase(w, k)) return true;
        return false;
    }

    // Replaces `tok_` with the next token, which stays End when nothing but white space is left.
    // Callers that need the old token's text must copy it first.
    void next() {
        const std::string& s = sql_;
        while (pos_ < s.size() && std::isspace(static_cast<unsigned char>(s[pos_])))
            ++pos_;
        tok_ = SqlToken{};
        tok_.pos = pos_;
        if (pos_ >= s.size()) return;
        char c = s[pos_];
        // The casts to unsigned char matter for accented letters: passing a negative char to the
        // cctype functions is undefined.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t b = pos_;
            while (pos_ < s.size() && isIdentChar(s[pos_]))
                ++pos_;
            tok_.type = SqlToken::Ident;
            tok_.text = s.substr(b, pos_ - b);
            return;
        }
        switch (c) {
        case ',':
            tok_.type = SqlToken::Comma;
            break;
        case '(':
            tok_.type = SqlToken::LParen;
            break;
        case ')':
            tok_.type = SqlToken::RParen;
            break;
        case '\'': { // only inside WHERE; the filter compiler reads its contents
            std::size_t b = pos_++;
            // A doubled quote stands for a quote inside the text, so 'O''K' is one token: the
            // quote after O is followed by another and both are passed over, while the one after K
            // ends it.
            for (;;) {
                if (pos_ >= s.size()) fail("unterminated quoted text");
                if (s[pos_++] == '\'') {
                    if (pos_ < s.size() && s[pos_] == '\'')
                        ++pos_;
                    else
                        break;
                }
            }
            tok_.type = SqlToken::Other;
            tok_.text = s.substr(b, pos_ - b);
            return;
        }
        case '[': {
            // With the bracket of [A B] at offset 10, `e` is 14 and the text is the 3 characters
            // from offset 11. The first closing bracket ends the name, so a name cannot contain
            // one.
            std::size_t e = s.find(']', pos_);
            if (e == std::string::npos) fail("unterminated column name in brackets");
            tok_.type = SqlToken::Bracket;
            tok_.text = s.substr(pos_ + 1, e - pos_ - 1);
            pos_ = e + 1;
            return;
        }
        case ':': {
            std::size_t b = pos_++;
            while (pos_ < s.size() && isIdentChar(s[pos_]))
                ++pos_;
            tok_.type = SqlToken::Param;
            tok_.text = s.substr(b, pos_ - b);
            return;
        }
        // Digits and operators become one token per character, so 12.5 makes four. That is enough,
        // as they are merely skipped on the way through WHERE.
        default:
            tok_.type = SqlToken::Other;
            break;
        }
        tok_.text = std::string(1, c);
        ++pos_;
    }

    bool isKeyword(const char* k) const { return tok_.type == SqlToken::Ident && equalsNoCase(tok_.text, k); }

    void expectKeyword(const char* k) {
        if (!isKeyword(k)) fail(std::string(k) + " expected" + near());
        next();
    }

    std::string expectIdent(const char* what) {
        if (tok_.type != SqlToken::Ident) fail(std::string(what) + " expected" + near());
        std::string s = tok_.text;
        next();
        return s;
    }

    void expect(SqlToken::Type t, const char* what) {
        if (tok_.type != t) fail(std::string(what) + " expected" + near());
        next();
    }

    bool accept(SqlToken::Type t) {
        if (tok_.type != t) return false;
        next();
        return true;
    }

    // An End token has empty text, so it gets its own wording in the message.
    std::string near() const {
        return tok_.type == SqlToken::End ? " at the end" : " before \"" + tok_.text + "\"";
    }

    const std::string& sql_;
    std::size_t pos_ = 0;
    SqlToken tok_;
};

// Reads a clause made of numeric comparisons joined by AND, with optional parentheses, into a flat
// list; as AND is the sole connective, dropping the parentheses changes nothing. Between steps
// `pos_` rests on a non-blank character or the end, because whatever consumes text also skips the
// blanks behind it.
class RangeWhere {
public:
    // The conditions, or nullopt when the clause is anything else (the filter then evaluates it).
    static std::optional<std::vector<RangeCondition>>
    parse(const std::string& where, const Schema& src, const std::map<std::string, std::string>& params) {
        RangeWhere p(where, src, params);
        std::vector<RangeCondition> out;
        // The whole text must be used up. "A > 1 OR B < 2" reads its first comparison and stops at
        // OR; returning that condition alone would select the wrong records.
        if (!p.expression(out) || p.pos_ != p.text_.size()) return std::nullopt;
        return out;
    }

private:
    RangeWhere(const std::string& text, const Schema& src, const std::map<std::string, std::string>& params)
        : text_(text), src_(src), params_(params) {
        skip();
    }

    void skip() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }
    // Compares literally and without a word boundary, which suits symbols; the word AND has its
    // own reader. On a mismatch nothing is consumed.
    bool accept(std::string_view token) {
        if (text_.compare(pos_, token.size(), token) != 0) return false;
        pos_ += token.size();
        skip();
        return true;
    }
    bool acceptAnd() {
        if (pos_ + 3 > text_.size() || !equalsNoCase(std::string_view(text_).substr(pos_, 3), "AND"))
            return false;
        // The word must end here, so a name like ANDOR is not split, while "AND(" is accepted.
        if (pos_ + 3 < text_.size() && isIdentChar(text_[pos_ + 3])) return false;
        pos_ += 3;
        skip();
        return true;
    }
    // On failure `out` may already hold some conditions; parse() then discards it.
    bool expression(std::vector<RangeCondition>& out) {
        do {
            if (!term(out)) return false;
        } while (acceptAnd());
        return true;
    }
    bool term(std::vector<RangeCondition>& out) {
        // Once the parenthesis is taken there is no going back: "(A) > 1" fails inside it and the
        // clause is left to the filter.
        if (accept("(")) return expression(out) && accept(")");
        return comparison(out);
    }
    // A field (plain or in brackets), a parameter or a plain number.
    struct Operand {
        // A successful operand() sets either the field's index or the number, and comparison()
        // tells the two apart by this.
        int field = -1;
        std::optional<double> number;
    };
    std::optional<Operand> operand() {
        Operand o;
        if (pos_ < text_.size() && text_[pos_] == '[') {
            const std::size_t e = text_.find(']', pos_);
            if (e == std::string::npos) return std::nullopt;
            o.field = src_.find(text_.substr(pos_ + 1, e - pos_ - 1));
            pos_ = e + 1;
        } else if (pos_ < text_.size() && text_[pos_] == ':') {
            // The colon is skipped because setParam() stores names without it.
            std::size_t b = ++pos_;
            while (pos_ < text_.size() && isIdentChar(text_[pos_]))
                ++pos_;
            auto it = params_.find(text_.substr(b, pos_ - b));
            // An unset or blank parameter has no number to compare with, so the clause is left to
            // the filter.
            if (it == params_.end() || it->second.find_first_not_of(' ') == std::string::npos)
                return std::nullopt;
            o.number = numtext::parse(it->second);
            if (!o.number || !std::isfinite(*o.number)) return std::nullopt;
        } else if (pos_ < text_.size() &&
                   (std::isalpha(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) {
            std::size_t b = pos_;
            while (pos_ < text_.size() && isIdentChar(text_[pos_]))
                ++pos_;
            o.field = src_.find(text_.substr(b, pos_ - b));
        } else {
            // Takes an optional sign, digits and points, and lets the number parser judge the
            // result. Exponents are not read: in "A > 1E5" the number is 1, the rest remains
            // unread and the clause is refused.
            std::size_t b = pos_;
            if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) ++pos_;
            while (pos_ < text_.size() &&
                   (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.'))
                ++pos_;
            if (pos_ == b) return std::nullopt;
            o.number = numtext::parse(text_.substr(b, pos_ - b));
            if (!o.number) return std::nullopt;
        }
        if (o.field < 0 && !o.number) return std::nullopt;
        if (o.field >= 0 && !src_.fields[std::size_t(o.field)].isNumeric()) return std::nullopt;
        skip();
        return o;
    }
    std::optional<CmpOp> op() {
        // The two-character operators must come first; otherwise "<" would match the start of "<="
        // and leave "=" in front of the next operand.
        static const std::pair<const char*, CmpOp> ops[] = {{"<>", CmpOp::Ne}, {">=", CmpOp::Ge},
                                                            {"<=", CmpOp::Le}, {"=", CmpOp::Eq},
                                                            {"<", CmpOp::Lt},  {">", CmpOp::Gt}};
        for (const auto& [t, o] : ops)
            if (accept(t)) return o;
        return std::nullopt;
    }
    bool comparison(std::vector<RangeCondition>& out) {
        std::optional<Operand> a = operand();
        if (!a) return false;
        std::optional<CmpOp> o = op();
        if (!o) return false;
        std::optional<Operand> b = operand();
        if (!b) return false;
        if (a->field >= 0 && b->number) {
            out.push_back({a->field, *o, *b->number});
            return true;
        }
        if (b->field >= 0 && a->number) {
            // Conditions are stored with the field on the left, so the operator is mirrored: 5 < A
            // becomes A > 5. The table is indexed by the operator's enum value and is right only
            // while CmpOp runs Eq, Ne, Lt, Gt, Le, Ge.
            static const CmpOp flipped[] = {CmpOp::Eq, CmpOp::Ne, CmpOp::Gt, CmpOp::Lt, CmpOp::Ge, CmpOp::Le};
            out.push_back({b->field, flipped[int(*o)], *a->number});
            return true;
        }
        return false; // field against field, number against number: the filter's
    }

    const std::string& text_;
    const Schema& src_;
    const std::map<std::string, std::string>& params_;
    std::size_t pos_ = 0;
};

} // namespace

// Digits count, so a caller must check the first character itself before reading a name with this.
bool isIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

Statement parseStatement(const std::string& sql) {
    return SqlParser(sql).parse();
}

// Callers rely on this not returning: they carry on as if the checked condition held.
void statementError(const std::string& sql, const std::string& why) {
    raise(ErrorCode::QrySyntErr, "Invalid SQL statement \"" + sql + "\": " + why);
}

// No value means that the clause has another form, not that it is wrong. An error in it is raised
// earlier, when open() has the plan compile the filter.
std::optional<std::vector<RangeCondition>> rangeConditions(const std::string& where, const Schema& src,
                                                           const std::map<std::string, std::string>& params) {
    return RangeWhere::parse(where, src, params);
}

} // namespace dbase::grouped
