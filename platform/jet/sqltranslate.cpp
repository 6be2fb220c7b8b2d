// Jet SQL to SQLite: a tokenizer and a recursive-descent translator. Every name is emitted quoted
// (so names that are SQLite keywords, such as Index, ON or Time, need no special case), text
// literals in either quote become single-quoted, and Jet operators get SQLite forms that keep
// Jet's results: AND / OR / NOT between values work bit by bit, comparisons stay logical.
#include "platform/jet/jet_internal.h"

#include <QDate>
#include <QSet>

#include <functional>

namespace jet::detail {

namespace {

// A Word is bare text and may be a keyword; a Name came in brackets or back quotes and is never
// matched as one, since IsWord() asks for a Word. So [Order] can name a column while a bare Order
// ends an expression.
enum class Tok { Word, Name, String, Number, Date, Param, Op, End };

// One lexical unit. It stays End until the tokenizer gives it another kind.
struct Token {
    Tok kind = Tok::End;
    QString text;  // Word: as written; Name: inside the brackets; String: the value; Op: the operator
    // Offset in the statement of the token's first character, counting its opening quote or
    // bracket; the End token holds the statement's length.
    int pos = 0;
};

// The statement, and the count of the translation's work: every character looked at, taken into a
// token or searched through, and every token the translator visits (Tokens), so that a translation's
// work is known and held to the length of what it reads (Translation::work). The text is kept here and
// read only through the counted reads: the tokenizer and the translator are given this, never the
// text, so no step of theirs can read it past the count. A failure's message takes it whole, once, as
// it ends the translation.
class Source {
public:
    explicit Source(const QString& text) : text_(text) {}
    // Copying is barred because the tokens and the translator must add to one and the same count:
    // a copy would carry a work_ of its own.
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    int size() const { return static_cast<int>(text_.size()); }
    // Does no range check of its own: callers test k against size() first.
    QChar at(int k) const {
        ++work_;
        return text_[k];
    }
    QString mid(int k, int n) const {
        work_ += n;
        return text_.mid(k, n);
    }
    // The next `c` from `from` on, or -1; every character passed over is counted.
    int indexOf(QChar c, int from) const {
        // The count covers the match itself. From 5 with a match at 9, five characters are counted
        // (10 - 5); with no match, everything from `from` to the end is.
        const int j = static_cast<int>(text_.indexOf(c, from));
        work_ += (j < 0 ? size() : j + 1) - from;
        return j;
    }
    void count(qint64 steps) const { work_ += steps; }
    qint64 work() const { return work_; }
    [[noreturn]] void fail(int error) const { Fail(error, text_); }

private:
    const QString text_;
    // Mutable so that const readers, which hold the source by const reference, can still count
    // what they read.
    mutable qint64 work_ = 0;
};

// One pass from left to right, in which each branch moves i past the token it took. The result is
// never empty, because an End token closes it even for a blank statement, and Tokens::at() relies
// on that.
std::vector<Token> Tokenize(const Source& s) {
    std::vector<Token> out;
    int i = 0;
    const int n = s.size();
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) { ++i; continue; }
        Token t;
        t.pos = i;
        if (c.isLetter() || c == '_') {
            int j = i + 1;
            // The bound is tested before d is read, so the loop never asks for a character past
            // the end. Digits and $ may continue a word but not begin one.
            for (QChar d; j < n && ((d = s.at(j)).isLetterOrNumber() || d == '_' || d == '$');) ++j;
            t.kind = Tok::Word;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c.isDigit() || (c == '.' && i + 1 < n && s.at(i + 1).isDigit())) {
            // Takes digits, an optional fraction and an optional exponent as one token, with no
            // sign in front: 1.5e-3 is one number, while -1 is an operator and then a number. A
            // dot begins a number only when a digit follows, so the dot between two names stays an
            // operator.
            int j = i;
            while (j < n && s.at(j).isDigit()) ++j;
            if (j < n && s.at(j) == '.') { ++j; while (j < n && s.at(j).isDigit()) ++j; }
            if (j < n && (s.at(j) == 'e' || s.at(j) == 'E')) {
                // k looks ahead past the e and its sign, and j follows only when a digit is there.
                // In "2e+x" the number is therefore just 2, and e, + and x become tokens of their
                // own.
                int k = j + 1;
                if (k < n && (s.at(k) == '+' || s.at(k) == '-')) ++k;
                if (k < n && s.at(k).isDigit()) { j = k; while (j < n && s.at(j).isDigit()) ++j; }
            }
            t.kind = Tok::Number;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == '\'' || c == '"') {
            QString v;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                const QChar d = s.at(j);
                if (d == c) {
                    // A doubled quote stands for one: 'it''s' gives it's. Only the quote that
                    // opened the text matters, so the other kind is taken as an ordinary
                    // character.
                    if (j + 1 < n && s.at(j + 1) == c) { v += c; j += 2; continue; }
                    closed = true;
                    ++j;
                    break;
                }
                v += d;
                ++j;
            }
            if (!closed) s.fail(errSyntax);
            t.kind = Tok::String;
            t.text = v;
            i = j;
        } else if (c == '[' || c == '`') {
            // The first closing mark ends the name; there is no way to write that mark inside it.
            // Spaces and punctuation between the marks are kept as they are.
            const QChar close = c == '[' ? QChar(']') : QChar('`');
            const int j = s.indexOf(close, i + 1);
            if (j < 0) s.fail(errSyntax);
            t.kind = Tok::Name;
            t.text = s.mid(i + 1, j - i - 1);
            i = j + 1;
        } else if (c == '#') {
            const int j = s.indexOf('#', i + 1);
            if (j < 0) s.fail(errSyntax);
            t.kind = Tok::Date;
            // Only the text between the marks is kept here. Whether it is a date is decided in
            // DateLiteral(), when the translator reaches the token.
            t.text = s.mid(i + 1, j - i - 1);
            i = j + 1;
        } else if (c == '?') {
            t.kind = Tok::Param;
            t.text = "?";
            ++i;
        } else {
            t.kind = Tok::Op;
            // Two-character operators are tried first, or "<=" would be split into "<" and "=". On
            // the last character mid() gives a single one, which matches none of them.
            const QString two = s.mid(i, 2);
            if (two == "<>" || two == "<=" || two == ">=" || two == "!=") {
                t.text = two;
                i += 2;
            } else {
                // A character outside this set cannot begin a token, and the statement is refused.
                // A lone ! gets here only when no = follows it.
                static const QString singles = "=<>+-*/\\^&(),.;!";
                if (!singles.contains(c)) s.fail(errSyntax);
                t.text = c;
                ++i;
            }
        }
        out.push_back(t);
    }
    Token end;
    end.kind = Tok::End;
    end.pos = n;
    out.push_back(end);
    return out;
}

// The statement's tokens, each read counted on the source's work: the translator reaches them only
// through at(), so no step of it can look over them past the count.
class Tokens {
public:
    // The whole statement is tokenized at construction, so an unclosed quote or an unknown
    // character fails before any translating begins.
    explicit Tokens(const Source& source) : source_(source), tokens_(Tokenize(source)) {}
    // The token at k, or the end past the last.
    const Token& at(size_t k) const {
        source_.count(1);
        // Looking ahead near the end gives the End token, so callers may test two words ahead
        // without a length check of their own.
        return tokens_[std::min(tokens_.size() - 1, k)];
    }

private:
    const Source& source_;
    // Never changed after construction, so a token reference taken before the position moves on
    // stays valid.
    const std::vector<Token> tokens_;
};

// A translated piece of SQL with the one thing its user must know of it: whether it yields a truth
// value.
struct Expr {
    QString sql;
    // SQLite gives 1 for a true comparison where Jet has -1. This mark tells the callers when a
    // minus is needed to turn one into the other, and whether AND, OR and NOT work logically or on
    // bits.
    bool boolean = false;  // a comparison or logical expression (as opposed to a value)
};

// An expression built operator by operator from the left ("a OR b OR c" is "((a OR b) OR c)"):
// each step wraps what stands so far. The openings are kept apart, innermost first, and joined
// once at the end, so a chain of n operators costs time and text linear in n, where writing the
// whole left side again at every step cost n squared.
class LeftChain {
public:
    explicit LeftChain(Expr first) : text_(std::move(first.sql)), boolean_(first.boolean) {}
    bool boolean() const { return boolean_; }
    // opening + what stands + closing
    void wrap(const QString& opening, const QString& closing, bool boolean) {
        // Only the closing part is added to the text now. The opening waits in the list, as
        // putting it in front would move everything already written.
        openings_.push_back(opening);
        text_ += closing;
        boolean_ = boolean;
    }
    // What stands used as a value: a truth value gives Jet's -1 for True.
    void asValue() {
        // The wrap clears the mark, so a second call adds nothing and the sign is not turned back.
        if (boolean_) wrap("(-", ")", false);
    }
    // Puts the text together and may give away the chain's own string, so it is called once, as
    // the last step.
    Expr done() {
        if (openings_.empty()) return {std::move(text_), boolean_};
        qsizetype size = text_.size();
        for (const QString& o : openings_) size += o.size();
        QString out;
        out.reserve(size);
        // The last opening added is the outermost, hence the reverse order. For a = b = c the
        // openings are "(", "(-", "(" and the text is "a = b)) = c)", which join to "((-(a = b)) =
        // c)".
        for (auto it = openings_.rbegin(); it != openings_.rend(); ++it) out += *it;
        out += text_;
        return {out, boolean_};
    }

private:
    std::vector<QString> openings_;
    QString text_;
    bool boolean_ = false;
};

// Words that end an expression or a name list (never taken as aliases or names).
const QSet<QString>& ReservedWords() {
    // Held in upper case, so callers raise a word before looking it up. LEFT and RIGHT are here as
    // join words, yet still work as functions, because primary() looks for the parenthesis before
    // it asks this set.
    static const QSet<QString> words = {
        "SELECT", "FROM", "WHERE", "GROUP", "BY", "HAVING", "ORDER", "ASC", "DESC", "AS", "ON",
        "INNER", "LEFT", "RIGHT", "OUTER", "JOIN", "SET", "INTO", "VALUES", "UNION", "AND", "OR",
        "NOT", "XOR", "MOD", "LIKE", "IS", "NULL", "BETWEEN", "IN", "TRUE", "FALSE", "EXISTS",
        "DISTINCT", "DISTINCTROW", "TOP", "ALL", "UPDATE", "DELETE", "INSERT", "PERCENT"};
    return words;
}

// Every nesting the translator follows (a parenthesis, a sign, NOT, a subquery, a stored query
// read inside another) takes stack. A statement nested deeper than any real one is refused as too
// complex (SQLite itself parses no more than about a hundred levels), never followed until the
// stack runs out. The count spans the translations of stored queries read one inside another.
constexpr int kMaxNesting = 200;
// Kept per thread and outside the translator, so a translation started from within another on the
// same thread goes on counting from the depth already reached.
thread_local int tNesting = 0;

// Takes one level for as long as the object lives. It is declared as a local at the top of each
// recursive step, so the level is given back however that step ends.
class Nesting {
public:
    explicit Nesting(const Source& statement) {
        // Tested before the count goes up: no destructor runs for an object whose constructor did
        // not finish, so a level added first would never be given back.
        if (tNesting >= kMaxNesting) statement.fail(errQueryTooComplex);
        ++tNesting;
    }
    ~Nesting() { --tNesting; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
};

// Compares without regard to case, and only bare words can match, so a bracketed name is never
// mistaken for a keyword.
bool IsWord(const Token& t, const char* w) {
    return t.kind == Tok::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}

class Translator {
public:
    // The statement is read only through src_ and toks_, which count what is read.
    Translator(const QString& statement, const Resolver& resolver) : src_(statement), toks_(src_), resolver_(resolver) {}
    // The work done so far: characters read and tokens visited.
    qint64 Work() const { return src_.work(); }

    // The first word chooses the kind of statement. A SELECT returns its parts along with its
    // text, while the other kinds fill in only the kind and the text here.
    Translation run() {
        Translation t;
        const Token& first = peek();
        if (IsWord(first, "SELECT")) {
            t = select(true);
        } else if (IsWord(first, "UPDATE")) {
            t.kind = Translation::Update;
            t.sql = update();
        } else if (IsWord(first, "DELETE")) {
            t.kind = Translation::Delete;
            t.sql = deleteStmt();
        } else if (IsWord(first, "INSERT")) {
            t.kind = Translation::Insert;
            t.sql = insert();
        } else if (IsWord(first, "CREATE") || IsWord(first, "DROP") || IsWord(first, "ALTER")) {
            t.kind = Translation::Ddl;
            t.sql = ddl();
        } else {
            src_.fail(errSyntaxInStatement);
        }
        // One closing semicolon is allowed, and after it nothing may follow, so a second statement
        // in the same text is refused and not dropped silently.
        if (isOp(";")) ++i_;
        if (peek().kind != Tok::End) src_.fail(errSyntaxInStatement);
        // Counts the ? marks of this statement's whole text, those in its subqueries included,
        // since one translator reads them all.
        t.paramCount = params_;
        return t;
    }

private:
    const Token& peek(int ahead = 0) const { return toks_.at(i_ + ahead); }
    const Token& next() {
        const Token& t = peek();
        // The position stays on the End token, so reading on after the end returns End again and
        // again.
        if (t.kind != Tok::End) ++i_;
        return t;
    }
    bool isOp(const char* op, int ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind == Tok::Op && t.text == QLatin1String(op);
    }
    bool isWord(const char* w, int ahead = 0) const { return IsWord(peek(ahead), w); }
    // Moves on only when the word matches, so it serves both for optional words and as the test of
    // a branch: on false nothing has been taken.
    bool acceptWord(const char* w) {
        if (!isWord(w)) return false;
        ++i_;
        return true;
    }
    void expectWord(const char* w) {
        if (!acceptWord(w)) src_.fail(errSyntaxInStatement);
    }
    void expectOp(const char* op) {
        if (!isOp(op)) src_.fail(errSyntax);
        ++i_;
    }
    // Tells whether a name may stand here without AS before it. In "Zones LEFT JOIN" the word LEFT
    // is reserved, so it begins the join and is not taken as an alias of Zones.
    bool isNameToken(int ahead = 0) const {
        const Token& t = peek(ahead);
        if (t.kind == Tok::Name) return true;
        return t.kind == Tok::Word && !ReservedWords().contains(t.text.toUpper());
    }
    // Takes a reserved word as well. It is called where the grammar leaves room only for a name,
    // such as after AS or a dot, and the name goes out quoted, so SQLite does not read it as a
    // keyword.
    QString takeName() {
        const Token& t = peek();
        if (t.kind == Tok::Name || t.kind == Tok::Word) {
            ++i_;
            return t.text;
        }
        src_.fail(errSyntaxInStatement);
    }

    // ---- expressions -------------------------------------------------------------------------

    Expr expr() {
        // Each level of operators has its method, which calls the next tighter one for its
        // operands: OR and XOR, AND, NOT, comparisons, &, + and -, MOD, \\, * and /, signs, ^. The
        // level counted here covers the expressions nested in parentheses, arguments and lists.
        const Nesting level(src_);
        return orExpr();
    }

    // Two plain values are joined bit by bit: 1 OR 2 becomes (1 | 2), which is 3. As soon as one
    // side is a truth value the OR is logical, and so is the result that the next step of the
    // chain sees.
    Expr orExpr() {
        LeftChain l(andExpr());
        while (isWord("OR") || isWord("XOR")) {
            // Read before the position moves on, as the test looks at the current token.
            const bool x = isWord("XOR");
            ++i_;
            const Expr r = andExpr();
            if (x) {
                // Bit by bit whatever the operands, truth values as -1 and 0 (True XOR -1 is 0).
                // jet_xor names each operand once: written out with | & ~, each would stand twice,
                // and a chain would double at every step.
                l.asValue();
                l.wrap("jet_xor(", ", " + valueOf(r) + ")", false);
            } else if (!l.boolean() && !r.boolean) {
                l.wrap("(", " | " + r.sql + ")", false);
            } else {
                l.wrap("(", " OR " + r.sql + ")", true);
            }
        }
        return l.done();
    }

    // Follows the rule of orExpr(): 6 AND 3 becomes (6 & 3), which is 2, while a comparison on
    // either side makes it a logical AND.
    Expr andExpr() {
        LeftChain l(notExpr());
        while (isWord("AND")) {
            ++i_;
            const Expr r = notExpr();
            if (!l.boolean() && !r.boolean) l.wrap("(", " & " + r.sql + ")", false);
            else l.wrap("(", " AND " + r.sql + ")", true);
        }
        return l.done();
    }

    // Looser than the comparisons, so NOT a = b negates the whole comparison. On a value it flips
    // bits, which suits Jet's truth values: ~0 is -1 and ~-1 is 0. Each NOT of a run recurses, and
    // so takes a nesting level.
    Expr notExpr() {
        if (acceptWord("NOT")) {
            const Nesting level(src_);
            Expr e = notExpr();
            if (e.boolean) return {"(NOT " + e.sql + ")", true};
            return {"(~" + e.sql + ")", false};
        }
        return cmpExpr();
    }

    // Loops so that tests can follow one another, each taking everything before it as its left
    // side. Every pass that applies an operator leaves a truth value; a token that is none of
    // these operators ends the loop and is left to the caller.
    Expr cmpExpr() {
        LeftChain l(concatExpr());
        for (;;) {
            const Token& t = peek();
            if (t.kind == Tok::Op &&
                (t.text == "=" || t.text == "<>" || t.text == "<" || t.text == ">" || t.text == "<=" ||
                 t.text == ">=" || t.text == "!=")) {
                const QString op = t.text == "!=" ? QString("<>") : t.text;
                ++i_;
                const Expr r = concatExpr();
                // Both sides are brought to Jet's numbers before comparing. In (a = b) = True the
                // left side is negated to -1 or 0 and so can equal the -1 written for True;
                // SQLite's own 1 never would.
                l.asValue();
                l.wrap("(", " " + op + " " + valueOf(r) + ")", true);
                continue;
            }
            if (isWord("IS")) {
                ++i_;
                const bool neg = acceptWord("NOT");
                expectWord("NULL");
                // The left side needs no asValue() here: a minus changes the number but not
                // whether it is Null.
                l.wrap("(", neg ? " IS NOT NULL)" : " IS NULL)", true);
                continue;
            }
            bool neg = false;
            // A NOT after an operand is taken only when the word behind it is one of these three;
            // otherwise it stays unread for the caller.
            if (isWord("NOT") && (isWord("BETWEEN", 1) || isWord("LIKE", 1) || isWord("IN", 1))) {
                neg = true;
                ++i_;
            }
            if (acceptWord("BETWEEN")) {
                const Expr lo = concatExpr();
                // This AND belongs to BETWEEN. The bounds are read by concatExpr(), which stops at
                // AND, so in "x BETWEEN 1 AND 5 AND y" the first AND joins the bounds and the
                // second is left for andExpr().
                expectWord("AND");
                const Expr hi = concatExpr();
                l.wrap("(", QString(neg ? " NOT" : "") + " BETWEEN " + lo.sql + " AND " + hi.sql + ")", true);
                continue;
            }
            if (acceptWord("LIKE")) {
                // A literal pattern is rewritten once, here. A pattern that is computed has its
                // value only when the statement runs, so the rewriting is left to jet_like_pattern
                // inside the SQL. Both name the backslash as the escape character, which is the
                // one LikePattern() writes.
                if (peek().kind == Tok::String) {
                    const QString pattern = next().text;
                    l.wrap("(", QString(neg ? " NOT" : "") + " LIKE " + QuoteText(LikePattern(pattern)) + " ESCAPE '\\')", true);
                } else {
                    const Expr r = concatExpr();
                    l.wrap("(", QString(neg ? " NOT" : "") + " LIKE jet_like_pattern(" + r.sql + ") ESCAPE '\\')", true);
                }
                continue;
            }
            if (acceptWord("IN")) {
                expectOp("(");
                QString inner;
                if (isWord("SELECT")) {
                    inner = select(false).sql;
                } else {
                    QStringList items;
                    // The loop's test steps over a comma and goes round again, or ends on the
                    // first token that is not one, leaving it unread. The other comma lists of the
                    // translator use the same form.
                    do { items << expr().sql; } while (isOp(",") && (++i_, true));
                    inner = items.join(", ");
                }
                expectOp(")");
                l.wrap("(", (neg ? " NOT IN (" : " IN (") + inner + "))", true);
                continue;
            }
            if (neg) src_.fail(errSyntax);
            return l.done();
        }
    }

    // A comparison used as a value gives Jet's -1 for True.
    static QString valueOf(const Expr& e) { return e.boolean ? "(-" + e.sql + ")" : e.sql; }

    // Turns Jet's wildcards into those of SQLite and escapes what is plain text in Jet but special
    // in SQLite. For example 50%* becomes 50\\%%: an escaped percent sign, then the wildcard.
    static QString LikePattern(const QString& jet) {
        QString out;
        // A single character in brackets stands for itself, so [*] gives a plain star. The step of
        // 2 together with the loop's own passes all three characters, and the length test keeps
        // the look ahead inside the pattern.
        for (int k = 0; k < jet.size(); ++k) {
            const QChar c = jet[k];
            if (c == '*') out += '%';
            else if (c == '?') out += '_';
            else if (c == '%' || c == '_' || c == '\\') { out += '\\'; out += c; }
            else if (c == '[' && k + 2 < jet.size() && jet[k + 2] == ']') { out += jet[k + 1]; k += 2; }
            else out += c;
        }
        return out;
    }

    Expr concatExpr() {
        LeftChain l(addExpr());
        while (isOp("&")) {
            ++i_;
            const Expr r = addExpr();
            // In SQLite || gives Null when either side is Null, whereas Jet's & reads a Null as no
            // text. Each operand therefore goes through ifnull, and one missing value does not
            // wipe out the whole result.
            l.wrap("(ifnull(", ", '') || ifnull(" + r.sql + ", ''))", false);
        }
        return l.done();
    }

    // Groups from the left, so 5 - 3 - 1 becomes ((5 - 3) - 1). A truth value on either side
    // counts as -1 or 0.
    Expr addExpr() {
        LeftChain l(modExpr());
        while (isOp("+") || isOp("-")) {
            const QString op = next().text;
            const Expr r = modExpr();
            l.asValue();
            l.wrap("(", " " + op + " " + valueOf(r) + ")", false);
        }
        return l.done();
    }

    // MOD binds tighter than + and looser than the multiplications: 10 MOD 3 * 2 becomes (10 % (3
    // * 2)), which is 4.
    Expr modExpr() {
        LeftChain l(intDivExpr());
        while (isWord("MOD")) {
            ++i_;
            const Expr r = intDivExpr();
            l.asValue();
            l.wrap("(", " % " + valueOf(r) + ")", false);
        }
        return l.done();
    }

    Expr intDivExpr() {
        LeftChain l(mulExpr());
        while (isOp("\\")) {
            ++i_;
            const Expr r = mulExpr();
            l.asValue();
            l.wrap("(CAST(round(", ") AS INTEGER) / CAST(round(" + valueOf(r) + ") AS INTEGER))", false);
        }
        return l.done();
    }

    Expr mulExpr() {
        LeftChain l(unaryExpr());
        while (isOp("*") || isOp("/")) {
            const QString op = next().text;
            const Expr r = unaryExpr();
            l.asValue();
            // SQLite drops the fraction when it divides two integers, so the left side is made
            // REAL first: 7 / 2 becomes (CAST(7 AS REAL) / 2), which is 3.5.
            if (op == "/") l.wrap("(CAST(", " AS REAL) / " + valueOf(r) + ")", false);
            else l.wrap("(", " * " + valueOf(r) + ")", false);
        }
        return l.done();
    }

    // A sign before an operand. The minus stands apart from what it negates: True is written -1, and
    // "-" straight before "-" would start a comment that swallows the rest of the statement.
    Expr withSign(const std::function<Expr()>& operand) {
        // Each sign recurses, so a long run of them reaches the nesting limit before it can use up
        // the stack.
        const Nesting level(src_);
        if (isOp("-")) {
            ++i_;
            return {"(- " + valueOf(withSign(operand)) + ")", false};
        }
        if (isOp("+")) {
            ++i_;
            // A plus changes nothing and leaves no trace in the SQL; the signs after it are still
            // read.
            return withSign(operand);
        }
        return operand();
    }

    // The sign is read outside the power, so -2 ^ 2 becomes (- jet_pow(2, 2)), which is -4. Powers
    // group from the left: 2 ^ 3 ^ 2 is jet_pow(jet_pow(2, 3), 2), which is 64.
    Expr unaryExpr() {
        return withSign([this] {
            LeftChain l(primary());
            while (isOp("^")) {
                ++i_;
                // The exponent may carry its own sign (2 ^ -1), and binds tighter than it.
                const Expr r = withSign([this] { return primary(); });
                l.asValue();
                l.wrap("jet_pow(", ", " + valueOf(r) + ")", false);
            }
            return l.done();
        });
    }

    // Reads one operand, the tightest level. Parentheses, subqueries and function arguments lead
    // back from here to the loosest level or to select(), and that is where the recursion closes.
    Expr primary() {
        const Token& t = peek();
        switch (t.kind) {
        case Tok::Number:
            ++i_;
            return {t.text, false};
        case Tok::String:
            ++i_;
            return {QuoteText(t.text), false};
        case Tok::Date: {
            ++i_;
            return {QuoteText(DateLiteral(t.text)), false};
        }
        case Tok::Param:
            ++i_;
            // Parameters are numbered in the order they are read and written as ?1, ?2 and so on.
            // An UPDATE through a join writes its FROM text after the new values, though it was
            // read before them, and may repeat it; the explicit number keeps each mark tied to its
            // own value.
            return {"?" + QString::number(++params_), false};
        case Tok::Name:
            return {nameChain(), false};
        case Tok::Op:
            if (t.text == "(") {
                ++i_;
                if (isWord("SELECT")) {
                    const QString sub = select(false).sql;
                    expectOp(")");
                    return {"(" + sub + ")", false};
                }
                Expr e = expr();
                expectOp(")");
                // The mark goes through the parentheses, so (a = b) OR c is still treated as
                // logical.
                return {"(" + e.sql + ")", e.boolean};
            }
            if (t.text == "*") {  // Count(*)
                ++i_;
                return {"*", false};
            }
            src_.fail(errSyntax);
        case Tok::Word: {
            const QString up = t.text.toUpper();
            // True and False become plain numbers and are not marked as truth values. Bitwise AND
            // and OR still come out right with them, as -1 has every bit set: -1 & n is n.
            if (up == "TRUE") { ++i_; return {"-1", false}; }
            if (up == "FALSE") { ++i_; return {"0", false}; }
            if (up == "NULL") { ++i_; return {"NULL", false}; }
            if (up == "EXISTS") {
                ++i_;
                expectOp("(");
                const QString sub = select(false).sql;
                expectOp(")");
                return {"EXISTS (" + sub + ")", true};
            }
            // Tested before the reserved words, or Left(x, 2) would be refused for the join word
            // LEFT.
            if (isOp("(", 1)) return function();
            if (ReservedWords().contains(up)) src_.fail(errSyntax);
            return {nameChain(), false};
        }
        case Tok::End:
            break;
        }
        src_.fail(errSyntax);
    }

    // Rewrites a date as year, month, day with leading zeros, so that comparing the stored texts
    // puts them in order of time. The month comes first in the slashed forms: #3/4/2024# becomes
    // 2024-03-04.
    static QString DateLiteral(const QString& text) {
        const QString s = text.trimmed();
        for (const char* f : {"M/d/yyyy", "yyyy-MM-dd", "M/d/yy"}) {
            const QDate d = QDate::fromString(s, QLatin1String(f));
            if (d.isValid()) return d.toString("yyyy-MM-dd");
        }
        // Tried only after the plain dates have failed. A time is accepted only behind a slashed
        // date with a four-digit year, and with its seconds given.
        const QDateTime dt = QDateTime::fromString(s, "M/d/yyyy h:mm:ss");
        if (dt.isValid()) return dt.toString("yyyy-MM-dd HH:mm:ss");
        // Being static, this has no source at hand, so the failure carries the date's text and not
        // the whole statement.
        Fail(errSyntax, text);
    }

    // name, name.name, name.*, [name].[name]
    QString nameChain() {
        // Each part is quoted by itself and ! is written as a dot, so [Zones]![Name] becomes
        // "Zones"."Name". A star can only be the last part and stays unquoted, or SQLite would
        // look for a column of that name.
        QStringList parts;
        parts << QuoteName(takeName());
        while (isOp(".") || isOp("!")) {
            ++i_;
            if (isOp("*")) {
                ++i_;
                parts << "*";
                break;
            }
            parts << QuoteName(takeName());
        }
        return parts.join('.');
    }

    // All arguments are translated before the name is looked at, and each branch then checks their
    // number and writes the SQLite form. Most results are marked as values, even for a test such
    // as IsNull, which yields -1 or 0 itself.
    Expr function() {
        const QString name = next().text;
        const QString up = name.toUpper();
        expectOp("(");
        std::vector<Expr> args;
        bool distinct = false;
        if (!isOp(")")) {
            if (acceptWord("DISTINCT")) distinct = true;
            do { args.push_back(expr()); } while (isOp(",") && (++i_, true));
        }
        expectOp(")");
        // Gives an argument as a Jet value, or NULL when there are fewer arguments, so reading one
        // that is absent does no harm to memory; need() is what refuses a wrong number of them.
        auto arg = [&](size_t k) { return k < args.size() ? valueOf(args[k]) : QString("NULL"); };
        auto need = [&](size_t lo, size_t hi) {
            if (args.size() < lo || args.size() > hi) src_.fail(errSyntax);
        };
        QStringList all;
        for (const Expr& e : args) all << valueOf(e);
        if (up == "ISNULL") {
            need(1, 1);
            return {"(CASE WHEN " + arg(0) + " IS NULL THEN -1 ELSE 0 END)", false};
        }
        if (up == "MAX" || up == "MIN" || up == "SUM" || up == "AVG" || up == "COUNT") {
            // Tells the select() now reading its columns that the query aggregates, even when the
            // call stands deep inside an expression.
            aggregate_ = true;
            return {up.toLower() + "(" + (distinct ? "DISTINCT " : "") + all.join(", ") + ")", false};
        }
        if (up == "FIRST" || up == "LAST") {
            need(1, 1);
            aggregate_ = true;
            return {(up == "FIRST" ? "min(" : "max(") + arg(0) + ")", false};
        }
        if (up == "INSTR") {
            need(2, 3);
            return {"jet_instr(" + all.join(", ") + ")", false};
        }
        if (up == "IIF") {
            need(3, 3);
            // The condition is used as it stands, since CASE asks only whether it is true, while
            // the two results are made Jet values. IIf(a > 1, 2, 3) becomes (CASE WHEN ("a" > 1)
            // THEN 2 ELSE 3 END).
            return {"(CASE WHEN " + args[0].sql + " THEN " + arg(1) + " ELSE " + arg(2) + " END)", false};
        }
        if (up == "NZ") {
            need(1, 2);
            // With one argument a Null becomes 0; a second argument, when given, replaces that 0.
            return {"ifnull(" + arg(0) + ", " + (args.size() > 1 ? arg(1) : QString("0")) + ")", false};
        }
        if (up == "LEN") { need(1, 1); return {"length(" + arg(0) + ")", false}; }
        if (up == "UCASE") { need(1, 1); return {"upper(" + arg(0) + ")", false}; }
        if (up == "LCASE") { need(1, 1); return {"lower(" + arg(0) + ")", false}; }
        if (up == "TRIM" || up == "LTRIM" || up == "RTRIM") {
            need(1, 1);
            return {up.toLower() + "(" + arg(0) + ", ' ')", false};
        }
        if (up == "MID") { need(2, 3); return {"substr(" + all.join(", ") + ")", false}; }
        if (up == "LEFT") { need(2, 2); return {"substr(" + arg(0) + ", 1, " + arg(1) + ")", false}; }
        if (up == "RIGHT") { need(2, 2); return {"jet_right(" + arg(0) + ", " + arg(1) + ")", false}; }
        if (up == "ABS") { need(1, 1); return {"abs(" + arg(0) + ")", false}; }
        if (up == "INT") { need(1, 1); return {"jet_int(" + arg(0) + ")", false}; }
        // The cast cuts towards zero, so Fix(-2.7) is -2.
        if (up == "FIX") { need(1, 1); return {"CAST(" + arg(0) + " AS INTEGER)", false}; }
        if (up == "CINT" || up == "CLNG") { need(1, 1); return {"jet_cint(" + arg(0) + ")", false}; }
        if (up == "CSTR" || up == "STR") { need(1, 1); return {"CAST(" + arg(0) + " AS TEXT)", false}; }
        if (up == "VAL" || up == "CDBL" || up == "CSNG") { need(1, 1); return {"jet_val(" + arg(0) + ")", false}; }
        if (up == "SGN") { need(1, 1); return {"sign(" + arg(0) + ")", false}; }
        if (up == "NOW") { need(0, 0); return {"datetime('now', 'localtime')", false}; }
        if (up == "DATE") { need(0, 0); return {"date('now', 'localtime')", false}; }
        // Reached for a function that none of the tests above knows. The failure carries the
        // function's name and not the statement.
        Fail(3085, name);
    }

    // ---- SELECT ------------------------------------------------------------------------------

    Translation select(bool top) {
        // Reads one SELECT and returns it both as a whole and in parts. `top` says whether UNION
        // may be read here: the members of a union are read with false, so they leave the next
        // UNION to the loop of the first SELECT and the nesting does not grow with their number.
        const Nesting level(src_);
        Translation t;
        t.kind = Translation::Select;
        expectWord("SELECT");
        QString head = "SELECT ";
        if (acceptWord("DISTINCTROW")) {
            // Rows of the underlying tables are distinct already: nothing to add.
        } else if (acceptWord("DISTINCT")) {
            head += "DISTINCT ";
            t.distinct = true;
        } else {
            acceptWord("ALL");
        }
        QString limit;
        if (acceptWord("TOP")) {
            if (peek().kind != Tok::Number) src_.fail(errSyntaxInStatement);
            // Jet writes the row count before the columns and SQLite wants it at the very end, so
            // it is held back until the text is put together.
            limit = " LIMIT " + next().text;
            acceptWord("PERCENT");
        }
        // The flag is shared by the whole translator, so it is set aside while this column list is
        // read. In SELECT a, (SELECT Max(b) FROM t) FROM u the inner query is grouped and then
        // restores false, and the outer one is not marked.
        const bool savedAggregate = aggregate_;
        aggregate_ = false;
        QStringList items;
        do {
            if (isOp("*")) {
                ++i_;
                items << "*";
                // In a do loop, continue goes to the test at the bottom, so a comma after the star
                // is still read and further columns may follow.
                continue;
            }
            Expr e = expr();
            // A comparison shown as a column must give Jet's -1 and not SQLite's 1.
            QString item = valueOf(e);
            if (acceptWord("AS")) item += " AS " + QuoteName(takeName());
            items << item;
        } while (isOp(",") && (++i_, true));
        head += items.join(", ");
        t.grouped = aggregate_;
        aggregate_ = savedAggregate;

        QString rest;
        if (acceptWord("FROM")) rest += " FROM " + fromClause(t.tables);
        // Used without valueOf(): a condition only has to be nonzero, so the sign does not matter.
        // HAVING and ON follow the same rule.
        if (acceptWord("WHERE")) rest += " WHERE " + expr().sql;
        if (isWord("GROUP")) {
            ++i_;
            expectWord("BY");
            QStringList g;
            do { g << valueOf(expr()); } while (isOp(",") && (++i_, true));
            rest += " GROUP BY " + g.join(", ");
            // Set as well when no aggregate function appears among the columns.
            t.grouped = true;
        }
        if (acceptWord("HAVING")) rest += " HAVING " + expr().sql;
        QString order;
        if (isWord("ORDER")) {
            ++i_;
            expectWord("BY");
            QStringList o;
            do {
                QString item = valueOf(expr());
                if (acceptWord("DESC")) item += " DESC";
                else if (acceptWord("ASC")) item += " ASC";
                o << item;
            } while (isOp(",") && (++i_, true));
            order = " ORDER BY " + o.join(", ");
        }
        if (top && isWord("UNION")) {
            QString unions;
            while (acceptWord("UNION")) {
                unions += acceptWord("ALL") ? " UNION ALL " : " UNION ";
                // An ORDER BY written after the last member is read by that member's own select(),
                // so it comes in as part of this text, at its end, and orderBy stays empty.
                unions += select(false).sql;
            }
            rest += unions;
            t.compound = true;
        }
        t.selectHead = head;
        t.fromAndRest = rest;
        t.orderBy = order;
        t.limit = limit;
        t.sql = head + rest + order + limit;
        return t;
    }

    // FROM items separated by commas. A plain table listed beside a join that names it again
    // ("FROM Presets, Zones, Presets INNER JOIN Zones ON ...") is the join's own table: Jet answers
    // one row per joined row, so the repeated plain items are dropped.
    QString fromClause(std::vector<SourceTable>& tables) {
        // One entry between commas. Its tables are kept apart from the result until it is known
        // whether the entry stays.
        struct Item {
            QString sql;
            std::vector<SourceTable> tables;
            // True while the item is a single table with nothing around it; a join, parentheses or
            // a subquery clears it.
            bool plain = true;
        };
        std::vector<Item> items;
        do {
            Item it;
            it.sql = joinExpr(it.tables, it.plain);
            items.push_back(std::move(it));
        } while (isOp(",") && (++i_, true));
        QSet<QString> joined;
        // First the aliases of all joined items are gathered, since the join may stand after the
        // plain items that repeat it. In the example above the set holds presets and zones, so the
        // first two items are dropped and the join alone remains.
        for (const Item& it : items)
            if (!it.plain)
                for (const SourceTable& s : it.tables) joined.insert(s.alias.toLower());
        QStringList parts;
        for (const Item& it : items) {
            if (it.plain && it.tables.size() == 1 && joined.contains(it.tables[0].alias.toLower())) continue;
            parts << it.sql;
            // Only the items that stay add their tables, so the list agrees with the FROM text
            // that is returned.
            for (const SourceTable& s : it.tables) tables.push_back(s);
        }
        return parts.join(", ");
    }

    // Reads one table and then as many joins as follow, each with its ON. Tables are added in the
    // order they are read, so the leftmost comes first, which UPDATE and DELETE rely on to find
    // their target.
    QString joinExpr(std::vector<SourceTable>& tables, bool& plain) {
        QString left = tableRef(tables, plain);
        for (;;) {
            QString kind;
            if (isWord("INNER") && isWord("JOIN", 1)) { i_ += 2; kind = " INNER JOIN "; }
            else if ((isWord("LEFT") || isWord("RIGHT")) && (isWord("JOIN", 1) || (isWord("OUTER", 1) && isWord("JOIN", 2)))) {
                kind = isWord("LEFT") ? " LEFT JOIN " : " RIGHT JOIN ";
                // LEFT OUTER JOIN is three words and LEFT JOIN two. The kind was taken on the line
                // before, while the position still stood on the first of them.
                i_ += isWord("OUTER", 1) ? 3 : 2;
            } else if (isWord("JOIN")) { ++i_; kind = " INNER JOIN "; }
            else break;
            // Receives what tableRef() reports of the right-hand side. It is not needed, as the
            // join itself makes the item no longer plain.
            bool dummy = true;
            const QString right = tableRef(tables, dummy);
            expectWord("ON");
            const Expr on = expr();
            left += kind + right + " ON " + on.sql;
            plain = false;
        }
        return left;
    }

    // Reads a subquery, a parenthesised join or a table name. A subquery adds nothing to `tables`,
    // so an action query over nothing but a subquery finds the list empty and is refused.
    QString tableRef(std::vector<SourceTable>& tables, bool& plain) {
        const Nesting level(src_);
        if (isOp("(")) {
            ++i_;
            if (isWord("SELECT")) {
                const QString sub = select(false).sql;
                expectOp(")");
                QString alias;
                if (acceptWord("AS") || isNameToken()) alias = takeName();
                plain = false;
                return "(" + sub + ")" + (alias.isEmpty() ? QString() : " AS " + QuoteName(alias));
            }
            const size_t before = tables.size();
            const QString inner = joinExpr(tables, plain);
            // Marks only the tables added inside this pair of parentheses, from the size noted
            // before; those read earlier keep their state.
            for (size_t k = before; k < tables.size(); ++k) tables[k].nested = true;
            expectOp(")");
            plain = false;
            return "(" + inner + ")";
        }
        const QString name = takeName();
        QString alias;
        if (acceptWord("AS")) alias = takeName();
        else if (isNameToken()) alias = takeName();
        SourceTable st;
        st.name = name;
        // Without an alias the table's own name takes its place, so later searches need to look
        // only at the alias.
        st.alias = alias.isEmpty() ? name : alias;
        const Resolved r = resolve(name);
        st.kind = r.kind;
        QString sql;
        switch (r.kind) {
        case Resolved::Link:
            // The resolver's text is put in unquoted, as it is SQL already. The alias gives it the
            // name that the statement's other clauses use for it; a stored query gets the same, in
            // parentheses.
            sql = r.sql + " AS " + QuoteName(st.alias);
            break;
        case Resolved::Query:
            sql = "(" + r.sql + ") AS " + QuoteName(st.alias);
            break;
        case Resolved::Local:
        case Resolved::Unknown:
            sql = QuoteName(name) + (alias.isEmpty() ? QString() : " AS " + QuoteName(alias));
            break;
        }
        tables.push_back(st);
        return sql;
    }

    Resolved resolve(const QString& name) {
        // With no resolver, every name counts as a local table.
        if (resolver_) return resolver_(name);
        Resolved r;
        r.kind = Resolved::Local;
        return r;
    }

    // A statement's target table (UPDATE, DELETE, INSERT): a link or a query cannot be written.
    QString targetTable(const QString& name) {
        // The name is resolved again here, apart from its use in the FROM text. This check comes
        // before the action's SQL is returned.
        const Resolved r = resolve(name);
        if (r.kind == Resolved::Link || r.kind == Resolved::Query) Fail(errReadOnly, name);
        return QuoteName(name);
    }

    // ---- action queries ----------------------------------------------------------------------

    QString update() {
        expectWord("UPDATE");
        acceptWord("DISTINCTROW");
        std::vector<SourceTable> tables;
        bool plain = true;
        // The target, with its joins if any, reads like a FROM clause.
        const QString from = joinExpr(tables, plain);
        if (tables.empty()) src_.fail(errSyntaxInStatement);
        // The leftmost table is the one updated, whatever qualifier the SET columns carry.
        const SourceTable target = tables.front();
        expectWord("SET");
        // Kept side by side with `values`: entry k of one belongs to entry k of the other, and
        // both forms of the statement below are built from the pairs.
        QStringList sets;
        QStringList values;
        do {
            QStringList parts;
            parts << takeName();
            while (isOp(".")) { ++i_; parts << takeName(); }
            // A qualified target names the updated table; SQLite wants the bare column.
            expectOp("=");
            const Expr v = expr();
            sets << QuoteName(parts.last());
            values << valueOf(v);
        } while (isOp(",") && (++i_, true));
        QString where;
        if (acceptWord("WHERE")) where = expr().sql;
        const QString tableSql = targetTable(target.name);
        // The short form serves a lone table under its own name. With a join or a different alias,
        // the conditions may use names that exist only in the FROM text, so the longer form is
        // needed.
        if (plain && target.alias.compare(target.name, Qt::CaseInsensitive) == 0) {
            QStringList items;
            for (int k = 0; k < sets.size(); ++k) items << sets[k] + " = " + values[k];
            return "UPDATE " + tableSql + " SET " + items.join(", ") + (where.isEmpty() ? QString() : " WHERE " + where);
        }
        // Through a join: the rows are the target's rowids the join finds; a value that reads the
        // joined tables is taken from the join row of the same target row.
        const QString self = QuoteName(target.alias) + ".rowid";
        QStringList items;
        bool correlated = false;
        for (int k = 0; k < sets.size(); ++k) {
            // Names go out in double quotes, so a value without one reads no column and can be
            // assigned directly. A text literal that holds a double quote also takes the longer
            // way, and its value is the same.
            if (values[k].contains('"')) {
                correlated = true;
                // The subquery names the target table again, which would hide the outer row, so
                // the outer table gets an alias of its own. For A joined to B with A.x = B.y, "x"
                // is set to "B"."y" from the join row whose "A".rowid equals "__jet_target".rowid.
                // LIMIT 1 takes a single row when several match.
                items << sets[k] + " = (SELECT " + values[k] + " FROM " + from + " WHERE " + self +
                             " = \"__jet_target\".rowid LIMIT 1)";
            } else {
                items << sets[k] + " = " + values[k];
            }
        }
        return "UPDATE " + tableSql + (correlated ? " AS \"__jet_target\"" : QString()) + " SET " + items.join(", ") +
               " WHERE rowid IN (SELECT " + self + " FROM " + from + (where.isEmpty() ? QString() : " WHERE " + where) + ")";
    }

    QString deleteStmt() {
        expectWord("DELETE");
        acceptWord("DISTINCTROW");
        // Stays empty for DELETE FROM and DELETE * FROM, which mean the leftmost table; DELETE t.*
        // FROM names another table of the join.
        QString targetAlias;
        if (isOp("*")) {
            ++i_;
        } else if (!isWord("FROM")) {
            targetAlias = takeName();
            expectOp(".");
            expectOp("*");
            while (isOp(",")) { ++i_; takeName(); expectOp("."); expectOp("*"); }
        }
        expectWord("FROM");
        std::vector<SourceTable> tables;
        bool plain = true;
        const QString from = joinExpr(tables, plain);
        QString where;
        if (acceptWord("WHERE")) where = expr().sql;
        if (tables.empty()) src_.fail(errSyntaxInStatement);
        SourceTable target = tables.front();
        if (!targetAlias.isEmpty()) {
            bool found = false;
            // The name before the .* is looked up among the aliases, without regard to case. A
            // name that the FROM clause does not hold is an error, not a reason to fall back on
            // the first table.
            for (const SourceTable& s : tables)
                if (s.alias.compare(targetAlias, Qt::CaseInsensitive) == 0) { target = s; found = true; }
            if (!found) Fail(errCannotFindTable, targetAlias);
        }
        const QString tableSql = targetTable(target.name);
        // The same split as in update(): a lone table under its own name is deleted from directly,
        // and otherwise the rows to go are found by rowid through the FROM text.
        if (plain && target.alias.compare(target.name, Qt::CaseInsensitive) == 0)
            return "DELETE FROM " + tableSql + (where.isEmpty() ? QString() : " WHERE " + where);
        return "DELETE FROM " + tableSql + " WHERE rowid IN (SELECT " + QuoteName(target.alias) + ".rowid FROM " +
               from + (where.isEmpty() ? QString() : " WHERE " + where) + ")";
    }

    QString insert() {
        expectWord("INSERT");
        expectWord("INTO");
        // The target is checked as soon as its name is read, so a link or a query is refused
        // before the columns and values are translated.
        const QString table = targetTable(takeName());
        QString sql = "INSERT INTO " + table;
        if (isOp("(")) {
            ++i_;
            QStringList cols;
            do { cols << QuoteName(takeName()); } while (isOp(",") && (++i_, true));
            expectOp(")");
            sql += " (" + cols.join(", ") + ")";
        }
        if (acceptWord("VALUES")) {
            expectOp("(");
            QStringList vals;
            do { vals << valueOf(expr()); } while (isOp(",") && (++i_, true));
            expectOp(")");
            sql += " VALUES (" + vals.join(", ") + ")";
        } else if (isWord("SELECT")) {
            // A full query may supply the rows, unions included, and its FROM may read links and
            // stored queries, as only the target has to be a local table.
            sql += " " + select(true).sql;
        } else {
            src_.fail(errSyntaxInStatement);
        }
        return sql;
    }

    // ---- DDL ---------------------------------------------------------------------------------

    QString literalForDefault(int type) {
        // DEFAULT takes a literal: a number, a text, True/False, Null, or a signed number.
        QString sign;
        // A minus is kept as text and put before the number's digits; a plus is dropped, as it
        // changes nothing.
        if (isOp("-") || isOp("+")) sign = next().text == "-" ? "-" : "";
        const Token& t = next();
        QVariant v;
        if (t.kind == Tok::Number) v = sign + t.text;
        else if (t.kind == Tok::String) v = t.text;
        else if (IsWord(t, "TRUE")) v = -1;
        else if (IsWord(t, "FALSE")) v = 0;
        else if (IsWord(t, "NULL")) return QString();
        else src_.fail(3292);
        return DefaultLiteral(type, v);
    }

    // Reads the name, the type, a size for text and then the column's clauses in whatever order
    // they come. CREATE TABLE and ALTER TABLE ADD share it, so both accept the same columns.
    FieldSpec fieldDefinition() {
        FieldSpec f;
        f.name = takeName();
        const QString type = takeName().toUpper();
        static const QHash<QString, int> types = {
            {"BIT", dbBoolean}, {"YESNO", dbBoolean}, {"LOGICAL", dbBoolean}, {"LOGICAL1", dbBoolean},
            {"BOOLEAN", dbBoolean}, {"BYTE", dbByte}, {"TINYINT", dbByte}, {"INTEGER1", dbByte},
            {"SHORT", dbInteger}, {"SMALLINT", dbInteger}, {"INTEGER2", dbInteger},
            {"LONG", dbLong}, {"INT", dbLong}, {"INTEGER", dbLong}, {"INTEGER4", dbLong},
            {"SINGLE", dbSingle}, {"REAL", dbSingle}, {"FLOAT4", dbSingle}, {"IEEESINGLE", dbSingle},
            {"DOUBLE", dbDouble}, {"FLOAT", dbDouble}, {"FLOAT8", dbDouble}, {"NUMBER", dbDouble},
            {"IEEEDOUBLE", dbDouble}, {"CURRENCY", dbCurrency}, {"MONEY", dbCurrency},
            {"TEXT", dbText}, {"VARCHAR", dbText}, {"CHAR", dbText}, {"STRING", dbText},
            {"ALPHANUMERIC", dbText}, {"CHARACTER", dbText}, {"NVARCHAR", dbText}, {"NCHAR", dbText},
            {"MEMO", dbMemo}, {"LONGTEXT", dbMemo}, {"LONGCHAR", dbMemo}, {"NOTE", dbMemo},
            {"DATETIME", dbDate}, {"DATE", dbDate}, {"TIME", dbDate}, {"TIMESTAMP", dbDate},
            {"LONGBINARY", dbLongBinary}, {"BINARY", dbLongBinary}, {"IMAGE", dbLongBinary},
            {"OLEOBJECT", dbLongBinary}, {"GENERAL", dbLongBinary}};
        if (!types.contains(type)) src_.fail(3292);
        f.type = types.value(type);
        if (f.type == dbText && isOp("(")) {
            ++i_;
            if (peek().kind != Tok::Number) src_.fail(3292);
            // toInt() gives 0 for a number with a fraction or one too large for an int, and the
            // range test below refuses it along with a written 0.
            f.size = next().text.toInt();
            expectOp(")");
            if (f.size < 1 || f.size > 255) src_.fail(3292);
        }
        // The size is still 0 when none was written, and then the type's default is used.
        if (f.size == 0) f.size = DefaultSize(f.type);
        // Goes on until a token is no clause of a column, and leaves that one, normally the comma
        // or closing parenthesis, to the caller. A bare NULL is accepted and changes nothing.
        for (;;) {
            if (isWord("NOT") && isWord("NULL", 1)) { i_ += 2; f.required = true; }
            else if (acceptWord("NULL")) {}
            else if (acceptWord("DEFAULT")) f.defaultSql = literalForDefault(f.type);
            else if (acceptWord("ALLOWZEROLENGTH")) f.allowZeroLength = true;
            else if (isWord("PRIMARY") && isWord("KEY", 1)) { i_ += 2; f.primary = true; }
            else if (acceptWord("UNIQUE")) f.unique = true;
            else if (acceptWord("CONSTRAINT")) {
                // The constraint's name is read only to get past it; the column keeps the rule and
                // not the name.
                takeName();
                if (isWord("PRIMARY") && isWord("KEY", 1)) { i_ += 2; f.primary = true; }
                else if (acceptWord("UNIQUE")) f.unique = true;
                else src_.fail(3292);
            } else break;
        }
        return f;
    }

    QString nameList() {
        expectOp("(");
        QStringList cols;
        do {
            cols << QuoteName(takeName());
            // Ascending is the default order, so ASC is dropped and only DESC is written after the
            // column.
            if (!acceptWord("ASC") && acceptWord("DESC")) cols.last() += " DESC";
        } while (isOp(",") && (++i_, true));
        expectOp(")");
        return cols.join(", ");
    }

    QString ddl() {
        if (acceptWord("CREATE")) {
            if (acceptWord("TABLE")) {
                const QString table = takeName();
                expectOp("(");
                QStringList defs;
                // Constraints on the whole table are gathered apart, because SQLite wants them
                // after all the columns, while here they may stand between them.
                QStringList extra;
                do {
                    if (acceptWord("CONSTRAINT")) {
                        takeName();
                        if (isWord("PRIMARY") && isWord("KEY", 1)) { i_ += 2; extra << "PRIMARY KEY (" + nameList() + ")"; }
                        else if (acceptWord("UNIQUE")) extra << "UNIQUE (" + nameList() + ")";
                        else src_.fail(3292);
                        continue;
                    }
                    const FieldSpec f = fieldDefinition();
                    defs << ColumnSql(f);
                    if (f.type == dbBoolean) boolColumns_ << f.name;
                } while (isOp(",") && (++i_, true));
                expectOp(")");
                QString sql = "CREATE TABLE " + QuoteName(table) + " (" + (defs + extra).join(", ") + ")";
                // Each Boolean column brings its triggers, so the result can be several statements
                // separated by semicolons, with the table's creation first as the triggers need
                // it.
                for (const QString& c : boolColumns_) sql += ";\n" + BooleanTriggerSql(table, c).join(";\n");
                return sql;
            }
            const bool unique = acceptWord("UNIQUE");
            if (acceptWord("INDEX")) {
                const QString index = takeName();
                expectWord("ON");
                const QString table = takeName();
                const QString cols = nameList();
                if (acceptWord("WITH")) {  // WITH PRIMARY / DISALLOW NULL / IGNORE NULL
                    while (peek().kind == Tok::Word) ++i_;
                }
                // Index names in SQLite are shared by the whole database, so the table's name is
                // put in front: an index ById on Zones becomes "Zones:ById", and another table may
                // have its own ById.
                return QString("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + QuoteName(table + ":" + index) +
                       " ON " + QuoteName(table) + " (" + cols + ")";
            }
            src_.fail(errSyntaxInStatement);
        }
        if (acceptWord("DROP")) {
            if (acceptWord("TABLE")) return "DROP TABLE " + QuoteName(takeName());
            if (acceptWord("INDEX")) {
                const QString index = takeName();
                expectWord("ON");
                const QString table = takeName();
                // Must build the name exactly as CREATE INDEX does above, or the index will not be
                // found.
                return "DROP INDEX " + QuoteName(table + ":" + index);
            }
            src_.fail(errSyntaxInStatement);
        }
        expectWord("ALTER");
        expectWord("TABLE");
        const QString table = takeName();
        if (acceptWord("ADD")) {
            acceptWord("COLUMN");
            const FieldSpec f = fieldDefinition();
            QString sql = "ALTER TABLE " + QuoteName(table) + " ADD COLUMN " + ColumnSql(f);
            if (f.type == dbBoolean) sql += ";\n" + BooleanTriggerSql(table, f.name).join(";\n");
            return sql;
        }
        if (acceptWord("DROP")) {
            acceptWord("COLUMN");
            const QString col = takeName();
            // The triggers go first, since SQLite refuses to drop a column that a trigger still
            // uses. The column's type is not known here, and IF EXISTS lets the same text serve a
            // column that has no triggers.
            return "DROP TRIGGER IF EXISTS " + QuoteName(BooleanTriggerName(table, col) + "_i") + ";\nDROP TRIGGER IF EXISTS " +
                   QuoteName(BooleanTriggerName(table, col) + "_u") + ";\nALTER TABLE " + QuoteName(table) +
                   " DROP COLUMN " + QuoteName(col);
        }
        src_.fail(errSyntaxInStatement);
    }

    const Source src_;
    const Tokens toks_;  // (after src_: read from it)
    Resolver resolver_;
    // Index of the token to be read next. It only moves forward: choices are made by looking
    // ahead, never by going back.
    size_t i_ = 0;
    // The number last given to a parameter, and so, at the end, how many there are.
    int params_ = 0;
    // Set by an aggregate function; select() saves and restores it around its column list.
    bool aggregate_ = false;
    QStringList boolColumns_;
};

}  // namespace

// A double quote inside the name is doubled, so it cannot end the name early: a"b becomes "a""b".
QString QuoteName(const QString& name) {
    QString q = name;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

// Doubles the single quotes: it's becomes 'it''s'. A backslash is left alone, as it has no meaning
// in an SQLite text outside LIKE.
QString QuoteText(const QString& text) {
    QString q = text;
    q.replace('\'', "''");
    return '\'' + q + '\'';
}

bool HoldsComment(const QString& sql) {
    QChar close;  // the quote that ends the text or name being read, if any
    for (qsizetype k = 0; k < sql.size(); ++k) {
        const QChar c = sql[k];
        if (!close.isNull()) {
            if (c == close) close = QChar();  // a doubled quote closes and opens again
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') close = c;
        else if (c == '[') close = ']';
        else if (k + 1 < sql.size() && ((c == '-' && sql[k + 1] == '-') || (c == '/' && sql[k + 1] == '*'))) return true;
    }
    return false;
}

Translation Translate(const QString& jetSql, const Resolver& resolver) {
    // Longer than any statement the engine takes (a file's stored query may be anything): refused
    // before any work on it.
    if (jetSql.size() > kMaxStatementBytes) Fail(errQueryTooComplex, jetSql.left(100));
    Translator t(jetSql, resolver);
    Translation out = t.run();
    // SQLite would read the rest of such a statement as a comment and run what is left: never sent.
    if (HoldsComment(out.sql)) Fail(errSyntax, jetSql);
    // The length of the SQL is added to the characters and tokens read, so a short statement that
    // grows long, for instance through a stored query put in its place, is charged for what it
    // became.
    out.work = t.Work() + out.sql.size();
    // The program's own work, drawn by its size: a file's stored queries read inside one another
    // are bounded alike on any machine.
    DrawOwnWork(out.work);
    return out;
}

}  // namespace jet::detail

namespace jet {

// For callers that need only the text; the kind, the tables and the parameter count are dropped.
// No resolver is passed along here.
QString TranslateSql(const QString& jetSql) { return detail::Translate(jetSql).sql; }

}  // namespace jet
