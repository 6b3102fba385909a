#pragma once

#include <memory>
#include <string>

#include "runtime/display/Clip.h"
#include "runtime/tween/Timeline.h"
#include "src/core/AppComponent.h"
#include "src/view/home/IFrettleState.h"

namespace frettle {

class HomeView;

// Base of the badge states: keeps the state's running timeline and the parts every state moves,
// and swaps the badge between its live children and a snapshot picture of them.
class FrettleState : public IFrettleState, public std::enable_shared_from_this<FrettleState> {
public:
    FrettleState(HomeView& context, std::string name);
    ~FrettleState() override;
    FrettleState(const FrettleState&) = delete;
    FrettleState& operator=(const FrettleState&) = delete;

    const std::string& name() const override { return _name; }
    void onEnter(IFrettleState*) override {}
    void onExit(IFrettleState* newState) override;
    void onFrettleSignal(const FrettleSignalData&) override {}
    void onButton(rt::Event*) override {}
    void release() override;

    const rt::TimelinePtr& timeline() const { return _timeline; }
    bool released() const { return _context == nullptr; }

    // Draws the badge as it looks now into one picture, hides the badge's children and shows the
    // picture instead; the view keeps picture and pixels.
    void cacheContent();
    // Drops the picture (if any) and shows the badge's children again.
    void invalidateCache();

protected:
    void killTimeline();

    HomeView* context() const { return _context; }
    const DispatcherPtr& dispatcher() const { return _dispatcher; }
    const rt::DisplayContainerPtr& asset() const { return _asset; }
    // A part of the badge's content ("ring", "title.label").
    rt::DisplayObjectPtr part(const std::string& path) const;
    rt::ClipPtr button() const;

    rt::TimelinePtr _timeline;

private:
    HomeView* _context;
    std::string _name;
    DispatcherPtr _dispatcher;
    rt::DisplayContainerPtr _asset;
    rt::DisplayContainerPtr _content;
};

}  // namespace frettle
