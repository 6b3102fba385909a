/*
 * Tests how a list item turns its drawn children into a single bitmap: when the picture is made,
 * its size and place, transparency and smoothing, what becomes of the live children, and what
 * release frees. Lists come from the shared fixture or from pictureList(), whose items hold two
 * shapes and a scaled photo. The picture exists only once the list is on the stage, so a test
 * places the list first and then reads the item's children and pixels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "tests/app/view/ScrollingListFixture.h"

using namespace frettle;
using namespace frettle::listtest;

namespace {

// Two 10 × 10 squares with a gap between them, and a black-and-white picture enlarged 20 times.
class PictureItem : public ScrollingListItem {
public:
    // The base call comes first and takes the dispatcher by move, so the parameter is empty
    // afterwards. The three children added here, two squares and the photo, are the 3 that the
    // test of live children counts.
    void init(DispatcherPtr dispatcher, int index, const EventData& entry,
              const rt::Rect& displayRect,
              const std::shared_ptr<ScrollingListView>& owner) override {
        ScrollingListItem::init(std::move(dispatcher), index, entry, displayRect, owner);
        for (double x : {0.0, 30.0}) {
            auto s = rt::Shape::create();
            s->graphics().beginFill(0xD64545);
            s->graphics().drawRect(x, 0, 10, 10);
            addChild(s);
        }
        // Two pixels scaled by 20 fill x 0 to 40 and y 20 to 40. With the squares at y 0 to 10 the
        // whole item measures 40 × 40.
        auto pixels = rt::BitmapData::create(2, 1);
        pixels->setPixel32(0, 0, 0xFF000000);
        pixels->setPixel32(1, 0, 0xFFFFFFFF);
        photo = rt::Bitmap::create(pixels, "photo");
        photo->setSmoothing(entry.getOr<bool>("photoSmoothing", true));
        photo->setScale(20);
        photo->setPosition(0, 20);
        addChild(photo);
    }
    rt::BitmapPtr photo;
};

struct CachedItems : ListHost {
    ScrollingListViewPtr pictureList(ScrollingListOptions options, bool photoSmoothing = true) {
        options.items = std::vector<EventData>{EventData{{"photoSmoothing", photoSmoothing}}};
        options.spacing = 100;
        auto list = ScrollingListView::create(
            dispatcher, ScrollingListItemClass::of<PictureItem>("PictureItem"), {0, 0, 100, 400},
            std::move(options));
        screen->addChild(list);
        return list;
    }
    static PictureItem& first(const ScrollingListViewPtr& list) {
        return dynamic_cast<PictureItem&>(*list->getChildItem(0));
    }
};

// Fractions of a pixel are cut, not rounded: 100.7 × 80.4 gives a picture of 100 × 80. It sits at
// (5, 3), where the drawing starts, so the item does not shift.
TEST_F(CachedItems, AShownItemIsOnePictureOfItsWholePixelBounds) {
    auto list = makeList(
        {EventData{{"x0", 5.0}, {"y0", 3.0}, {"w", 100.7}, {"h", 80.4}, {"color", 0x0072CE}}},
        {.spacing = 100});
    auto& item = dynamic_cast<ScrollingListItem&>(*list->getChildItem(0));
    ASSERT_EQ(item.numChildren(), 1);
    const auto& picture = item.cachedPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(item.getChildAt(0), picture);
    EXPECT_EQ(picture->bitmapData()->width(), 100);
    EXPECT_EQ(picture->bitmapData()->height(), 80);
    EXPECT_DOUBLE_EQ(picture->x(), 5);
    EXPECT_DOUBLE_EQ(picture->y(), 3);
    EXPECT_TRUE(picture->smoothing());
    EXPECT_EQ(picture->bitmapData()->getPixel32(50, 40), 0xFF0072CEu);
}

TEST_F(CachedItems, ThePictureIsTransparentWhereTheItemDrawsNothing) {
    auto list = pictureList({});
    const auto& data = first(list).cachedPicture()->bitmapData();
    EXPECT_EQ(data->width(), 40);
    EXPECT_EQ(data->height(), 40);
    EXPECT_EQ(data->getPixel32(5, 5), 0xFFD64545u);
    // x 20 lies in the gap between the squares, which end at 10 and start again at 30; the shift
    // leaves only the alpha.
    EXPECT_EQ(data->getPixel32(20, 5) >> 24, 0u);
    EXPECT_EQ(data->getPixel32(35, 5), 0xFFD64545u);
}

TEST_F(CachedItems, LiveChildrenAreDroppedOrOnlyHidden) {
    struct Case {
        bool cache, remove;
        int liveChildren;  // children other than the picture
        bool liveVisible;
    };
    // Without caching, the remove setting has no effect: all three children stay and remain
    // visible.
    for (const Case& c :
         {Case{true, true, 0, false}, Case{true, false, 3, false}, Case{false, true, 3, true}}) {
        auto list =
            pictureList({.cacheChildrenAsBitmaps = c.cache, .removeCachedChildren = c.remove});
        auto& item = first(list);
        EXPECT_EQ(item.cachedPicture() != nullptr, c.cache);
        int live = 0;
        for (const auto& child : item.children()) {
            if (child == item.cachedPicture()) continue;
            ++live;
            EXPECT_EQ(child->visible(), c.liveVisible);
        }
        EXPECT_EQ(live, c.liveChildren) << c.cache << c.remove;
        list->release();
    }
}

TEST_F(CachedItems, AnItemIsDrawnWhenFirstShownAndOnlyThen) {
    auto list = ScrollingListView::create(dispatcher, boxClass(), {0, 0, 100, 400},
                                          {.spacing = 100, .items = boxes(2)});
    auto& item = dynamic_cast<ScrollingListItem&>(*list->getChildItem(0));
    EXPECT_EQ(item.cachedPicture(), nullptr);
    screen->addChild(list);
    auto picture = item.cachedPicture();
    ASSERT_NE(picture, nullptr);
    // Leaving the stage and returning must keep the same picture object, not draw a second one.
    list->removeFromParent();
    screen->addChild(list);
    EXPECT_EQ(item.cachedPicture(), picture);
    EXPECT_EQ(item.numChildren(), 1);
}

TEST_F(CachedItems, PicturesInsideAreFilteredAsTheListSays) {
    struct Case {
        bool listSmoothing;
        bool photoSmoothing;
    };
    // The two settings differ in both cases, so the result shows which one counts: while the
    // picture is drawn, the list's setting wins over the photo's own.
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        auto list =
            pictureList({.removeCachedChildren = false, .smoothCachedChildren = c.listSmoothing},
                        c.photoSmoothing);
        const auto& data = first(list).cachedPicture()->bitmapData();
        // Along the photo's middle row: pure black and white, or grey where they meet.
        int blended = 0;
        for (int x = 0; x < 40; ++x) {
            // Row 30 is halfway down the photo, whose black and white halves meet at x 20.
            std::uint32_t p = data->getPixel32(x, 30);
            if (p != 0xFF000000u && p != 0xFFFFFFFFu) ++blended;
        }
        EXPECT_EQ(blended > 0, c.listSmoothing) << blended;
        EXPECT_EQ(first(list).photo->smoothing(), c.photoSmoothing);  // its own setting is kept
        list->release();
    }
}

TEST_F(CachedItems, ReleaseFreesThePicture) {
    auto list = makeList(boxes(2), {.spacing = 100});
    // Holding the item lets it be inspected after the list is released, while the weak pointer
    // shows whether anything still owns the pixels.
    auto item = std::dynamic_pointer_cast<ScrollingListItem>(list->getChildItem(1));
    std::weak_ptr<rt::BitmapData> pixels = item->cachedPicture()->bitmapData();
    list->release();
    EXPECT_EQ(item->cachedPicture(), nullptr);
    EXPECT_EQ(item->numChildren(), 0);
    EXPECT_EQ(item->owner(), nullptr);
    EXPECT_EQ(item->dispatcher(), nullptr);
    EXPECT_TRUE(pixels.expired());
}

TEST_F(CachedItems, AnItemThatDrawsNothingStaysLive) {
    // A width of 0.5 cuts down to 0 whole pixels, so no picture is made and the box stays as the
    // one child.
    auto list = makeList({EventData{{"w", 0.5}, {"h", 80.0}}}, {.spacing = 100});
    auto& item = dynamic_cast<ScrollingListItem&>(*list->getChildItem(0));
    EXPECT_EQ(item.cachedPicture(), nullptr);
    EXPECT_EQ(item.numChildren(), 1);
}

}  // namespace
