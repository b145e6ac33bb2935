// Item values shaped for an output on arbitrary text: no crash, and each shape leaves what its
// format needs (csv: quotes only in pairs; html: no markup characters; tsv: no tab or line break).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp932.h"
#include "text/value_shape.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace threadminder;
  if (size == 0) return 0;
  // The first byte is the list of shapes, two bits each, the top two bits its length.
  std::vector<ValueShape> shapes;
  const int count = data[0] >> 6;
  for (int i = 0; i < count; ++i)
    shapes.push_back(static_cast<ValueShape>((data[0] >> (2 * i)) & 3));
  const std::u16string value =
      DecodeSjis(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  const std::u16string shaped = ShapeValue(value, shapes);
  if (shapes.empty() && shaped != value) std::abort();
  if (!shapes.empty()) {
    switch (shapes.back()) {
      case ValueShape::Csv: {
        std::size_t run = 0;
        for (char16_t c : shaped + u"x") {
          if (c == u'"') {
            ++run;
          } else {
            if (run % 2 != 0) std::abort();
            run = 0;
          }
        }
        break;
      }
      case ValueShape::Html:
        if (shaped.find_first_of(u"<>\"") != std::u16string::npos) std::abort();
        break;
      case ValueShape::Tsv:
        if (shaped.find_first_of(u"\t\r\n") != std::u16string::npos) std::abort();
        break;
      case ValueShape::Text:
        break;
    }
  }
  return 0;
}
