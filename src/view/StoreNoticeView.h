#pragma once

#include <string>

#include "runtime/display/DisplayContainer.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"
#include "runtime/event/EventDispatcher.h"

namespace frettle {

// What the app tells the user about its stored data, drawn in the top layer: a paper card near
// the top that damaged data was kept aside (closed with a tap), and a quiet strip along the
// bottom for as long as saving is paused. Only the card takes taps, and only on itself.
class StoreNoticeView {
public:
    explicit StoreNoticeView(rt::DisplayContainerPtr layer);
    ~StoreNoticeView();
    StoreNoticeView(const StoreNoticeView&) = delete;
    StoreNoticeView& operator=(const StoreNoticeView&) = delete;

    void showMessage(const std::string& text);
    void hideMessage();
    bool messageShown() const { return _card->visible(); }
    const std::string& messageText() const { return _message->text(); }
    const rt::DisplayContainer& card() const { return *_card; }

    void showBanner(const std::string& text);
    void hideBanner();
    bool bannerShown() const { return _banner->visible(); }
    const std::string& bannerText() const { return _bannerText->text(); }

    // Fits both to the current screen.
    void layout();
    void release();

private:
    void layoutCard();
    void layoutBanner();

    rt::DisplayContainerPtr _layer;
    rt::DisplayContainerPtr _card, _banner;
    rt::ShapePtr _cardShape, _bannerShape;
    rt::TextFieldPtr _message, _ok, _bannerText;
    rt::Connection _tap;
};

}  // namespace frettle
