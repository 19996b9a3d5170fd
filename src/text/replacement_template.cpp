/*
 * Reads a replacement template once into a list of pieces (literal runs, group references, the
 * text before or after the match, and numbered holes), then expands that list for each match from
 * the subject and its group spans. Repeated append calls, with appendHole between them, add to the
 * same list, and expand writes the pieces in that order.
 */
#include "text/replacement_template.h"

namespace netdisk {
namespace {

bool isDigit(std::u16string_view text, std::size_t at) {
  return at < text.size() && text[at] >= u'0' && text[at] <= u'9';
}

}  // namespace

bool ReplacementTemplate::append(std::u16string_view text, TemplateDialect dialect,
                                 const CompiledPattern& pattern, TemplateFault* fault) {
  const std::size_t groups = pattern.groupCount();
  std::u16string literal;
  // Adjacent literal characters gather into one Literal piece, which is pushed before any other
  // piece; the clear() leaves the moved-from string known empty.
  const auto flush = [&] {
    if (!literal.empty()) m_pieces.push_back({Piece::Kind::Literal, std::move(literal), 0});
    literal.clear();
  };
  const auto piece = [&](Piece::Kind kind, std::size_t index) {
    flush();
    m_pieces.push_back({kind, {}, index});
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "$" at the very end of the text is kept as itself.
    if (text[i] != u'$' || i + 1 == text.size()) {
      literal += text[i];
      continue;
    }
    const char16_t next = text[i + 1];
    if (next == u'$') {
      literal += u'$';
      ++i;
    } else if (dialect == TemplateDialect::Script && next == u'&') {
      piece(Piece::Kind::Group, 0);
      ++i;
    } else if (dialect == TemplateDialect::Script && next == u'`') {
      piece(Piece::Kind::Before, 0);
      ++i;
    } else if (dialect == TemplateDialect::Script && next == u'\'') {
      piece(Piece::Kind::After, 0);
      ++i;
    } else if (isDigit(text, i + 1) && dialect == TemplateDialect::Script) {
      // The two-digit group is chosen only when the pattern has it; with 3 groups, "$12" becomes
      // group 1 followed by a literal "2".
      const std::size_t one = text[i + 1] - u'0';
      const std::size_t two = isDigit(text, i + 2) ? one * 10 + (text[i + 2] - u'0') : 0;
      if (two >= 1 && two <= groups) {
        piece(Piece::Kind::Group, two);
        i += 2;
      } else if (one >= 1 && one <= groups) {
        piece(Piece::Kind::Group, one);
        ++i;
      } else {
        // The "$" is kept and the digit is added as a literal on the next pass, so "$0" stays
        // "$0".
        literal += u'$';
      }
    } else if (isDigit(text, i + 1)) {
      // Two digits are always taken when two follow: with 3 groups, "$12" is a GroupNumber fault
      // for 12, while "$0" names the whole match.
      std::size_t group = text[i + 1] - u'0';
      std::size_t used = 1;
      if (isDigit(text, i + 2)) {
        group = group * 10 + (text[i + 2] - u'0');
        used = 2;
      }
      if (group > groups) {
        if (fault) *fault = {TemplateFault::Kind::GroupNumber, group, {}};
        return false;
      }
      piece(Piece::Kind::Group, group);
      i += used;
    } else if (dialect == TemplateDialect::Rules && next == u'{') {
      const std::size_t close = text.find(u'}', i + 2);
      if (close == std::u16string_view::npos) {
        // An unclosed "${" stays literal.
        literal += u'$';
        continue;
      }
      const std::u16string_view name = text.substr(i + 2, close - i - 2);
      const int group = pattern.groupNumber(name);
      if (group < 0) {
        if (fault) *fault = {TemplateFault::Kind::GroupName, 0, std::u16string(name)};
        return false;
      }
      piece(Piece::Kind::Group, static_cast<std::size_t>(group));
      // The loop's ++i then steps past the "}".
      i = close;
    } else {
      literal += u'$';
    }
  }
  flush();
  return true;
}

// Holes are numbered from 0 in the order they are appended.
void ReplacementTemplate::appendHole() { m_pieces.push_back({Piece::Kind::Hole, {}, m_holes++}); }

void ReplacementTemplate::expand(std::u16string_view subject, const std::size_t* spans,
                                 std::u16string& out,
                                 const std::function<std::u16string(std::size_t)>& hole) const {
  const auto appendSpan = [&](std::size_t begin, std::size_t end) {
    if (begin != kUnsetOffset) out.append(subject.substr(begin, end - begin));
  };
  for (const Piece& piece : m_pieces) {
    switch (piece.kind) {
      case Piece::Kind::Literal:
        out += piece.literal;
        break;
      case Piece::Kind::Group:
        // Group n's start and end are at spans[2n] and spans[2n+1]; a group with an unset start
        // adds nothing.
        appendSpan(spans[piece.index * 2], spans[piece.index * 2 + 1]);
        break;
      case Piece::Kind::Before:
        appendSpan(0, spans[0]);
        break;
      case Piece::Kind::After:
        appendSpan(spans[1], subject.size());
        break;
      case Piece::Kind::Hole:
        // Without a hole function, holes expand to nothing.
        if (hole) out += hole(piece.index);
        break;
    }
  }
}

}  // namespace netdisk
