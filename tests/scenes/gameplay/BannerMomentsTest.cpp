// The gameplay controller moves the promotion banners on at its fixed moments: the loading screen
// closing, the fuel-end window opening, the refill, and the quit panel closing.
#include "support/GameplayFixture.h"

#include "promo/IAS_Manager.h"

namespace game::test {
namespace {

class BannerMoments : public GameplayFixture {
public:
    int resets = 0;
    // Marks the main set loaded, so that the next reset is taken (and so seen). The fetch a reset
    // starts is dropped first: a loaded set has no fetch running.
    void arm() {
        IAS_Manager::of(engine())->stop_all_routines();
        IAS_Manager::of(engine())->Main_IASReady(true);
        IAS_Manager::of(engine())->DebugLogTap = [this](std::string_view m) {
            if (m == "Resetting main banners") ++resets;
        };
    }
};

TEST_F(BannerMoments, loading_end_fuel_end_refill_and_closing_the_quit_panel_each_move_the_banners_on) {
    open_gameplay({}, [](carSelection& c) { c.fuel().TotalFuel = 2; });
    ASSERT_NE(IAS_Manager::of(engine()), nullptr);
    arm();
    run(carSelection::kLoadingSeconds);
    EXPECT_EQ(resets, 1) << "loading screen closed";

    arm();
    press("Quit(Open)");
    EXPECT_EQ(resets, 1) << "opening the quit panel does not";
    press("Quit(No)");
    EXPECT_EQ(resets, 2);

    arm();
    run(2 + 2 + 0.1);
    ASSERT_TRUE(shown("Fuel_Panel"));
    EXPECT_EQ(resets, 3) << "fuel-end window";
    run(FuelTank::kRefillSeconds + 0.1);
    arm();
    press("OnClickFuelFill");
    EXPECT_EQ(resets, 4) << "refill";
}

}  // namespace
}  // namespace game::test
