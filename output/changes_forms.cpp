/*
 * Turns the changes between two library files into text lines or JSON Lines. A form writes the
 * opening line itself and hands out ChangeLines writers for the tracks, each with its own text
 * buffer and JSON writer, so that batches do not share state. readDocuments() must run before
 * lines(), because the default writer copies the key ids found there. ChangesJson replaces the
 * writers and leaves out the opening line.
 */
#include "output/changes_forms.h"

#include <string_view>

#include "output/default_lines.h"
#include "output/one_line.h"
#include "plist/plist_scalar_text.h"

namespace {

void appendNumber(std::string& out, std::uint64_t number) {
  plist::appendInteger(out, static_cast<std::int64_t>(number), true);
}

class DefaultLines final : public ChangeLines {
 public:
  DefaultLines(std::uint32_t libraryPlayCount, std::uint32_t sincePlayCount)
      : libraryPlayCount_(libraryPlayCount), sincePlayCount_(sincePlayCount) {}

  void write(plist::TextSink& sink, const ListedChange& change) override {
    sink.append(change.kind == ChangeKind::Added ? "+ " : change.kind == ChangeKind::Removed ? "- " : "~ ");
    writeTrackLine(sink, change.track);
    for (const KeyChange& key : change.keys) {
      sink.append('\t');
      writeOnOneLine(sink, key.key);
      sink.append(": ");
      writeValue(sink, key.before);
      sink.append(" \u2192 ");
      writeValue(sink, key.after);
      // writePlaysSince() follows change.before without a check, so the null test belongs here.
      if (key.key == "Play Count" && change.before != nullptr) writePlaysSince(sink, change);
      sink.append('\n');
    }
  }

 private:
  void writeValue(plist::TextSink& sink, const EntryValue& value) {
    // A missing key gets a word of its own, which sets it apart from a value that is there but has
    // an empty text.
    if (value.kind() == EntryValue::Kind::Absent) {
      sink.append("(none)");
      return;
    }
    // appendText() adds to what the buffer holds, so the previous value has to go first.
    text_.clear();
    value.appendText(text_, json_);
    writeOnOneLine(sink, text_);
  }
  // A count that fell was reset by the player or a sync.
  void writePlaysSince(plist::TextSink& sink, const ListedChange& change) {
    // Each count is read with the id from its own document; the two ids must not be swapped, as
    // the same key may be numbered differently in each file.
    std::optional<std::int64_t> before = playCountIn(change.before->loadedDictionary(), sincePlayCount_);
    std::optional<std::int64_t> after = playCountIn(change.track.loadedDictionary(), libraryPlayCount_);
    // Nothing is added if either side has no count or the counts are equal.
    if (!before || !after || *after == *before) return;
    // A count going from 12 to 3 is marked as reset. One going from 3 to 12 gets the number in
    // change.plays, which is not worked out again here.
    if (*after < *before) {
      sink.append(" (reset)");
      return;
    }
    // text_ can be reused because writeValue() has already sent its contents to the sink.
    text_ = " (+";
    appendNumber(text_, static_cast<std::uint64_t>(change.plays));
    text_ += ')';
    sink.append(text_);
  }

  std::uint32_t libraryPlayCount_, sincePlayCount_;
  std::string text_;  // reused: one value's text
  plist::JsonWriter json_{plist::JsonDialect::Plain};
};

class JsonLines final : public ChangeLines {
 public:
  void write(plist::TextSink& sink, const ListedChange& change) override {
    sink.append("{\"change\":\"");
    sink.append(changeName(change.kind));
    sink.append("\",\"track\":");
    json_.append(sink, change.track.loadedDictionary());
    if (change.kind == ChangeKind::Changed) {
      sink.append(",\"before\":");
      writeKeys(sink, change.keys, false);
      sink.append(",\"after\":");
      writeKeys(sink, change.keys, true);
    }
    sink.append("}\n");
  }

 private:
  // Called twice over the same list, so "before" and "after" have the same keys in the same order.
  // The object is built whole in text_, and an empty list gives {}.
  void writeKeys(plist::TextSink& sink, const std::vector<KeyChange>& keys, bool after) {
    text_ = '{';
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (i > 0) text_ += ',';
      plist::appendJsonString(text_, keys[i].key);
      text_ += ':';
      (after ? keys[i].after : keys[i].before).appendJson(text_, json_);
    }
    text_ += '}';
    sink.append(text_);
  }

  std::string text_;
  plist::JsonWriter json_{plist::JsonDialect::Plain};
};

}  // namespace

void ChangesForm::readDocuments(const plist::Document& library, const plist::Document& since) {
  // The id is looked up once per document here, so that writing a line needs no search for the
  // key.
  libraryPlayCount_ = library.findKey("Play Count");
  sincePlayCount_ = since.findKey("Play Count");
}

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

std::unique_ptr<ChangeLines> ChangesForm::lines() const {
  return std::make_unique<DefaultLines>(libraryPlayCount_, sincePlayCount_);
}

std::unique_ptr<ChangeLines> ChangesJson::lines() const { return std::make_unique<JsonLines>(); }
