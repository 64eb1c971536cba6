// Entries for the query tests: the dictionaries of an XML array, with a path
// for those that are given one.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plist_fixture.h"
#include "query/query_key.h"

class ArrayEntries final : public QueriedEntries {
 public:
  // `dictionaries` is the XML of the dictionaries, one after the other.
  explicit ArrayEntries(const std::string& dictionaries, std::vector<std::optional<std::string>> paths = {})
      : array_(readValue("<array>" + dictionaries + "</array>")), paths_(std::move(paths)) {}

  plist::Value dictionary(std::size_t place) override { return array_.value.objectAtIndex(place); }
  std::optional<std::string_view> path(std::size_t place) override {
    if (place >= paths_.size() || !paths_[place]) return std::nullopt;
    // A fresh buffer each time, as a decoded path is valid only until the next.
    scratch_ = *paths_[place];
    return scratch_;
  }

  std::size_t size() const { return array_.value.count(); }
  const plist::Document& document() const { return *array_.document; }
  std::string nameAt(std::size_t place) const {
    std::optional<std::string_view> name = array_.value.objectAtIndex(place).objectForKey("Name").text();
    return name ? std::string(*name) : "?";
  }

 private:
  plist::SharedValue array_;
  std::vector<std::optional<std::string>> paths_;
  std::string scratch_;
};
