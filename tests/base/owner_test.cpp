// The handle owner: every handle is closed exactly once, by its last owner.
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "base/owner.h"

namespace {

std::vector<int> closed;  // the handles FakeKind closed, in order

struct FakeKind {
    using Handle = int;
    static Handle Invalid() { return -1; }
    static void Close(Handle handle) { closed.push_back(handle); }
};
using FakeOwner = Owner<FakeKind>;

static_assert(!std::is_copy_constructible_v<FakeOwner> && !std::is_copy_assignable_v<FakeOwner>);
static_assert(std::is_nothrow_move_constructible_v<FakeOwner> && std::is_nothrow_move_assignable_v<FakeOwner>);

TEST(Owner, MovesLeaveOneOwnerThatClosesOnce) {
    closed.clear();
    {
        FakeOwner first(7);
        FakeOwner second(std::move(first));
        EXPECT_FALSE(first);
        FakeOwner third;
        third = std::move(second);
        EXPECT_FALSE(second);
        ASSERT_TRUE(third);
        EXPECT_EQ(third.get(), 7);
        EXPECT_TRUE(closed.empty());
    }
    EXPECT_EQ(closed, std::vector<int>{7});
}

TEST(Owner, ReplacingOrClosingReleasesWhatWasHeld) {
    closed.clear();
    {
        FakeOwner owner(1);
        owner = FakeOwner(2);
        EXPECT_EQ(closed, std::vector<int>{1});
        owner.Close();
        owner.Close();
        EXPECT_FALSE(owner);
        EXPECT_EQ(closed, (std::vector<int>{1, 2}));
        FakeOwner nothing(FakeKind::Invalid());
        EXPECT_FALSE(nothing);
    }
    // Handle 0 is a handle like any other; only the invalid value is nothing.
    { FakeOwner zero(0); }
    EXPECT_EQ(closed, (std::vector<int>{1, 2, 0}));
}

}  // namespace
