// What every host test includes.
#pragma once

#include <gmock/gmock.h>

#include "fake/kernel.h"
#include "fake/machine.h"

namespace velto {

using namespace fake;
using namespace std::string_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using strings = std::vector<std::string>;

// A fake machine that fails the test if anything broke the firmware's rules.
struct checked_machine : machine {
  ~checked_machine() { EXPECT_THAT(violations, IsEmpty()); }

  // The calls from the first one of that name on.
  strings calls_from(const std::string& first) const {
    return {std::find(calls.begin(), calls.end(), first), calls.end()};
  }
};

// Console lines, as they appear.
inline std::string info(const std::string& text) { return "EFI stub: " + text + "\n"; }
inline std::string warning(const std::string& text) { return info("WARNING: " + text); }
inline std::string error(const std::string& text) { return info("ERROR: " + text); }

}  // namespace velto
