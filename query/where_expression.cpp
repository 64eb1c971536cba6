/*
 * Evaluates a parsed expression against entries, one at a time. A matcher finds the expression's
 * keys in a document once, then walks the tree from its root and leaves an `or` or `and` as soon
 * as its outcome is known. Each comparison fetches the entry's value and picks a rule by the kinds
 * of value and operand; kinds that do not fit make it false, not an error. Scratch strings and the
 * zone offset stay in the matcher between entries, so matching changes its state.
 */
#include "query/where_expression.h"

#include <cmath>
#include <compare>

#include "query/character_pattern.h"
#include "query/folded_text.h"
#include "query/library_zone.h"

namespace {

using Operator = WhereExpression::Operator;

// An unordered result, as a NaN gives, fails every operator here.
bool orderHolds(Operator op, std::partial_ordering order) {
  switch (op) {
    case Operator::Equal:
      return order == 0;
    case Operator::Less:
      return order < 0;
    case Operator::LessOrEqual:
      return order <= 0;
    case Operator::Greater:
      return order > 0;
    case Operator::GreaterOrEqual:
      return order >= 0;
    default:
      return false;
  }
}

// A date against the interval an operand spells: `=` inside it, `<` before
// its start, `<=` before its end, `>` from its end on, `>=` from its start on.
bool intervalHolds(Operator op, double date, const DateInterval& interval) {
  // The interval is half-open, so a date at `end` is already `>` and no longer `=`.
  switch (op) {
    case Operator::Equal:
      return interval.start <= date && date < interval.end;
    case Operator::Less:
      return date < interval.start;
    case Operator::LessOrEqual:
      return date < interval.end;
    case Operator::Greater:
      return date >= interval.end;
    case Operator::GreaterOrEqual:
      return date >= interval.start;
    default:
      return false;
  }
}

bool isOrdering(Operator op) {
  return op == Operator::Less || op == Operator::LessOrEqual || op == Operator::Greater ||
         op == Operator::GreaterOrEqual;
}

}  // namespace

bool WhereExpression::readsPath() const {
  for (const KeyName& key : keys_) {
    if (key.kind == KeyName::Kind::Path) return true;
  }
  return false;
}

void WhereExpression::readChangeKeys() {
  // Replaced in place, so the indexes that nodes hold stay right. A matcher finds its keys when
  // constructed, so this has to come first.
  for (KeyName& key : keys_) key = key.asChangeKey();
}

WhereExpression::Matcher::Matcher(const WhereExpression& expression, const plist::Document& document, double now)
    : expression_(&expression), document_(&document), now_(now) {
  keys_.reserve(expression.keys_.size());
  // Kept in the expression's order, since a node's `key` indexes both lists.
  for (const KeyName& key : expression.keys_) keys_.emplace_back(key, document);
}

bool WhereExpression::Matcher::matches(QueriedEntries& entries, std::size_t place) {
  // The parser adds a node after its children, which makes the last one the root; there must be at
  // least one node.
  return holds(static_cast<std::uint32_t>(expression_->nodes_.size() - 1), entries, place);
}

bool WhereExpression::Matcher::holds(std::uint32_t index, QueriedEntries& entries, std::size_t place) {
  const Node& node = expression_->nodes_[index];
  switch (node.kind) {
    case Node::Kind::Or:
      for (std::uint32_t child : node.children) {
        if (holds(child, entries, place)) return true;
      }
      return false;
    case Node::Kind::And:
      for (std::uint32_t child : node.children) {
        if (!holds(child, entries, place)) return false;
      }
      return true;
    case Node::Kind::Not:
      return !holds(node.children[0], entries, place);
    case Node::Kind::Present: {
      // A boolean false counts as not present, while a number 0 passes.
      EntryValue value = keys_[node.key].valueIn(entries, place);
      return value.kind() != EntryValue::Kind::Absent &&
             !(value.kind() == EntryValue::Kind::Boolean && !value.boolean());
    }
    case Node::Kind::Compare:
      break;
  }
  // `!=` and `!~` are the negations of `=` and `~`, so an entry without the
  // key passes them.
  Operator op = node.op;
  bool negated = op == Operator::NotEqual || op == Operator::NoMatch;
  if (op == Operator::NotEqual) op = Operator::Equal;
  if (op == Operator::NoMatch) op = Operator::Match;
  const Operand& operand = expression_->operands_[node.operand];
  // A key of several values holds where one of them does.
  if (keys_[node.key].listingValuesIn(entries, place, values_)) {
    // The negation applies to the whole list: with values A and B, `!= A` finds A, so `any` is
    // true and the result false. An empty list passes a negated operator.
    bool any = false;
    for (std::size_t i = 0; i < values_.size() && !any; ++i) any = compare(op, EntryValue::text(values_[i]), operand);
    return any != negated;
  }
  EntryValue value = keys_[node.key].valueIn(entries, place);
  return compare(op, value, operand) != negated;
}

bool WhereExpression::Matcher::compare(Operator op, const EntryValue& value, const Operand& operand) {
  using Kind = EntryValue::Kind;
  using OperandKind = Operand::Kind;
  if (value.kind() == Kind::Absent) return false;
  if (op == Operator::Match) {
    // An age's `folded` holds only its number, without the unit, so it cannot serve as a pattern.
    if (operand.kind == OperandKind::Age) return false;
    text_.clear();
    value.appendText(text_, json_);
    folded_.clear();
    folder_.append(folded_, text_);
    return matchesCharacterPattern(folded_, operand.folded);
  }
  // There is no upper bound, so a date later than now passes too.
  if (op == Operator::InLast) return value.kind() == Kind::Date && value.date() >= recentStart(operand);
  switch (value.kind()) {
    case Kind::Number:
      return operand.kind == OperandKind::Number && orderHolds(op, value.number() <=> operand.number);
    case Kind::Date:
      // A whole number is read as its year, so 2020 compares as an interval; 2020.5 has none and
      // fails.
      if (operand.kind == OperandKind::Date || (operand.kind == OperandKind::Number && operand.isYear)) {
        return intervalHolds(op, value.date(), operand.interval);
      }
      // An age becomes an instant: with now at 1000000, `< 2 days ago` asks for a date below
      // 1000000 - 172800 = 827200, that is, an older one.
      return operand.kind == OperandKind::Age && orderHolds(op, value.date() <=> now_ - operand.ageSeconds);
    case Kind::Text:
      // A text is ordered only against texts and words; `=` takes a number
      // or a date as typed.
      if (operand.kind == OperandKind::Age) return false;
      if (isOrdering(op) && (operand.kind == OperandKind::Number || operand.kind == OperandKind::Date)) return false;
      folded_.clear();
      folder_.append(folded_, value.text());
      return orderHolds(op, std::string_view(folded_) <=> std::string_view(operand.folded));
    case Kind::Boolean:
      return operand.kind == OperandKind::Boolean && op == Operator::Equal && value.boolean() == operand.boolean;
    case Kind::Absent:
    case Kind::Other:
      break;
  }
  return false;
}

double WhereExpression::Matcher::recentStart(const Operand& operand) {
  if (!zoneOffset_) zoneOffset_ = libraryZoneOffset(*document_, now_);
  constexpr double kDay = 86400;
  // Days since 2001-01-01, which began at a midnight, in local time.
  double local = now_ + static_cast<double>(*zoneOffset_) - operand.number.approximate() * operand.ageSeconds;
  return std::floor(local / kDay) * kDay - static_cast<double>(*zoneOffset_);
}

std::vector<std::string> WhereExpression::Matcher::kindNotes(QueriedEntries& entries, std::size_t count) {
  std::vector<std::string> notes;
  for (const TextTerm& term : expression_->textTerms_) {
    bool dates = false, numbers = false, texts = false;
    // One text among the entries settles the term, so the scan stops there.
    for (std::size_t place = 0; place < count && !texts; ++place) {
      const EntryValue::Kind kind = keys_[term.key].valueIn(entries, place).kind();
      dates = dates || kind == EntryValue::Kind::Date;
      numbers = numbers || kind == EntryValue::Kind::Number;
      texts = kind == EntryValue::Kind::Text;
    }
    // A key seen only as absent, boolean or other kinds earns no note; where dates and numbers
    // both occur, the note speaks of dates.
    if (texts || (!dates && !numbers)) continue;
    notes.push_back("-where: " + term.keyWritten + (dates ? " holds dates; " : " holds numbers; ") + term.textWritten +
                    " at character " + std::to_string(term.character) + (dates ? " is no date" : " is no number"));
  }
  return notes;
}
