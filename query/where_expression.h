// The expression of -where: parsed once, then found in each document and
// asked of each entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "query/date_interval.h"
#include "query/exact_number.h"
#include "query/folded_text.h"
#include "query/query_key.h"

class WhereExpression {
 public:
  enum class Operator : std::uint8_t {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Match,
    NoMatch,
    InLast  // at or after the local midnight that starts the day `count` units before now
  };

 private:
  friend class WhereParser;

  struct Operand {
    enum class Kind : std::uint8_t { Number, Date, Age, Text, Word, Boolean, Recent };
    Kind kind = Kind::Text;
    bool boolean = false;
    bool isYear = false;                           // a whole number, whose year `interval` is
    std::string folded;                            // as written, folded: the text compared, the pattern matched
    ExactNumber number = ExactNumber::integer(0);  // a number's, an age's or a recent one's count
    DateInterval interval{0, 0};                   // a date's, a year's
    double ageSeconds = 0;                         // an age's; a recent one's unit
  };

  // A comparison with a text (not a match), as written: where the key holds
  // dates or numbers, a text compares with none of them, most likely a date
  // or a number misspelt.
  struct TextTerm {
    std::uint32_t key;        // in keys_
    std::string keyWritten;   // with its quotes, if quoted
    std::string textWritten;  // the same
    std::size_t character;    // where the text starts, counted from 1
  };

  // A node of the tree; the root is the last.
  struct Node {
    enum class Kind : std::uint8_t { Or, And, Not, Present, Compare };
    Kind kind;
    Operator op = Operator::Equal;
    std::uint32_t key = 0;                // in keys_
    std::uint32_t operand = 0;            // in operands_
    std::vector<std::uint32_t> children;  // of Or, And and Not
  };

 public:
  // The expression `text` spells, or what is wrong with it and where:
  // "<what> at character <N>", N counted in characters from 1.
  static std::variant<WhereExpression, std::string> parse(std::string_view text);

  // The keys it names, each once, in the order they are first written.
  const std::vector<KeyName>& keys() const { return keys_; }
  bool readsPath() const;
  // Reads its keys as a comparison of two files does (KeyName::asChangeKey).
  void readChangeKeys();

  // The expression with its keys found in one document, `now` the instant
  // (seconds since 2001-01-01T00:00:00Z) that ages count back from. Valid
  // while the expression and the document live.
  class Matcher {
   public:
    bool matches(QueriedEntries& entries, std::size_t place);
    // The library's zone (library_zone.h), where the caller has found it
    // already: `in last` then need not.
    void useZoneOffset(std::int64_t offset) { zoneOffset_ = offset; }
    // Whether key `index` of the expression's keys() names a key that a
    // dictionary of the document has.
    bool keyIsInDocument(std::size_t index) const { return keys_[index].isInDocument(); }
    // For each comparison with a text whose key holds dates (or else
    // numbers) among the first `count` entries, and never a text, what to
    // say: "-where: KEY holds dates; TEXT at character N is no date".
    std::vector<std::string> kindNotes(QueriedEntries& entries, std::size_t count);

   private:
    friend class WhereExpression;
    Matcher(const WhereExpression& expression, const plist::Document& document, double now);
    bool holds(std::uint32_t node, QueriedEntries& entries, std::size_t place);
    bool compare(Operator op, const EntryValue& value, const Operand& operand);

    // The first second of `in last count unit`, in the library's local days.
    double recentStart(const Operand& operand);

    const WhereExpression* expression_;
    const plist::Document* document_;
    std::vector<EntryKey> keys_;  // by index in the expression's keys
    double now_;
    std::optional<std::int64_t> zoneOffset_;  // found when `in last` first asks for it
    std::string text_, folded_;               // scratch, kept between entries
    std::vector<std::string_view> values_;
    TextFolder folder_;
    plist::JsonWriter json_{plist::JsonDialect::Plain};
  };
  Matcher matcher(const plist::Document& document, double now) const { return Matcher(*this, document, now); }

 private:
  std::vector<Node> nodes_;
  std::vector<KeyName> keys_;
  std::vector<Operand> operands_;
  std::vector<TextTerm> textTerms_;
};
