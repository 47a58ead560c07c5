/*
 * Exercises the input state that setters fill and that begin_frame turns into the view a frame
 * reads, by id or by name. Keys and buttons share the ids handed out for names but keep separate
 * state, so a read has to ask for the right kind.
 */
#include <gtest/gtest.h>

#include "platform/core/Input.h"

namespace {

TEST(Input, reads_by_id_match_reads_by_name_and_keys_and_buttons_of_one_name_stay_apart) {
    tp::Input in;
    const tp::InputId left = in.id("Left");
    EXPECT_EQ(in.id("Left").index, left.index) << "one id per name";
    in.set_key_held("Left", true);
    in.set_axis("Horizontal", -0.5f);
    in.begin_frame();
    EXPECT_TRUE(in.key_held(left));
    EXPECT_FALSE(in.button_held(left)) << "the HUD button of the same name is not held";
    EXPECT_EQ(in.axis(in.find("Horizontal")), -0.5f);
    EXPECT_EQ(in.axis("Horizontal"), -0.5f);
    EXPECT_FALSE(in.find("Never"));
    EXPECT_FALSE(in.key_held("Never"));
    EXPECT_EQ(in.axis(in.find("Never")), 0.0f) << "an unknown name reads as nothing";
}

TEST(Input, a_key_or_button_goes_down_for_one_frame_per_press) {
    tp::Input in;
    const tp::InputId gas = in.id("Gas"), f = in.id("F");
    in.set_button_held("Gas", true);
    in.set_button_held("Gas", true);  // still the same press
    in.queue_key_down("F");
    in.begin_frame();
    EXPECT_TRUE(in.button_down(gas));
    EXPECT_TRUE(in.key_down(f));
    EXPECT_TRUE(in.key_held(f)) << "down counts as held in its frame";
    in.begin_frame();
    EXPECT_FALSE(in.button_down(gas));
    EXPECT_TRUE(in.button_held(gas));
    EXPECT_FALSE(in.key_down(f));
    // No frame runs between this release and the press after it, so held is true in both frames;
    // the down edge has to come from the setter calls, not from comparing frames.
    in.set_button_held("Gas", false);
    in.set_button_held("Gas", true);
    in.begin_frame();
    EXPECT_TRUE(in.button_down(gas)) << "released and pressed again: a new press";
}

}  // namespace
