// Numbers as the queries compare them: every 64-bit integer exactly, beside
// the doubles of reals.
#pragma once

#include <bit>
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

  // The number as a form of a byte and 64 bits, and back: for tables that
  // hold many numbers, where a whole one would take twice the room.
  std::uint8_t packedForm() const { return static_cast<std::uint8_t>(form_); }
  std::uint64_t packedBits() const { return bits_; }
  static ExactNumber unpacked(std::uint8_t form, std::uint64_t bits) {
    return ExactNumber(static_cast<Form>(form), bits);
  }

  // Exact order, unordered only where a NaN takes part.
  friend std::partial_ordering operator<=>(const ExactNumber& a, const ExactNumber& b);
  friend bool operator==(const ExactNumber& a, const ExactNumber& b) { return (a <=> b) == 0; }

 private:
  enum class Form : std::uint8_t { NonNegative, Negative, Real };
  ExactNumber(Form form, std::uint64_t bits) : form_(form), bits_(bits) {}
  static ExactNumber ofReal(double value) { return ExactNumber(Form::Real, std::bit_cast<std::uint64_t>(value)); }
  double real() const { return std::bit_cast<double>(bits_); }

  Form form_;
  std::uint64_t bits_;  // an integer's magnitude, or a real's double
};
