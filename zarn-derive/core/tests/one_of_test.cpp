// The tree's tagged union: the parts the node tests cannot reach, namely a
// failing copy and a wrong get.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "syntax/one_of.h"

namespace zarn::syntax {
namespace {

// A type whose copy can be made to throw while its move stays noexcept. The flag is static and so
// shared by every instance and every test in the program.
struct Fragile {
  static inline bool fail_copy = false;
  std::string text;
  explicit Fragile(std::string t) : text(std::move(t)) {}
  Fragile(const Fragile& o) : text(o.text) {
    if (fail_copy) throw std::runtime_error("copy failed");
  }
  Fragile(Fragile&&) noexcept = default;
  bool operator==(const Fragile&) const = default;
};

using Value = OneOf<Empty, std::string, Fragile>;

TEST(OneOfTest, KeepsTheOldValueWhenTheNewOneFailsToBuild) {
  Value v = std::string("kept");
  Value fragile = Fragile("new");
  Fragile::fail_copy = true;
  EXPECT_THROW(v = fragile, std::runtime_error);
  // get returns an lvalue here, so emplace has to copy and throws as the assignment did. Both must
  // build the new value before giving up the old string.
  EXPECT_THROW(v.emplace<Fragile>(get<Fragile>(fragile)), std::runtime_error);
  // Cleared before the ASSERT, which can leave the test early; a flag still set would make the
  // copy of a Fragile in the next test throw.
  Fragile::fail_copy = false;
  ASSERT_TRUE(holds_alternative<std::string>(v));
  EXPECT_EQ(get<std::string>(v), "kept");
}

TEST(OneOfTest, CopiesMovesComparesAndVisits) {
  Value a = Fragile("x");
  Value b = a;
  EXPECT_EQ(a, b);
  b = std::string("x");
  EXPECT_FALSE(a == b);  // Same text, other alternative.
  Value c = std::move(b);
  // Indices follow the order in Value, so std::string is 1.
  EXPECT_EQ(c.index(), 1u);
  EXPECT_EQ(visit([](const auto& x) { return sizeof(x); }, c),
            sizeof(std::string));
  std::string moved = visit(
      [](auto&& x) -> std::string {
        // The branch must be `if constexpr`, since Empty and Fragile do not convert to the
        // std::string returned here.
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>) {
          return std::move(x);
        } else {
          return "";
        }
      },
      std::move(c));
  EXPECT_EQ(moved, "x");
  EXPECT_EQ(get_if<Empty>(&a), nullptr);
  EXPECT_TRUE(Value() == Value(Empty{}));
}

TEST(OneOfTest, WrongGetThrowsInsteadOfReadingAnotherAlternative) {
  Value v = std::string("s");
  EXPECT_THROW(get<Fragile>(v), std::logic_error);
}

}  // namespace
}  // namespace zarn::syntax
