#include "output/changes_forms.h"

#include <charconv>
#include <string_view>

#include "output/default_lines.h"
#include "output/one_line.h"

namespace {

void appendNumber(std::string& out, std::uint64_t number) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

}  // namespace

void ChangesForm::writeStart(const ChangeCounts& counts) {
  std::string line = "Changes since " + sinceName_ + ": ";
  appendNumber(line, counts.added);
  line += " added, ";
  appendNumber(line, counts.removed);
  line += " removed, ";
  appendNumber(line, counts.changed);
  line += " changed\n";
  out_.append(line);
}

void ChangesForm::writeValue(const EntryValue& value) {
  if (value.kind() == EntryValue::Kind::Absent) {
    out_.append("(none)");
    return;
  }
  text_.clear();
  value.appendText(text_, json_);
  writeOnOneLine(out_, text_);
}

void ChangesForm::writeChange(const ListedChange& change) {
  out_.append(change.kind == ChangeKind::Added ? "+ " : change.kind == ChangeKind::Removed ? "- " : "~ ");
  QXiTunesListingForm(out_).writeTrack(change.track);
  for (const KeyChange& key : change.keys) {
    out_.append('\t');
    writeOnOneLine(out_, key.key);
    out_.append(": ");
    writeValue(key.before);
    out_.append(" \u2192 ");
    writeValue(key.after);
    if (key.key == "Play Count" && change.before != nullptr) {
      // A count that fell was reset by the player or a sync.
      std::optional<std::int64_t> before = playCountIn(change.before->loadedDictionary());
      std::optional<std::int64_t> after = playCountIn(change.track.loadedDictionary());
      if (before && after && *after > *before) {
        text_ = " (+";
        appendNumber(text_, static_cast<std::uint64_t>(change.plays));
        text_ += ')';
        out_.append(text_);
      } else if (before && after && *after < *before) {
        out_.append(" (reset)");
      }
    }
    out_.line();
  }
}

void ChangesJson::writeKeys(const std::vector<KeyChange>& keys, bool after) {
  text_ = '{';
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) text_ += ',';
    plist::appendJsonString(text_, keys[i].key);
    text_ += ':';
    (after ? keys[i].after : keys[i].before).appendJson(text_, json_);
  }
  text_ += '}';
  out_.append(text_);
}

void ChangesJson::writeChange(const ListedChange& change) {
  out_.append("{\"change\":\"");
  out_.append(changeName(change.kind));
  out_.append("\",\"track\":");
  json_.append(out_, change.track.loadedDictionary());
  if (change.kind == ChangeKind::Changed) {
    out_.append(",\"before\":");
    writeKeys(change.keys, false);
    out_.append(",\"after\":");
    writeKeys(change.keys, true);
  }
  out_.append("}\n");
}
