// Numbers as the queries compare them: every 64-bit integer exactly, beside
// the doubles of reals.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

class ExactNumber {
 public:
  static ExactNumber integer(std::int64_t value);
  static ExactNumber unsignedInteger(std::uint64_t value);
  static ExactNumber real(double value);

  // A number written [+-]digits[.digits][(e|E)[+-]digits]: without fraction
  // or exponent, and within 64 bits, the integer itself; else the nearest
  // double. Nothing for any other text.
  static std::optional<ExactNumber> parse(std::string_view text);

  bool isNaN() const;
  // The value as a whole number, when it is one that fits in 64 bits signed.
  std::optional<std::int64_t> wholeValue() const;
  double approximate() const;

  // Exact order, unordered only where a NaN takes part.
  friend std::partial_ordering operator<=>(const ExactNumber& a, const ExactNumber& b);
  friend bool operator==(const ExactNumber& a, const ExactNumber& b) { return (a <=> b) == 0; }

 private:
  enum class Form : std::uint8_t { NonNegative, Negative, Real };
  ExactNumber(Form form, std::uint64_t magnitude, double real) : form_(form), magnitude_(magnitude), real_(real) {}

  Form form_;
  std::uint64_t magnitude_;  // of an integer
  double real_;
};
