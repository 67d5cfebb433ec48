#include "quote/reflow.h"

#include <string_view>

namespace pithy {

void Reflow(const QuoteLines& lines, std::size_t width, QuoteLines& out) {
  out.Clear();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view rest = lines[i];
    if (rest.size() <= width) {
      out.Add(rest);
      continue;
    }
    std::size_t indent = rest.find_first_not_of(' ');
    if (indent == std::string_view::npos) {
      // Blanks alone keep a quote in one piece; one is enough.
      out.Add(" ");
      continue;
    }
    if (indent * 2 >= width) {
      // Indentation that would leave too little room for words goes.
      rest.remove_prefix(indent);
      indent = 0;
    }
    std::size_t lead = 0;  // blanks of the indentation before rest, on a continued line
    bool first = true;
    for (;;) {
      const std::size_t room = width - lead;
      if (rest.size() <= room) {
        out.text().append(lead, ' ');
        out.Add(rest);
        break;
      }
      // The last blank that leaves a word before it on this line; on the
      // first line the indentation is not a place to break.
      const std::size_t from = first ? indent : 0;
      std::size_t cut = rest.find_last_of(' ', room);
      while (cut != std::string_view::npos && cut > from && rest[cut - 1] == ' ') --cut;
      if (cut == std::string_view::npos || cut <= from) cut = room;
      out.text().append(lead, ' ');
      out.Add(rest.substr(0, cut));
      rest.remove_prefix(cut);
      const std::size_t word = rest.find_first_not_of(' ');
      if (word == std::string_view::npos) break;
      rest.remove_prefix(word);
      lead = indent;
      first = false;
    }
  }
}

}  // namespace pithy
