#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace threadminder::testing {

// An unbuffered stream like stderr: every insertion reaches the sink as one write, recorded in
// `writes`, so a test sees whether a line went out whole or in pieces.
class WriteLog : public std::streambuf {
 public:
  std::vector<std::string> writes;
  std::ostream stream{this};

 protected:
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    writes.emplace_back(data, static_cast<std::size_t>(count));
    return count;
  }
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) writes.emplace_back(1, traits_type::to_char_type(c));
    return c;
  }
};

}  // namespace threadminder::testing
