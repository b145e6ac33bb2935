#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace threadminder::testing {

// A strict reader of RFC 4180 CSV, written from the RFC rather than from our writer: records end
// in CR LF (the last one may end the file without it), a field is either plain text without
// '"', ',', CR or LF, or a '"'-quoted text where '"' is written twice. nullopt for anything else
// (a quote inside a plain field, text after a closing quote, an unclosed quote, a bare CR or LF).
inline std::optional<std::vector<std::vector<std::string>>> ReadCsv(std::string_view data) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  std::size_t i = 0;
  const std::size_t n = data.size();
  if (n == 0) return records;
  for (;;) {
    // One field.
    field.clear();
    if (i < n && data[i] == '"') {
      ++i;
      for (;;) {
        if (i >= n) return std::nullopt;  // unclosed
        if (data[i] == '"') {
          if (i + 1 < n && data[i + 1] == '"') {
            field.push_back('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field.push_back(data[i++]);
      }
    } else {
      while (i < n && data[i] != ',' && data[i] != '\r' && data[i] != '\n') {
        if (data[i] == '"') return std::nullopt;
        field.push_back(data[i++]);
      }
    }
    record.push_back(field);
    // What ends it.
    if (i >= n) {
      records.push_back(std::move(record));
      return records;
    }
    if (data[i] == ',') {
      ++i;
      continue;
    }
    if (data[i] == '\r' && i + 1 < n && data[i + 1] == '\n') {
      i += 2;
      records.push_back(std::move(record));
      record.clear();
      if (i == n) return records;
      continue;
    }
    return std::nullopt;
  }
}

}  // namespace threadminder::testing
