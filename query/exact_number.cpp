/*
 * Holds a number as a sign form with a 64-bit magnitude, or as a double, so that large integers
 * are not rounded on the way in. Parsing keeps a plain integer as an integer where its magnitude
 * fits, and falls back to a double otherwise. Comparison picks its method by the two forms:
 * magnitudes for two integers, the built-in order for two doubles, and a split into whole part and
 * fraction for a mixed pair.
 */
#include "query/exact_number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// 2^64 and -2^63 as doubles, both exact.
constexpr double kTwoTo64 = 18446744073709551616.0;
constexpr double kMinusTwoTo63 = -9223372036854775808.0;

// Among negatives the larger magnitude is the smaller number: -5 against -3 compares 3 with 5 and
// gives less.
std::strong_ordering compareMagnitudes(bool negative, std::uint64_t a, std::uint64_t b) {
  return negative ? b <=> a : a <=> b;
}

// An integer, by sign and magnitude, against a double, exactly.
std::partial_ordering compareIntegerWithReal(bool negative, std::uint64_t magnitude, double real) {
  // Must come first: NaN fails both range checks below and would reach the cast to an integer,
  // which is undefined for it.
  if (std::isnan(real)) return std::partial_ordering::unordered;
  if (real >= kTwoTo64) return std::partial_ordering::less;
  if (real < kMinusTwoTo63) return std::partial_ordering::greater;
  // Within these bounds the whole part of the double is an integer of the
  // same range, held exactly.
  double whole = std::trunc(real);
  // -0.5 truncates to -0.0, which is not below zero, so it counts as non-negative here and its
  // fraction decides at the end.
  bool realNegative = whole < 0;
  std::uint64_t realMagnitude = static_cast<std::uint64_t>(realNegative ? -whole : whole);
  negative = negative && magnitude != 0;
  if (negative != realNegative) return negative ? std::partial_ordering::less : std::partial_ordering::greater;
  std::strong_ordering byWhole = compareMagnitudes(negative, magnitude, realMagnitude);
  if (byWhole != 0) return byWhole;
  // The whole parts are equal, so the fraction's sign decides: 2 against 2.5 compares 0 with 0.5
  // and gives less, -2 against -2.5 compares 0 with -0.5 and gives greater.
  return 0.0 <=> real - whole;
}

}  // namespace

ExactNumber ExactNumber::integer(std::int64_t value) {
  if (value >= 0) return ExactNumber(Form::NonNegative, static_cast<std::uint64_t>(value));
  // Negated as unsigned, since -value would overflow for the lowest integer; that one gives the
  // magnitude 2^63.
  return ExactNumber(Form::Negative, ~static_cast<std::uint64_t>(value) + 1);
}

ExactNumber ExactNumber::unsignedInteger(std::uint64_t value) { return ExactNumber(Form::NonNegative, value); }

ExactNumber ExactNumber::real(double value) { return ofReal(value); }

// Accepts an optional sign, digits, then an optional fraction and exponent, and nothing around
// them. Digits are required on both sides of a point and after an `e`, so `.5`, `5.` and `1e` give
// nothing.
std::optional<ExactNumber> ExactNumber::parse(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  auto digits = [&] {
    std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > start;
  };
  std::size_t integerStart = i;
  if (!digits()) return std::nullopt;
  std::size_t integerEnd = i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digits()) return std::nullopt;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;

  // Neither point nor exponent was found. A magnitude above 2^64-1 makes from_chars fail, and the
  // text is then read as a double: 18446744073709551616 becomes the real 2^64.
  if (integerEnd == text.size()) {
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data() + integerStart, text.data() + integerEnd, magnitude);
    if (error == std::errc() && end == text.data() + integerEnd) {
      // `-0` becomes a non-negative zero; the comparison relies on Negative never holding
      // magnitude 0.
      return ExactNumber(negative && magnitude != 0 ? Form::Negative : Form::NonNegative, magnitude);
    }
  }
  // The text is checked above, so strtod reads all of it; the program never
  // sets a locale, so the point is '.'. Past a double's range it gives an
  // infinity, below it zero.
  std::string copy(text);
  double value = std::strtod(copy.c_str(), nullptr);
  return ofReal(value);
}

bool ExactNumber::isNaN() const { return form_ == Form::Real && std::isnan(real()); }

std::optional<std::int64_t> ExactNumber::wholeValue() const {
  switch (form_) {
    case Form::NonNegative:
      if (bits_ > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
      return static_cast<std::int64_t>(bits_);
    case Form::Negative:
      // One more than for positives, as the lowest integer has magnitude 2^63; the negation below
      // then yields exactly that integer.
      if (bits_ > static_cast<std::uint64_t>(INT64_MAX) + 1) return std::nullopt;
      return static_cast<std::int64_t>(~bits_ + 1);
    case Form::Real:
      // Written as a negated range so that NaN, which fails every comparison, is refused too. The
      // upper bound is exclusive because 2^63 itself does not fit.
      if (!(real() >= kMinusTwoTo63 && real() < -kMinusTwoTo63) || std::trunc(real()) != real()) return std::nullopt;
      return static_cast<std::int64_t>(real());
  }
  return std::nullopt;
}

double ExactNumber::approximate() const {
  switch (form_) {
    case Form::NonNegative:
      // Rounds above 2^53: 9007199254740993 becomes 9007199254740992.
      return static_cast<double>(bits_);
    case Form::Negative:
      return -static_cast<double>(bits_);
    case Form::Real:
      return real();
  }
  return 0;
}

std::partial_ordering operator<=>(const ExactNumber& a, const ExactNumber& b) {
  using Form = ExactNumber::Form;
  if (a.form_ == Form::Real && b.form_ == Form::Real) return a.real() <=> b.real();
  // The helper takes the integer first, so its answer is turned round by comparing 0 with it: for
  // 2.5 against 2 it says less, and the result is greater. Unordered stays unordered.
  if (a.form_ == Form::Real) return 0 <=> compareIntegerWithReal(b.form_ == Form::Negative, b.bits_, a.real());
  if (b.form_ == Form::Real) return compareIntegerWithReal(a.form_ == Form::Negative, a.bits_, b.real());
  bool aNegative = a.form_ == Form::Negative, bNegative = b.form_ == Form::Negative;
  if (aNegative != bNegative) return aNegative ? std::partial_ordering::less : std::partial_ordering::greater;
  return compareMagnitudes(aNegative, a.bits_, b.bits_);
}
