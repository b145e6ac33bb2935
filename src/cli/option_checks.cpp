/*
 * Builds the CLI11 validators for option values. The numeric ones share NumberIn, which reads the
 * text as the run reads numbers and tests it against a Range; --proxy and the URL have checks of
 * their own. CheckFieldCombination compares options with each other once they are parsed.
 */
#include "cli/option_checks.h"

#include "app/definition_commands.h"
#include "harvest/run_validation.h"
#include "text/cp932.h"
#include "text/number.h"

namespace threadminder {
namespace {

// The low bound can be open or closed; the high bound is always included.
struct Range {
  double low;
  bool low_included;
  double high;
};

bool Within(double value, const Range& range) {
  const bool above = range.low_included ? value >= range.low : value > range.low;
  return above && value <= range.high;
}

// A number within `range`; the message says what is expected and what was given.
CLI::Validator NumberIn(Range range, std::string expected) {
  return CLI::Validator(
      [range, expected](std::string& value) -> std::string {
        const std::u16string text = FromUtf8(value);
        // An empty string tells CLI11 the value passes; any other text is the error it reports.
        if (IsNumeric(text) && Within(ReadNumber(text), range)) return {};
        return "expected " + expected + ", got '" + value + "'";
      },
      "", "");
}

}  // namespace

// Bounds of ±1e300 make this check little more than "is a number".
CLI::Validator MessageNumberCheck() { return NumberIn({-1e300, true, 1e300}, "a message number"); }

CLI::Validator TimeoutCheck() {
  // The low bound is open, so "0" fails while "0.5" passes.
  return NumberIn({0, false, kMaxTimeoutSeconds}, "seconds above 0 and at most 300");
}

CLI::Validator RetryCheck() { return NumberIn({0, true, kMaxRetries}, "a count from 0 to 1000"); }

CLI::Validator SplitCountCheck() {
  return NumberIn({1, true, kMaxSplitCount}, "messages per file from 1 to 999999");
}

CLI::Validator SplitSizeCheck() { return NumberIn({0, false, 1e300}, "KB per file above 0"); }

CLI::Validator ProxyCheck() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        if (value == "system" || value == "direct") return {};
        // The last colon splits host from port, and colon > 0 requires a host: ":80" is refused.
        const auto colon = value.rfind(':');
        if (colon != std::string::npos && colon > 0) {
          const std::string port = value.substr(colon + 1);
          // At most five digits keeps std::stoi in range. "99999" passes this test but then fails
          // the 1 to 65535 check.
          const bool digits = !port.empty() && port.size() <= 5 &&
                              port.find_first_not_of("0123456789") == std::string::npos;
          if (digits && std::stoi(port) >= 1 && std::stoi(port) <= 65535) return {};
        }
        return "expected system, direct or HOST:PORT (port 1-65535), got '" + value + "'";
      },
      "", "");
}

CLI::Validator WebAddressCheck() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        if (IsWebAddress(FromUtf8(value))) return {};
        return "expected a message URL beginning http:// or https://, got '" + value + "'";
      },
      "", "");
}

std::optional<std::string> CheckFieldCombination(const FieldOptions& fields) {
  // Applies only when both were given. For example, --from 10 --to 5 yields the message, and equal
  // values pass.
  if (fields.from && fields.to &&
      ReadNumber(FromUtf8(*fields.to)) < ReadNumber(FromUtf8(*fields.from))) {
    return "--to: the last message (" + *fields.to + ") is before --from (" + *fields.from + ")";
  }
  return std::nullopt;
}

}  // namespace threadminder
