// The one handle owner, over a fake kind of handle whose closes are counted:
// every handle is closed exactly once, whatever moves, resets and releases
// come between.
#include "win32/scoped_handle.h"

#include <gtest/gtest.h>

#include <map>

namespace {

std::map<int, int> closes;  // handle -> times closed

// Handles are ints; -1 is "none", 0 is a value that is never closed either.
struct FakeTraits {
    using Handle = int;
    static Handle None() noexcept { return -1; }
    static bool Valid(Handle handle) noexcept { return handle > 0; }
    static void Close(Handle handle) noexcept { ++closes[handle]; }
};
using Owner = win32::ScopedHandle<FakeTraits>;

class ScopedHandleTest : public ::testing::Test {
protected:
    void SetUp() override { closes.clear(); }
    static int Closed(int handle) { return closes.count(handle) ? closes[handle] : 0; }
};

TEST_F(ScopedHandleTest, ClosesOnceAtTheEndOfItsScope) {
    {
        Owner owner(7);
        EXPECT_TRUE(owner.valid());
        EXPECT_EQ(owner.get(), 7);
    }
    EXPECT_EQ(Closed(7), 1);
    { Owner none; Owner zero(0); EXPECT_FALSE(none); EXPECT_FALSE(zero); }
    EXPECT_EQ(closes.size(), 1u) << "handles that are not valid are never closed";
}

TEST_F(ScopedHandleTest, MovesHandTheHandleOn) {
    {
        Owner first(3);
        Owner second(std::move(first));
        EXPECT_FALSE(first.valid());
        EXPECT_EQ(second.get(), 3);

        Owner third(4);
        third = std::move(second);  // closes 4, takes 3
        EXPECT_EQ(Closed(4), 1);
        EXPECT_EQ(Closed(3), 0);
        EXPECT_EQ(third.get(), 3);

        Owner& same = third;
        third = std::move(same);  // onto itself: nothing changes
        EXPECT_EQ(third.get(), 3);
        EXPECT_EQ(Closed(3), 0);
    }
    EXPECT_EQ(Closed(3), 1);
    EXPECT_EQ(Closed(4), 1);
}

TEST_F(ScopedHandleTest, ResetReleaseAndPut) {
    Owner owner(5);
    owner.reset(5);  // the same handle again stays open
    EXPECT_EQ(Closed(5), 0);
    owner.reset(6);
    EXPECT_EQ(Closed(5), 1);
    EXPECT_EQ(owner.release(), 6);
    EXPECT_FALSE(owner.valid());
    owner.reset();
    EXPECT_EQ(Closed(6), 0) << "a released handle is the caller's";

    owner.reset(8);
    int* out = owner.put();  // closes 8 and offers room for the next one
    EXPECT_EQ(Closed(8), 1);
    EXPECT_EQ(*out, -1);
    *out = 9;
    EXPECT_EQ(owner.get(), 9);
    owner.reset();
    owner.reset();
    EXPECT_EQ(Closed(9), 1);
}

// A bound handle goes back to its own context, once.
std::map<int, int> givenBack;  // handle -> its context when given back
void GiveBack(int context, int* handle) { givenBack[*handle] = context; }

TEST_F(ScopedHandleTest, BoundHandlesGoBackToTheirContext) {
    givenBack.clear();
    int first = 1, second = 2;
    using Owner = win32::ScopedHandle<win32::BoundTraits<int, int*, GiveBack>>;
    {
        Owner kept({10, &first});
        Owner moved(std::move(kept));
        Owner none({20, nullptr});
        EXPECT_FALSE(none.valid());
        moved.reset({30, &second});
        EXPECT_EQ(givenBack, (std::map<int, int>{{1, 10}}));
    }
    EXPECT_EQ(givenBack, (std::map<int, int>{{1, 10}, {2, 30}}));
}

}  // namespace
