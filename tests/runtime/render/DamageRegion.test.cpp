/*
 * Tests the set of changed rectangles: reset gives the target and empties the set, add rounds,
 * clips and merges rectangles, and the queries then answer for the pieces kept.
 */
#include "runtime/render/DamageRegion.h"

#include <gtest/gtest.h>

using namespace rt;

namespace {

TEST(DamageRegion, RoundsOutAndClipsToTheTarget) {
    DamageRegion d;
    d.reset({0, 0, 100, 50});
    // Spans x 10.4 to 20.6 and y 5.6 to 9.6, so rounding outward gives 10 to 21 and 5 to 10. The
    // NaN and the outside rectangle below leave no piece.
    d.add({10.4, 5.6, 10.2, 4});
    d.add({90, 40, 50, 50});
    d.add({std::nan(""), 0, 5, 5});
    d.add({200, 200, 5, 5});
    ASSERT_EQ(d.rects().size(), 2u);
    EXPECT_EQ(d.rects()[0], (Rect{10, 5, 11, 5}));
    EXPECT_EQ(d.rects()[1], (Rect{90, 40, 10, 10}));
}

TEST(DamageRegion, MergesNeighboursButKeepsDistantPiecesApart) {
    DamageRegion d;
    d.reset({0, 0, 1000, 1000});
    d.add({0, 0, 10, 10});
    d.add({10, 0, 10, 10});  // touching: one piece
    d.add({500, 500, 10, 10});
    ASSERT_EQ(d.rects().size(), 2u);
    EXPECT_EQ(d.rects()[0], (Rect{0, 0, 20, 10}));
    EXPECT_TRUE(d.intersects({505, 505, 1, 1}));
    EXPECT_FALSE(d.intersects({100, 100, 50, 50}));
    EXPECT_EQ(d.bounds(), (Rect{0, 0, 510, 510}));
}

TEST(DamageRegion, ContainsOnlyWhatOnePieceHolds) {
    DamageRegion d;
    d.reset({0, 0, 1000, 1000});
    d.add({0, 0, 100, 100});
    d.add({500, 0, 100, 100});
    EXPECT_TRUE(d.contains({0, 0, 100, 100}));
    EXPECT_TRUE(d.contains({510, 10, 20.5, 20}));
    EXPECT_FALSE(d.contains({90, 0, 20, 10}));   // sticks out of its piece
    EXPECT_FALSE(d.contains({50, 0, 500, 10}));  // spans both pieces and the gap
    EXPECT_FALSE(d.contains({700, 700, 5, 5}));
}

TEST(DamageRegion, ManyPiecesBecomeTheirUnion) {
    DamageRegion d;
    d.reset({0, 0, 1000, 1000});
    // One more than the limit. The expected 805 is the last piece's start plus its size, 800 + 5,
    // so the limit is 8 here and nine pieces are added.
    for (int i = 0; i <= int(DamageRegion::MAX_RECTS); ++i) d.add({i * 100.0, i * 100.0, 5, 5});
    ASSERT_EQ(d.rects().size(), 1u);
    EXPECT_EQ(d.rects()[0], (Rect{0, 0, 805, 805}));
    d.reset({0, 0, 10, 10});
    EXPECT_TRUE(d.empty());
    d.addAll();
    EXPECT_EQ(d.bounds(), (Rect{0, 0, 10, 10}));
}

}  // namespace
