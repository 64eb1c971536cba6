#include "output/entry_template.h"

#include "platform/plist_scalar_text.h"
#include "query_key.h"
#include "value_text.h"

std::variant<EntryTemplate, std::string> EntryTemplate::parse(std::string_view text) {
  EntryTemplate result;
  std::string literal;
  auto endLiteral = [&] {
    if (literal.empty()) return;
    result.pieces_.push_back(Piece{Piece::Kind::Literal, std::move(literal)});
    literal.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (c == '%' && next == '{') {
      std::size_t close = text.find('}', i + 2);
      if (close == std::string_view::npos) return std::string("%{ without }");
      std::string_view key = text.substr(i + 2, close - i - 2);
      endLiteral();
      Piece::Kind kind = key == "path" ? Piece::Kind::Path : key == "stars" ? Piece::Kind::Stars : Piece::Kind::Key;
      result.usesPath_ |= kind == Piece::Kind::Path;
      result.pieces_.push_back(Piece{kind, std::string(key)});
      i = close;
    } else if (c == '%' && next == '%') {
      literal += '%';
      ++i;
    } else if (c == '\\' && (next == 't' || next == 'n' || next == '\\')) {
      literal += next == 't' ? '\t' : next == 'n' ? '\n' : '\\';
      ++i;
    } else {
      literal += c;
    }
  }
  endLiteral();
  return result;
}

void EntryTemplate::write(plist::TextSink& out, plist::Value entry, std::string_view path) {
  for (const Piece& piece : pieces_) {
    switch (piece.kind) {
      case Piece::Kind::Literal:
        out.append(piece.text);
        break;
      case Piece::Kind::Key:
        writeValue(out, entry.objectForKey(piece.text));
        break;
      case Piece::Kind::Path:
        out.append(path);
        break;
      case Piece::Kind::Stars:
        if (std::optional<std::int64_t> stars = starsOf(entry.objectForKey("Rating"))) {
          scalar_.clear();
          plist::appendInteger(scalar_, *stars, false);
          out.append(scalar_);
        }
        break;
    }
  }
  out.append('\n');
}

void EntryTemplate::writeValue(plist::TextSink& out, plist::Value value) { writeValueText(out, value, json_, scalar_); }
