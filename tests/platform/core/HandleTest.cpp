// Handle from a HandleSource (objects outside the pools): valid while its source lives, invalid
// once it is gone, reset or renewed, also when a later source takes the same slot.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Handle.h"

namespace {

struct Subscriber {
    int calls = 0;
    tp::HandleSource self;
};

TEST(Handle, turns_invalid_when_its_object_goes_and_a_renewal_drops_earlier_handles) {
    tp::Handle<Subscriber> none;
    EXPECT_FALSE(none.valid());
    EXPECT_EQ(none.get(), nullptr);

    auto s = std::make_unique<Subscriber>();
    tp::Handle<Subscriber> h = s->self.handle(s.get());
    ASSERT_TRUE(h.valid());
    h->calls++;
    EXPECT_EQ(s->calls, 1);

    s->self.renew();
    EXPECT_FALSE(h.valid()) << "a handle from before the renewal";
    tp::Handle<Subscriber> fresh = s->self.handle(s.get());
    EXPECT_TRUE(fresh.valid());

    s.reset();  // the object and its source go; the address may be reused
    EXPECT_FALSE(fresh.valid());
    EXPECT_EQ(fresh.get(), nullptr);

    Subscriber t;
    tp::Handle<Subscriber> th = t.self.handle(&t);
    t.self.reset();
    EXPECT_FALSE(th.valid());
    EXPECT_FALSE(t.self.handle(&t).valid()) << "nothing is valid after a reset";

    // The freed slot goes to the next source; the stale handles must not come back to life.
    Subscriber u;
    EXPECT_TRUE(u.self.handle(&u).valid());
    EXPECT_FALSE(fresh.valid());
    EXPECT_FALSE(th.valid());
}

}  // namespace
