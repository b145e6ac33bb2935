// The tables compiled into the program are the ones glibc iconv gives here and now.
#include "text/cp932_tables.h"

#include <gtest/gtest.h>

#include "text/two_step_reference.h"

namespace threadminder {
namespace {

TEST(Cp932Tables, EqualWhatIconvGives) {
  const Cp932FromIconv& iconv = testing::IconvTables();
  for (unsigned b = 0; b < 0x100; ++b) EXPECT_EQ(kCp932Single[b], iconv.single[b]) << b;
  int differences = 0;
  for (unsigned i = 0; i < 0x10000; ++i) {
    if (kCp932Pair[i] != iconv.pair[i] && ++differences < 10) ADD_FAILURE() << "pair " << i;
    if (kCp932Encode[i] != iconv.encode[i] && ++differences < 10) ADD_FAILURE() << "code " << i;
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace threadminder
