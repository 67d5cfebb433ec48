// The lines of one quote, kept in one string: once the first quotes have
// been read, the next ones cost no allocation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pithy {

class QuoteLines {
 public:
  void Clear() {
    text_.clear();
    ends_.clear();
  }
  void Add(std::string_view line) {
    text_.append(line);
    EndLine();
  }
  // For building a line in place: what is appended to text() since the last
  // line ended becomes the next line at EndLine().
  std::string& text() { return text_; }
  void EndLine() { ends_.push_back(text_.size()); }

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t from = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(from, ends_[i] - from);
  }
  // All bytes of all lines, without line ends.
  std::string_view bytes() const { return text_; }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
};

}  // namespace pithy
