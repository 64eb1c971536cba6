// Any bytes as a smart playlist's two values: the first byte tells how many
// of the rest are Smart Info, the others are Smart Criteria. Each decodes or
// is refused; a refusal names a byte within its value. Rules that decode are
// written as an expression that -where takes, unless they name a field it
// cannot, and their limit as options.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "library/smart_rules.h"
#include "library/smart_rules_text.h"
#include "query/where_expression.h"

namespace {

// The byte a refusal names lies within the value, or at its end.
void checkPlace(const SmartRulesError& error, std::size_t size) {
  std::size_t at = error.message.rfind(" at byte ");
  if (at == std::string::npos || std::stoull(error.message.substr(at + 9)) > size) std::abort();
}

std::size_t rulesIn(const SmartRuleList& list) {
  std::size_t count = list.rules.size();
  for (const SmartRule& rule : list.rules) count += rulesIn(rule.group);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string_view info = bytes.substr(0, data[0]);
  std::string_view criteria = bytes.substr(info.size());
  auto settings = decodeSmartInfo(info);
  if (auto* error = std::get_if<SmartRulesError>(&settings)) checkPlace(*error, info.size());
  auto rules = decodeSmartCriteria(criteria);
  if (auto* error = std::get_if<SmartRulesError>(&rules)) {
    checkPlace(*error, criteria.size());
    return 0;
  }
  // Every rule has a header of its own in the value.
  if (rulesIn(std::get<SmartRuleList>(rules)) * 56 > criteria.size()) std::abort();
  SmartInfo shown;
  if (auto* decoded = std::get_if<SmartInfo>(&settings)) shown = *decoded;
  shown.rulesApply = true;
  shown.genius = false;
  SmartRulesText text = smartRulesText(SmartPlaylist{shown, std::get<SmartRuleList>(rules)}, 3600);
  if (!text.text.empty() && !text.unknown &&
      !std::holds_alternative<WhereExpression>(WhereExpression::parse(text.text))) {
    std::abort();
  }
  smartLimitText(shown);
  return 0;
}
