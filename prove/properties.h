// The properties file: what must hold after every scan of a program, and which input
// sequences count. Parsed against the program's listing, so every name is resolved here.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "io/diagnostic.h"
#include "machine/listing.h"

class ScanClock;

// An expression over the state after a scan. Truth values and signed 32-bit numbers; a bit
// is a truth value, and 0 or 1 inside a comparison.
struct Expr {
  enum class Kind : uint8_t {
    kName, kNumber, kNot, kAnd, kOr, kImplies,
    kEqual, kNotEqual, kLess, kLessOrEqual, kGreater, kGreaterOrEqual,
  };
  Kind kind = Kind::kNumber;
  Watched name;        // kName
  int32_t number = 0;  // kNumber
  std::vector<Expr> operands;  // one for kNot, two for the others but kName and kNumber
  bool IsComparison() const { return kind >= Kind::kEqual; }
};

struct Property {
  enum class Kind : uint8_t {
    kAlways,  // `always E`, and `never E` as `always not E`
    kAssume,  // `assume E`: only input sequences where E holds after every scan count
    kWithin,  // `always A -> within N scans B`
  };
  Kind kind = Kind::kAlways;
  Expr condition;  // E; A for kWithin
  Expr response;   // B for kWithin
  uint64_t scans = 0;  // N for kWithin
  int64_t line = 0;
  std::string text;  // the line as written, without its comment
};

// The bad lines of a properties file, each with its line and column, in file order.
class PropertiesError : public std::runtime_error {
 public:
  explicit PropertiesError(std::vector<Diagnostic> found)
      : std::runtime_error(found.front().reason), all(std::move(found)) {}
  std::vector<Diagnostic> all;
};

// Reads a properties file: one property a line, `#` starting a comment. Names are the
// listing's user names, compared as bit names are; times (`200ms`) become scans by `clock`.
// Throws PropertiesError with every bad line.
std::vector<Property> ParseProperties(std::string_view text, const Listing& listing,
                                      const ScanClock& clock);

// The value of `expr` with names read through `value` (a bit as 0 or 1): 0 or 1 for a truth
// value, the number for a number.
int32_t Evaluate(const Expr& expr, const std::function<int32_t(const Watched&)>& value);

// The names `expr` reads, each once, in the order they first appear.
std::vector<Watched> NamesOf(const Expr& expr);
