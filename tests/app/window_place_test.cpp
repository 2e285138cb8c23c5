/*
 * Checks where a dialog reopens. keptPlace returns the remembered rectangle, moved just enough to
 * lie within a screen when its middle is on one. Otherwise it falls back to the given place beside
 * the main window. besidePlace puts a rectangle to the right of the main window past a gap, pushed
 * inside the screen's usable room.
 */
#include "app/window_place.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

// Lets GoogleTest print a ScreenRect as "x,y widthxheight" when a comparison fails.
void PrintTo(const ScreenRect& r, std::ostream* out) {
    *out << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

namespace {

const ScreenRect beside{900, 100, 560, 300};
// Two screens side by side, the first with a panel at its top.
const std::vector<ScreenRect> screens{{0, 30, 1280, 770}, {1280, 0, 1920, 1080}};

}  // namespace

TEST(WindowPlace, AKeptPlaceOpensOnItsScreenOrBesideTheMainWindow) {
    // Over the right edge, 1000+500 passes 1280, so x becomes 1280−500 = 780. Under the panel, y
    // rises to 30. Over the bottom, 800+400 passes 1080, so y becomes 680. A rectangle whose
    // middle is off the usable area, that is larger than its screen, that has no positive size or
    // that sits at the ends of int goes beside instead.
    const struct {
        const char* name;
        ScreenRect kept;
        ScreenRect placed;
    } cases[] = {
        {"on the first screen", {300, 200, 500, 250}, {300, 200, 500, 250}},
        {"on the second", {1500, 600, 800, 400}, {1500, 600, 800, 400}},
        {"over the right edge, its middle on", {1000, 200, 500, 250}, {780, 200, 500, 250}},
        {"under the panel", {100, 0, 500, 250}, {100, 30, 500, 250}},
        {"over the bottom of the second", {2000, 800, 500, 400}, {2000, 680, 500, 400}},
        {"showing two pixels (another scaling)", {3198, 500, 560, 300}, beside},
        {"its middle in the panel", {1000, 0, 500, 40}, beside},
        {"off every screen", {-2000, -2000, 500, 250}, beside},
        {"larger than its screen", {0, 30, 1280, 800}, beside},
        {"the largest size", {0, 0, INT_MAX, INT_MAX}, beside},
        {"the largest place", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, beside},
        {"the smallest place", {INT_MIN, INT_MIN, 500, 250}, beside},
        {"no size", {300, 200, 0, 250}, beside},
        {"a negative size", {300, 200, 500, -250}, beside},
    };
    for (const auto& c : cases) EXPECT_EQ(keptPlace(c.kept, screens, beside), c.placed) << c.name;
    EXPECT_EQ(keptPlace({300, 200, 500, 250}, {}, beside), beside) << "no screen";
}

TEST(WindowPlace, BesideTheMainWindowAsFarAsTheScreenAllows) {
    const ScreenRect room{0, 30, 1280, 770};
    // x is 10+700+8 = 718, and y is that of the main window.
    EXPECT_EQ(besidePlace({10, 40, 700, 560}, 560, 300, 8, room), (ScreenRect{718, 40, 560, 300}));
    // 500+700+8 = 1208 would end at 1768, past 1280, so x becomes 1280−560 = 720. 600+300 passes
    // 30+770 = 800, so y becomes 500.
    EXPECT_EQ(besidePlace({500, 600, 700, 560}, 560, 300, 8, room), (ScreenRect{720, 500, 560, 300}));
    // x at −900+700+8 = −192 and y at −50 both lie before the room, so they are raised to 0 and
    // 30.
    EXPECT_EQ(besidePlace({-900, -50, 700, 560}, 560, 300, 8, room), (ScreenRect{0, 30, 560, 300}));
    EXPECT_EQ(besidePlace({10, 40, 700, 560}, 560, 300, 8, {}), (ScreenRect{718, 40, 560, 300})) << "no screen";
}
