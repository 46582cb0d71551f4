// Filter expressions, compiled once into a small tree of comparison nodes that read the raw record
// bytes directly: field offsets are resolved and literals converted (to Windows-1250, lower-cased,
// parsed as numbers) at compile time, so evaluating a record allocates nothing.
#include "filter.h"

#include "codepage.h"
#include "collation.h"
#include "error.h"
#include "record.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace dbase {

namespace {

// The parser stores the operator of a comparison in its node, and eval turns it into a yes or no
// through apply for three-way results or applyNumber for numbers that may be blank.
enum class Op : std::uint8_t { Eq, Ne, Lt, Gt, Le, Ge };

// Operator to use once the two sides are exchanged: "10 < PRICE" is stored as PRICE > 10. Eq and
// Ne read the same from both sides, so they pass through unchanged.
Op flip(Op op) {
    switch (op) {
    case Op::Lt:
        return Op::Gt;
    case Op::Gt:
        return Op::Lt;
    case Op::Le:
        return Op::Ge;
    case Op::Ge:
        return Op::Le;
    default:
        return op;
    }
}

// Only the sign of c counts, since memcmp may return a value of any size, not just -1, 0 or 1.
inline bool apply(Op op, int c) {
    switch (op) {
    case Op::Eq:
        return c == 0;
    case Op::Ne:
        return c != 0;
    case Op::Lt:
        return c < 0;
    case Op::Gt:
        return c > 0;
    case Op::Le:
        return c <= 0;
    case Op::Ge:
        return c >= 0;
    }
    return false;
}

// A blank number is a value of its own: equal only to another blank, different from every number,
// and neither smaller nor greater than anything.
inline bool applyNumber(Op op, bool aBlank, double a, bool bBlank, double b) {
    // Blanks are settled before the numbers are looked at, because the number beside a blank flag
    // is a mere 0: without this test a blank field would equal 0. Two blanks satisfy Eq, yet not
    // Le or Ge.
    if (aBlank || bBlank) {
        bool same = aBlank && bBlank;
        return op == Op::Eq ? same : op == Op::Ne ? !same : false;
    }
    switch (op) {
    case Op::Eq:
        return a == b;
    case Op::Ne:
        return a != b;
    case Op::Lt:
        return a < b;
    case Op::Gt:
        return a > b;
    case Op::Le:
        return a <= b;
    case Op::Ge:
        return a >= b;
    }
    return false;
}

const unsigned char* lowerTable() {
    // Filled on the first call and kept for the life of the program, so callers may hold the
    // pointer and index it with a whole unsigned byte without a range check.
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[i] = cp1250Lower(static_cast<unsigned char>(i));
        return t;
    }();
    return table.data();
}

using rec::isPad;
using rec::trimmedLength;

// Three-way comparison of unsigned bytes; `la` / `lb` lower the bytes of a / b first when given.
inline int compareBytes(const char* a, std::size_t an, const unsigned char* la, const char* b, std::size_t bn,
                        const unsigned char* lb) {
    std::size_t n = an < bn ? an : bn;
    if (!la && !lb) {
        // An empty view may carry a null pointer, as textOf returns for a blank number, and memcmp
        // must not be handed one even for zero bytes.
        int c = n ? std::memcmp(a, b, n) : 0;
        if (c != 0) return c;
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            // Without the cast to unsigned, bytes from 0x80 up could turn negative and sort before
            // the ASCII letters, unlike in the memcmp branch.
            unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
            if (la) x = la[x];
            if (lb) y = lb[y];
            if (x != y) return x < y ? -1 : 1;
        }
    }
    // With the common part equal, the shorter text comes first: "AB" against "ABC" gives -1.
    return an < bn ? -1 : an > bn ? 1 : 0;
}

enum class Kind : std::uint8_t {
    True, // empty expression
    And,
    Or,
    TextLit,   // text field vs text
    DateLit,   // 'D' / '@' field vs date text
    NumLit,    // numeric field vs number (or blank)
    TextNum,   // text field read as a number vs a bare number
    BoolLit,   // logical field vs truth value
    FieldText, // two fields compared as text
    FieldNum,  // two numeric fields
    FieldBool, // two logical fields
};

// One struct serves every kind, and each kind reads just the members it needs. Nodes refer to each
// other by index, not by pointer, so the tree survives the growth of the vector that holds it.
struct Node {
    Kind kind = Kind::True;
    Op op = Op::Eq;
    bool noCase = false;
    bool collate = false;        // FieldText of two text fields: ordered in the Hungarian way
    int field = -1, field2 = -1; // indexes into CompiledFilter::fields_
    std::string lit;             // Windows-1250, trailing blanks removed, lowered when noCase
    double num = 0;
    bool blank = false; // number literal '' (blank)
    bool truth = false;
    // Indexes into CompiledFilter::nodes_, used by And and Or. There are at least two, as the
    // parser makes such a node only after it has met the joining word.
    std::vector<int> kids;
};

// Filled by Compiler and handed out as const. It holds its own copies of the field definitions and
// literals, so matching needs neither the schema, the expression text nor the parameter map any
// more.
class CompiledFilter final : public Filter {
public:
    std::vector<FieldDef> fields_;
    std::vector<Node> nodes_;
    // Children are added before their parent, so the root is the last node: "A = 1 or B = 2" gives
    // comparisons 0 and 1 and root 2. It stays -1 for a blank expression.
    int root_ = -1;

    // No record length is passed or checked: the buffer must reach the end of every field the
    // filter names, laid out as in the schema given to compile.
    bool matches(const char* record) const override { return root_ < 0 || eval(root_, record); }

private:
    bool eval(int n, const char* r) const;
    bool readNumber(const char* r, int fieldIdx, double& v) const; // false when blank
    std::string_view textOf(const char* r, int fieldIdx, std::string& tmp) const;
};

bool CompiledFilter::readNumber(const char* r, int fieldIdx, double& v) const {
    return rec::readNumber(r, fields_[fieldIdx], v);
}

// A field's value as text for field-to-field comparison.
std::string_view CompiledFilter::textOf(const char* r, int fieldIdx, std::string& tmp) const {
    const FieldDef& f = fields_[fieldIdx];
    if (f.type == 'D' || f.type == '@') {
        tmp = rec::date(r, f);
        return tmp;
    }
    if (f.type == 'I' || f.type == '+' || f.type == 'O') {
        std::optional<double> x = rec::number(r, f);
        // A blank number becomes empty text, which equals another empty text and sorts before
        // anything longer.
        if (!x) return {};
        tmp = numtext::general(*x, 15);
        return tmp;
    }
    const char* p = r + f.offset;
    std::size_t n = trimmedLength(p, std::size_t(f.length));
    if (f.type == 'N' || f.type == 'F') { // right-aligned: the leading blanks are padding too
        // A field holding "   12.5" is compared as "12.5"; otherwise its width would decide
        // whether it equals the same digits in another field. A field of blanks alone has n = 0
        // here and is not read.
        while (n > 0 && *p == ' ')
            ++p, --n;
        return numtext::withPoint(std::string_view(p, n), tmp);
    }
    return std::string_view(p, n);
}

bool CompiledFilter::eval(int n, const char* r) const {
    const Node& node = nodes_[n];
    switch (node.kind) {
    case Kind::True:
        return true;
    case Kind::And:
        // Stops at the first child that fails, and Or at the first that passes, so putting the
        // most decisive comparison first saves work.
        for (int k : node.kids)
            if (!eval(k, r)) return false;
        return true;
    case Kind::Or:
        for (int k : node.kids)
            if (eval(k, r)) return true;
        return false;
    case Kind::TextLit: {
        const FieldDef& f = fields_[node.field];
        const char* p = r + f.offset;
        const std::size_t width = std::size_t(f.length), ln = node.lit.size();
        const unsigned char* low = node.noCase ? lowerTable() : nullptr;
        // Equality goes by bytes, with case ignored only under noCase, while the ordering
        // operators go through compareText. The two need not agree on which texts are the same.
        if (node.op == Op::Eq || node.op == Op::Ne) {
            // Equal when the first ln bytes match and the rest is padding.
            bool eq = ln <= width && compareBytes(p, ln, low, node.lit.data(), ln, nullptr) == 0;
            for (std::size_t i = ln; eq && i < width; ++i)
                eq = isPad(p[i]);
            // For Ne the right-hand side is false, which inverts the result: eq false gives true.
            return eq == (node.op == Op::Eq);
        }
        // Order as the indexes do: Hungarian, accents with their base letter, case ignored.
        return apply(node.op, compareText(std::string_view(p, trimmedLength(p, width)), node.lit));
    }
    case Kind::DateLit: {
        // Dates are compared as text, byte by byte, so the literal has to be written in the form
        // rec::date produces for the order to mean anything.
        std::string d = rec::date(r, fields_[node.field]);
        return apply(node.op,
                     compareBytes(d.data(), d.size(), nullptr, node.lit.data(), node.lit.size(), nullptr));
    }
    case Kind::NumLit: {
        double v = 0;
        // When the field is blank, v carries no meaning and the negated flag decides. NumLit is
        // the kind in which the literal may be blank as well.
        bool has = readNumber(r, node.field, v);
        return applyNumber(node.op, !has, v, node.blank, node.num);
    }
    case Kind::TextNum: {
        const FieldDef& f = fields_[node.field];
        const char* p = r + f.offset;
        std::optional<double> v =
            numtext::parse(std::string_view(p, trimmedLength(p, std::size_t(f.length))));
        // Text that numtext::parse refuses counts as blank, and the literal never is, so such a
        // record passes <> and fails every other operator.
        return applyNumber(node.op, !v, v ? *v : 0, false, node.num);
    }
    case Kind::BoolLit: {
        bool v = rec::logical(r, fields_[node.field]);
        // With false as 0 and true as 1 the difference is -1, 0 or 1, so the ordering operators
        // work too: a field holding false passes < 'true'.
        return apply(node.op, int(v) - int(node.truth));
    }
    case Kind::FieldNum: {
        double a = 0, b = 0;
        bool ha = readNumber(r, node.field, a), hb = readNumber(r, node.field2, b);
        return applyNumber(node.op, !ha, a, !hb, b);
    }
    case Kind::FieldBool: {
        bool a = rec::logical(r, fields_[node.field]), b = rec::logical(r, fields_[node.field2]);
        return apply(node.op, int(a) - int(b));
    }
    case Kind::FieldText: {
        std::string ta, tb;
        std::string_view a = textOf(r, node.field, ta), b = textOf(r, node.field2, tb);
        // Collation applies to ordering alone; = and <> between two text fields stay byte
        // comparisons, as they are for a literal.
        if (node.collate && node.op != Op::Eq && node.op != Op::Ne) return apply(node.op, compareText(a, b));
        const unsigned char* low = node.noCase ? lowerTable() : nullptr;
        return apply(node.op, compareBytes(a.data(), a.size(), low, b.data(), b.size(), low));
    }
    }
    return false;
}

// ---- Parsing --------------------------------------------------------------------------------------

enum class Tok : std::uint8_t { End, LParen, RParen, Cmp, Str, Num, Param, Name, And, Or };

// The op member counts for Cmp and num for Num. The position is a zero-based byte offset, and
// messages add 1 to it.
struct Token {
    Tok type = Tok::End;
    Op op = Op::Eq;
    std::string text; // Str: unquoted value; Num: as written; Param/Name: the name
    double num = 0;
    std::size_t pos = 0;
};

// Bytes from 0x80 up are accepted undecoded, so UTF-8 field names with accents need no brackets.
// The argument is unsigned because std::isalpha is undefined for negative values.
bool isIdentStart(unsigned char c) {
    return std::isalpha(c) || c == '_' || c >= 0x80;
}
bool isIdentChar(unsigned char c) {
    return isIdentStart(c) || (c >= '0' && c <= '9');
}
bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (isBlank(s.front()) || s.front() == '\0'))
        s.remove_prefix(1);
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\0'))
        s.remove_suffix(1);
    return s;
}

// Bounds the recursion of the parser and, through the tree's depth, that of eval. Sixty-four open
// parentheses are accepted and the next is refused; long chains of "and" or "or" do not count,
// since they become one flat node.
constexpr int kMaxDepth = 64;

// Recursive descent with one token of look-ahead: tok_ is the next token not yet consumed, and
// each parse method leaves it on the first token it did not use. The parse methods return node
// indexes. An instance serves one run, and it only borrows the expression, schema and parameters.
class Compiler {
public:
    Compiler(std::string_view expr, const Schema& schema, bool noCase,
             const std::map<std::string, std::string>* params, CompiledFilter& out)
        : expr_(expr), schema_(schema), noCase_(noCase), params_(params), out_(out) {}

    void run() {
        if (trimBlanks(expr_).empty()) return; // root stays -1: everything passes
        next();
        out_.root_ = parseOr(0);
        // The grammar stops at whatever it cannot continue, so leftovers must be refused here or
        // they would be silently ignored: "A = 1 B = 2" fails at position 7.
        if (tok_.type != Tok::End) fail("unexpected text at position " + std::to_string(tok_.pos + 1));
    }

private:
    [[noreturn]] void fail(const std::string& why) const {
        raise(ErrorCode::InvalidFilter, "Invalid filter expression \"" + std::string(expr_) + "\": " + why);
    }

    void next() { tok_ = lex(); }

    Token lex() {
        while (pos_ < expr_.size() && isBlank(static_cast<unsigned char>(expr_[pos_])))
            ++pos_;
        Token t;
        t.pos = pos_;
        // At the end an End token comes back without moving pos_, so asking again gives the same
        // answer.
        if (pos_ >= expr_.size()) return t;
        const char c = expr_[pos_];
        // Yields NUL past the end, which matches none of the characters looked for, so the
        // look-ahead below needs no bounds checks.
        auto peek = [&](std::size_t k) { return pos_ + k < expr_.size() ? expr_[pos_ + k] : '\0'; };
        switch (c) {
        case '(':
            ++pos_;
            t.type = Tok::LParen;
            return t;
        case ')':
            ++pos_;
            t.type = Tok::RParen;
            return t;
        case '=':
            ++pos_;
            t.type = Tok::Cmp;
            t.op = Op::Eq;
            return t;
        case '<':
            t.type = Tok::Cmp;
            // The two-character operators are tried first; otherwise "<=" would be read as Lt
            // followed by a stray Eq.
            if (peek(1) == '>')
                t.op = Op::Ne, pos_ += 2;
            else if (peek(1) == '=')
                t.op = Op::Le, pos_ += 2;
            else
                t.op = Op::Lt, ++pos_;
            return t;
        case '>':
            t.type = Tok::Cmp;
            if (peek(1) == '=')
                t.op = Op::Ge, pos_ += 2;
            else
                t.op = Op::Gt, ++pos_;
            return t;
        case '\'': {
            ++pos_;
            for (;;) {
                if (pos_ >= expr_.size()) fail("unterminated quoted text");
                char ch = expr_[pos_++];
                if (ch == '\'') {
                    // A doubled quote stands for one quote and the text goes on: 'it''s' reads as
                    // it's. This undoes what quote() does.
                    if (pos_ < expr_.size() && expr_[pos_] == '\'') {
                        t.text += '\'';
                        ++pos_;
                        continue;
                    }
                    break;
                }
                t.text += ch;
            }
            t.type = Tok::Str;
            return t;
        }
        case '[': {
            // Everything up to the next closing bracket is the name, so blanks and the words "and"
            // and "or" can be used in it, but a closing bracket cannot.
            std::size_t end = expr_.find(']', pos_ + 1);
            if (end == std::string_view::npos) fail("unterminated field name in brackets");
            t.text = std::string(trimBlanks(expr_.substr(pos_ + 1, end - pos_ - 1)));
            pos_ = end + 1;
            t.type = Tok::Name;
            return t;
        }
        case ':': {
            std::size_t s = ++pos_;
            while (pos_ < expr_.size() && isIdentChar(static_cast<unsigned char>(expr_[pos_])))
                ++pos_;
            if (pos_ == s) fail("parameter without a name");
            t.text = std::string(expr_.substr(s, pos_ - s));
            t.type = Tok::Param;
            return t;
        }
        default:
            break;
        }
        auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
        // A sign belongs to the number only when a digit, or a point and a digit, follows
        // directly. There is no arithmetic, so a sign anywhere else is an unexpected character.
        if (isDigit(c) || (c == '.' && isDigit(peek(1))) ||
            ((c == '-' || c == '+') && (isDigit(peek(1)) || (peek(1) == '.' && isDigit(peek(2)))))) {
            std::size_t s = pos_;
            if (c == '-' || c == '+') ++pos_;
            while (pos_ < expr_.size() && isDigit(expr_[pos_]))
                ++pos_;
            if (pos_ < expr_.size() && expr_[pos_] == '.') {
                ++pos_;
                while (pos_ < expr_.size() && isDigit(expr_[pos_]))
                    ++pos_;
            }
            // Refuses "12abc", "1.2.3" and also "1e5", as exponents are not accepted, instead of
            // splitting them into two tokens with a puzzling message later.
            if (pos_ < expr_.size() &&
                (isIdentChar(static_cast<unsigned char>(expr_[pos_])) || expr_[pos_] == '.'))
                fail("malformed number at position " + std::to_string(s + 1));
            t.text = std::string(expr_.substr(s, pos_ - s));
            std::string_view digits = t.text;
            // std::from_chars takes a leading minus but not a plus, so the plus is dropped from
            // the view while the token keeps its text as written.
            if (digits.front() == '+') digits.remove_prefix(1);
            auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), t.num);
            if (ec != std::errc() || p != digits.data() + digits.size() || !std::isfinite(t.num))
                fail("malformed number at position " + std::to_string(s + 1));
            t.type = Tok::Num;
            return t;
        }
        if (isIdentStart(static_cast<unsigned char>(c))) {
            std::size_t s = pos_;
            while (pos_ < expr_.size() && isIdentChar(static_cast<unsigned char>(expr_[pos_])))
                ++pos_;
            t.text = std::string(expr_.substr(s, pos_ - s));
            // The whole identifier is compared, so a field named ORDER is not taken for "or".
            // "xor" gets a message of its own instead of being reported as an unknown field.
            if (equalsNoCase(t.text, "and"))
                t.type = Tok::And;
            else if (equalsNoCase(t.text, "or"))
                t.type = Tok::Or;
            else if (equalsNoCase(t.text, "xor"))
                fail("exclusive or is not supported");
            else
                t.type = Tok::Name;
            return t;
        }
        fail("unexpected character at position " + std::to_string(pos_ + 1));
    }

    int add(Node n) {
        out_.nodes_.push_back(std::move(n));
        return int(out_.nodes_.size()) - 1;
    }

    // Each operand is a whole "and" chain, which gives "and" its tighter hold: "A=1 or B=2 and
    // C=3" becomes Or of A=1 and the And of the other two. Without an "or" the operand's own index
    // is returned and no node is made.
    int parseOr(int depth) {
        int first = parseAnd(depth);
        if (tok_.type != Tok::Or) return first;
        Node n;
        n.kind = Kind::Or;
        n.kids.push_back(first);
        while (tok_.type == Tok::Or) {
            next();
            n.kids.push_back(parseAnd(depth));
        }
        return add(std::move(n));
    }

    int parseAnd(int depth) {
        int first = parsePrimary(depth);
        if (tok_.type != Tok::And) return first;
        Node n;
        n.kind = Kind::And;
        n.kids.push_back(first);
        while (tok_.type == Tok::And) {
            next();
            n.kids.push_back(parsePrimary(depth));
        }
        return add(std::move(n));
    }

    int parsePrimary(int depth) {
        if (tok_.type == Tok::LParen) {
            if (depth >= kMaxDepth) fail("too deeply nested");
            next();
            // The parentheses leave no node of their own; they only steer which comparisons are
            // grouped together.
            int inner = parseOr(depth + 1);
            if (tok_.type != Tok::RParen) fail("missing closing parenthesis");
            next();
            return inner;
        }
        return parseComparison();
    }

    struct Operand {
        Tok type = Tok::End;
        int field = -1;   // Name
        std::string text; // Str / Param value (UTF-8), Num as written
        double num = 0;
    };

    // Consumes one token and returns its value, with parameters already replaced, so later code
    // never meets Tok::Param. It relies on fail never returning: the failing cases have no break.
    Operand parseOperand() {
        Operand o;
        o.type = tok_.type;
        switch (tok_.type) {
        case Tok::Name: {
            int idx = schema_.find(tok_.text);
            if (idx < 0) fail("unknown field " + tok_.text);
            o.field = idx;
            break;
        }
        case Tok::Str:
            o.text = tok_.text;
            break;
        case Tok::Num:
            o.text = tok_.text, o.num = tok_.num;
            break;
        case Tok::Param: {
            const std::string* v = findParam(tok_.text);
            if (!v) fail("no value bound to :" + tok_.text);
            o.type = Tok::Str; // a parameter value compares like a quoted text
            o.text = *v;
            break;
        }
        case Tok::End:
            fail("incomplete comparison");
        default:
            fail("a field or a value expected at position " + std::to_string(tok_.pos + 1));
        }
        next();
        return o;
    }

    // An exact match wins; only then is letter case ignored, and among names differing just in
    // case the first in map order is taken.
    const std::string* findParam(const std::string& name) const {
        if (!params_) return nullptr;
        auto it = params_->find(name);
        if (it != params_->end()) return &it->second;
        for (const auto& [k, v] : *params_)
            if (equalsNoCase(k, name)) return &v;
        return nullptr;
    }

    // Gives each field one slot however often the expression names it. The push may move the
    // vector, so references into fields_ must be taken after the last call.
    int fieldSlot(int schemaIdx) {
        const FieldDef& f = schema_.fields[std::size_t(schemaIdx)];
        if (f.isMemo()) fail("memo field " + f.name + " cannot be compared");
        for (std::size_t i = 0; i < out_.fields_.size(); ++i)
            if (out_.fields_[i].name == f.name && out_.fields_[i].offset == f.offset) return int(i);
        out_.fields_.push_back(f);
        return int(out_.fields_.size()) - 1;
    }

    std::string textLiteral(const std::string& utf8) const {
        // Conversion has to come before lowering, since the table is indexed by Windows-1250 bytes
        // and would garble UTF-8 sequences.
        std::string s = utf8ToCp1250(utf8);
        s.resize(trimmedLength(s.data(), s.size()));
        if (noCase_) {
            const unsigned char* low = lowerTable();
            for (char& ch : s)
                ch = static_cast<char>(low[static_cast<unsigned char>(ch)]);
        }
        return s;
    }

    int parseComparison() {
        Operand left = parseOperand();
        if (tok_.type != Tok::Cmp)
            fail("comparison operator expected at position " + std::to_string(tok_.pos + 1));
        Op op = tok_.op;
        next();
        Operand right = parseOperand();

        Node n;
        n.noCase = noCase_;
        if (left.type == Tok::Name && right.type == Tok::Name) {
            n.op = op;
            n.field = fieldSlot(left.field);
            n.field2 = fieldSlot(right.field);
            // Taken only after both slots exist: the second fieldSlot call could have reallocated
            // fields_ and left an earlier reference dangling.
            const FieldDef& a = out_.fields_[std::size_t(n.field)];
            const FieldDef& b = out_.fields_[std::size_t(n.field2)];
            // Numbers are compared as numbers only when both sides are numeric; a numeric field
            // against a text field falls to FieldText and is compared by its written form.
            if (a.isNumeric() && b.isNumeric())
                n.kind = Kind::FieldNum;
            else if (a.type == 'L' && b.type == 'L')
                n.kind = Kind::FieldBool;
            else
                n.kind = Kind::FieldText;
            n.collate = a.type == 'C' && b.type == 'C';
            return add(std::move(n));
        }
        if (left.type != Tok::Name && right.type != Tok::Name) fail("a comparison needs a field");
        // Puts the field on the left so that the code below and eval handle one arrangement. The
        // operator must be flipped along with the swap.
        if (left.type != Tok::Name) {
            std::swap(left, right);
            op = flip(op);
        }
        n.op = op;
        n.field = fieldSlot(left.field);
        const FieldDef& f = out_.fields_[std::size_t(n.field)];
        // Only an unquoted number is bare. A parameter arrives as quoted text, so against a text
        // field :P bound to 5 compares as text, while a written 5 compares by value.
        const bool bare = right.type == Tok::Num;
        if (f.type == 'L') {
            if (bare) fail("logical field " + f.name + " compared with a number");
            std::string_view v = trimBlanks(right.text);
            if (equalsNoCase(v, "true") || equalsNoCase(v, "t") || equalsNoCase(v, "y"))
                n.truth = true;
            else if (equalsNoCase(v, "false") || equalsNoCase(v, "f") || equalsNoCase(v, "n"))
                n.truth = false;
            else
                fail("'" + right.text + "' is not a truth value for " + f.name);
            n.kind = Kind::BoolLit;
        } else if (f.isNumeric()) {
            n.kind = Kind::NumLit;
            if (bare) {
                n.num = right.num;
            } else if (trimBlanks(right.text).empty()) {
                n.blank = true;
            } else {
                std::optional<double> v = numtext::parse(right.text);
                // The finiteness test keeps out infinities and NaN, which would make the ordering
                // comparisons meaningless.
                if (!v || !std::isfinite(*v)) fail("'" + right.text + "' is not a number for " + f.name);
                n.num = *v;
            }
        } else if (f.type == 'D' || f.type == '@') {
            if (bare) fail("date field " + f.name + " compared with a number");
            n.kind = Kind::DateLit;
            // Not lowered even under noCase, because the DateLit comparison passes no lowering
            // table for either side.
            n.lit = utf8ToCp1250(right.text);
            n.lit.resize(trimmedLength(n.lit.data(), n.lit.size()));
        } else if (bare) {
            n.kind = Kind::TextNum;
            n.num = right.num;
        } else {
            n.kind = Kind::TextLit;
            n.lit = textLiteral(right.text);
        }
        return add(std::move(n));
    }

    std::string_view expr_;
    const Schema& schema_;
    bool noCase_;
    const std::map<std::string, std::string>* params_;
    CompiledFilter& out_;
    std::size_t pos_ = 0;
    Token tok_;
};

} // namespace

// When the expression is refused, the exception leaves run and the half-built filter is released
// with f, so a caller never receives a partial one.
std::shared_ptr<const Filter> Filter::compile(std::string_view expression, const Schema& schema,
                                              bool caseInsensitive,
                                              const std::map<std::string, std::string>* params) {
    auto f = std::make_shared<CompiledFilter>();
    Compiler(expression, schema, caseInsensitive, params, *f).run();
    return f;
}

// The result is read by lex as a single Str token: d'Or becomes 'd''Or', and empty text becomes
// '', which matches blank text or a blank number.
std::string quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

} // namespace dbase
