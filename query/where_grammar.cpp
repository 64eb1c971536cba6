// The grammar of -where:
//   expression  := conjunction ( "or" conjunction )*
//   conjunction := negation ( "and" negation )*
//   negation    := "not" negation | "(" expression ")" | key [ operator operand | recent ]
//   recent      := [ "not" ] "in" "last" count unit
// A bare key runs up to its operator, to `in last` or `not in last`, or to
// `and`, `or`, `)` or the end.
#include <optional>

#include "query/folded_text.h"
#include "query/where_expression.h"

namespace {

bool endsWord(char c) { return isQuerySpace(c) || c == '"' || c == '(' || c == ')'; }

// Deeper nesting is refused rather than met with a recursion that the stack
// may not hold.
constexpr int kMaxDepth = 256;

struct Unit {
  const char* singular;
  const char* plural;
  double seconds;
  bool recent;  // a unit of `in last`
};
// A month is a twelfth of a year of 365 days, as the player counts one.
constexpr Unit kUnits[] = {{"day", "days", 86400, true},
                           {"week", "weeks", 7 * 86400, true},
                           {"month", "months", 2628000, true},
                           {"year", "years", 365 * 86400, false}};

}  // namespace

class WhereParser {
 public:
  WhereParser(std::string_view text, WhereExpression& out) : text_(text), out_(out) {}

  bool parse() {
    if (!disjunction(0)) return false;
    skipSpace();
    return at_ == text_.size() || unexpected();
  }

  std::string error() const { return error_; }

 private:
  using Node = WhereExpression::Node;
  using Operand = WhereExpression::Operand;
  using Operator = WhereExpression::Operator;

  std::optional<std::uint32_t> disjunction(int depth) { return chain(depth, "or", Node::Kind::Or); }

  std::optional<std::uint32_t> conjunction(int depth) { return chain(depth, "and", Node::Kind::And); }

  // Nodes joined by `word`: conjunctions under "or", negations under "and".
  std::optional<std::uint32_t> chain(int depth, std::string_view word, Node::Kind kind) {
    auto part = [&] { return kind == Node::Kind::Or ? conjunction(depth) : negation(depth); };
    std::optional<std::uint32_t> first = part();
    if (!first) return std::nullopt;
    std::vector<std::uint32_t> parts{*first};
    while (takeWord(word)) {
      std::optional<std::uint32_t> next = part();
      if (!next) return std::nullopt;
      parts.push_back(*next);
    }
    if (parts.size() == 1) return first;
    return add(Node{kind, Operator::Equal, 0, 0, std::move(parts)});
  }

  std::optional<std::uint32_t> negation(int depth) {
    skipSpace();
    if (depth >= kMaxDepth) return fail("too deeply nested", at_);
    if (takeWord("not")) {
      std::optional<std::uint32_t> negated = negation(depth + 1);
      if (!negated) return std::nullopt;
      return add(Node{Node::Kind::Not, Operator::Equal, 0, 0, {*negated}});
    }
    if (at_ < text_.size() && text_[at_] == '(') {
      std::size_t open = at_++;
      std::optional<std::uint32_t> inner = disjunction(depth + 1);
      if (!inner) return std::nullopt;
      skipSpace();
      if (at_ == text_.size()) return fail("unclosed parenthesis", open);
      if (text_[at_] != ')') return unexpected();
      ++at_;
      return inner;
    }
    return term();
  }

  std::optional<std::uint32_t> term() {
    const std::size_t keyStart = at_;
    std::optional<KeyName> key = readKey();
    if (!key) return std::nullopt;
    const std::string_view keyWritten = text_.substr(keyStart, at_ - keyStart);
    std::uint32_t keyIndex = indexOf(std::move(*key));
    skipSpace();
    if (std::size_t after = recentWordsEnd(at_)) return recent(keyIndex, after);
    std::optional<Operator> op;
    if (!readOperator(op)) return std::nullopt;
    if (!op) return add(Node{Node::Kind::Present, Operator::Equal, keyIndex, 0, {}});
    skipSpace();
    const std::size_t operandStart = at_;
    std::optional<Operand> operand = readOperand();
    if (!operand) return std::nullopt;
    const bool text = operand->kind == Operand::Kind::Text || operand->kind == Operand::Kind::Word;
    if (text && *op != Operator::Match && *op != Operator::NoMatch) {
      out_.textTerms_.push_back({keyIndex, std::string(keyWritten),
                                 std::string(text_.substr(operandStart, at_ - operandStart)),
                                 characterAt(operandStart)});
    }
    out_.operands_.push_back(std::move(*operand));
    return add(Node{Node::Kind::Compare, *op, keyIndex, static_cast<std::uint32_t>(out_.operands_.size() - 1), {}});
  }

  std::optional<KeyName> readKey() {
    std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '"') {
      std::optional<std::string> quoted = readQuotedText(text_, at_);
      if (!quoted) return fail("unclosed quote", start);
      return KeyName::quoted(std::move(*quoted));
    }
    std::string_view word = bareWordAt(at_);
    if (word.empty() || isReservedWord(word)) return fail("expected a key", start);
    std::size_t end = at_ += word.size();
    // Further words, up to one that a bare key never holds, or `in last`.
    for (;;) {
      skipSpace();
      word = bareWordAt(at_);
      if (word.empty() || isReservedWord(word) || recentWordsEnd(at_) != 0) break;
      end = at_ += word.size();
    }
    at_ = end;
    return KeyName::bare(text_.substr(start, end - start));
  }

  // Reads an operator into `op`, or leaves it empty where none stands;
  // false for a `!` that starts none.
  bool readOperator(std::optional<Operator>& op) {
    auto next = [&](char c) { return at_ + 1 < text_.size() && text_[at_ + 1] == c; };
    if (at_ == text_.size()) return true;
    switch (text_[at_]) {
      case '=':
        op = Operator::Equal;
        break;
      case '~':
        op = Operator::Match;
        break;
      case '<':
        op = next('=') ? Operator::LessOrEqual : Operator::Less;
        break;
      case '>':
        op = next('=') ? Operator::GreaterOrEqual : Operator::Greater;
        break;
      case '!':
        if (!next('=') && !next('~')) return fail("unknown operator", at_), false;
        op = next('=') ? Operator::NotEqual : Operator::NoMatch;
        break;
      default:
        return true;
    }
    bool twoCharacters = *op == Operator::LessOrEqual || *op == Operator::GreaterOrEqual || *op == Operator::NotEqual ||
                         *op == Operator::NoMatch;
    at_ += twoCharacters ? 2 : 1;
    return true;
  }

  std::optional<Operand> readOperand() {
    skipSpace();
    std::size_t start = at_;
    Operand operand;
    if (at_ == text_.size() || text_[at_] == '(' || text_[at_] == ')') return fail("expected a value", at_);
    if (text_[at_] == '"') {
      std::optional<std::string> quoted = readQuotedText(text_, at_);
      if (!quoted) return fail("unclosed quote", start);
      operand.kind = Operand::Kind::Text;
      operand.folded = foldedText(*quoted);
      return operand;
    }
    std::string_view word = wordAt(at_);
    at_ += word.size();
    operand.folded = foldedText(word);
    if (equalsIgnoringCase(word, "true") || equalsIgnoringCase(word, "false")) {
      operand.kind = Operand::Kind::Boolean;
      operand.boolean = equalsIgnoringCase(word, "true");
      return operand;
    }
    if (std::optional<ExactNumber> number = ExactNumber::parse(word)) {
      operand.number = *number;
      if (!readAge(operand)) return std::nullopt;
      return operand;
    }
    DateSpelling spelling;
    std::optional<DateInterval> interval = dateIntervalOf(word, spelling);
    if (spelling == DateSpelling::Invalid) return fail("not a date", start);
    operand.kind = interval ? Operand::Kind::Date : Operand::Kind::Word;
    if (interval) operand.interval = *interval;
    return operand;
  }

  // Completes a number operand: an age where a word of letters follows it,
  // else the number, with its year's interval where it is a whole one.
  bool readAge(Operand& operand) {
    std::size_t afterNumber = at_;
    skipSpace();
    std::size_t unitStart = at_;
    std::string_view unitWord = wordAt(at_);
    bool letters = !unitWord.empty() && !isReservedWord(unitWord);
    for (char c : unitWord) letters = letters && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
    if (!letters) {
      at_ = afterNumber;
      operand.kind = Operand::Kind::Number;
      if (std::optional<std::int64_t> year = operand.number.wholeValue()) {
        operand.isYear = true;
        operand.interval = yearInterval(*year);
      }
      return true;
    }
    const Unit* unit = unitNamed(unitWord);
    if (unit == nullptr) return unknownUnit(unitWord, unitStart, false), false;
    at_ += unitWord.size();
    skipSpace();
    std::size_t agoStart = at_;
    if (!equalsIgnoringCase(wordAt(at_), "ago")) return fail("expected \"ago\"", agoStart), false;
    at_ += 3;
    operand.kind = Operand::Kind::Age;
    operand.ageSeconds = operand.number.approximate() * unit->seconds;
    return true;
  }

  // Where `in last` or `not in last` standing at `at` ends, or 0.
  std::size_t recentWordsEnd(std::size_t at) const {
    std::size_t end = at;
    auto word = [&](std::string_view expected) {
      while (end < text_.size() && isQuerySpace(text_[end])) ++end;
      std::string_view next = bareWordAt(end);
      if (!equalsIgnoringCase(next, expected)) return false;
      end += next.size();
      return true;
    };
    std::size_t start = end;
    if (!word("not")) end = start;
    return word("in") && word("last") ? end : 0;
  }

  // `in last N UNIT` after the key, its words ending at `after`; `not in
  // last` is its negation.
  std::optional<std::uint32_t> recent(std::uint32_t keyIndex, std::size_t after) {
    bool negated = equalsIgnoringCase(bareWordAt(at_), "not");
    at_ = after;
    skipSpace();
    std::size_t countStart = at_;
    std::string_view count = wordAt(at_);
    std::optional<ExactNumber> number = ExactNumber::parse(count);
    if (count.empty() || !number || !number->wholeValue() || *number->wholeValue() < 0 ||
        count.find_first_not_of("0123456789") != std::string_view::npos) {
      return fail("expected a whole number", countStart);
    }
    at_ += count.size();
    skipSpace();
    std::size_t unitStart = at_;
    std::string_view unitWord = wordAt(at_);
    const Unit* unit = unitNamed(unitWord);
    if (unit == nullptr || !unit->recent) return unknownUnit(unitWord, unitStart, true);
    at_ += unitWord.size();
    Operand operand;
    operand.kind = Operand::Kind::Recent;
    operand.number = *number;
    operand.ageSeconds = unit->seconds;
    out_.operands_.push_back(std::move(operand));
    std::uint32_t compare = add(Node{
        Node::Kind::Compare, Operator::InLast, keyIndex, static_cast<std::uint32_t>(out_.operands_.size() - 1), {}});
    if (!negated) return compare;
    return add(Node{Node::Kind::Not, Operator::Equal, 0, 0, {compare}});
  }

  static const Unit* unitNamed(std::string_view word) {
    for (const Unit& u : kUnits) {
      if (equalsIgnoringCase(word, u.singular) || equalsIgnoringCase(word, u.plural)) return &u;
    }
    return nullptr;
  }

  std::uint32_t indexOf(KeyName key) {
    for (std::size_t i = 0; i < out_.keys_.size(); ++i) {
      if (out_.keys_[i] == key) return static_cast<std::uint32_t>(i);
    }
    out_.keys_.push_back(std::move(key));
    return static_cast<std::uint32_t>(out_.keys_.size() - 1);
  }

  std::uint32_t add(Node node) {
    out_.nodes_.push_back(std::move(node));
    return static_cast<std::uint32_t>(out_.nodes_.size() - 1);
  }

  void skipSpace() {
    while (at_ < text_.size() && isQuerySpace(text_[at_])) ++at_;
  }

  // The run of bare key characters at `at`.
  std::string_view bareWordAt(std::size_t at) const {
    std::size_t end = at;
    while (end < text_.size() && isBareKeyCharacter(text_[end])) ++end;
    return text_.substr(at, end - at);
  }

  // The word at `at`: up to white space, a quote or a parenthesis.
  std::string_view wordAt(std::size_t at) const {
    std::size_t end = at;
    while (end < text_.size() && !endsWord(text_[end])) ++end;
    return text_.substr(at, end - at);
  }

  // Takes `word` where it stands next, as a whole bare word.
  bool takeWord(std::string_view word) {
    skipSpace();
    std::string_view next = bareWordAt(at_);
    if (!equalsIgnoringCase(next, word)) return false;
    at_ += next.size();
    return true;
  }

  bool unexpected() {
    std::string_view what = wordAt(at_);
    if (what.empty()) what = text_.substr(at_, 1);
    fail("unexpected \"" + std::string(what) + "\"", at_);
    return false;
  }

  // Characters, not bytes: a continuation byte of UTF-8 starts none.
  std::size_t characterAt(std::size_t at) const {
    std::size_t character = 1;
    for (std::size_t i = 0; i < at && i < text_.size(); ++i) {
      if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++character;
    }
    return character;
  }

  // `after` follows the place: what would have been right there.
  std::nullopt_t fail(std::string what, std::size_t at, std::string_view after = {}) {
    error_ = std::move(what) + " at character " + std::to_string(characterAt(at));
    error_ += after;
    return std::nullopt;
  }

  // An unknown unit, named, with the units that may stand there.
  std::nullopt_t unknownUnit(std::string_view word, std::size_t at, bool recentOnly) {
    std::string units;
    for (const Unit& u : kUnits) {
      if (recentOnly && !u.recent) continue;
      units += units.empty() ? " (" : ", ";
      units += u.singular;
    }
    return fail(word.empty() ? "unknown unit" : "unknown unit \"" + std::string(word) + "\"", at, units + ")");
  }

  std::string_view text_;
  WhereExpression& out_;
  std::size_t at_ = 0;
  std::string error_;
};

std::variant<WhereExpression, std::string> WhereExpression::parse(std::string_view text) {
  WhereExpression expression;
  WhereParser parser(text, expression);
  if (!parser.parse()) return parser.error();
  return expression;
}
