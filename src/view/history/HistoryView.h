#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/time/Timers.h"
#include "runtime/tween/Timeline.h"
#include "src/controller/GestureController.h"
#include "src/event/EventData.h"
#include "src/model/WorryList.h"
#include "src/toolkit/ui/button/Button.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/AppView.h"
#include "src/view/ScrollingListView.h"

namespace frettle {

class HistoryListItem;
class HistoryDetailView;

// The archived worries, one row each in the order they were put away. A row swiped left shows
// its delete button; tapping that deletes the worry, and a strip offers Undo for a few seconds.
// Tapping a row slides its detail page in over the list; Back slides it out again. An empty
// archive shows a panel instead, and any tap leads home.
class HistoryView : public AppView {
public:
    std::optional<std::string> flurryTrackingId() const override {
        return FlurryTrackingId::HISTORY_SCREEN;
    }
    std::optional<std::string> gaTrackingId() const override {
        return GATrackingId::HISTORY_SCREEN;
    }

    static inline const std::string ASSET = "HistoryAsset";
    static inline const std::string DATA_ERROR = "REviewView expects a worry object in view data";
    static inline const std::string ITEM_COUNT = "ITEM_COUNT";
    static inline const std::string WORRY_ID = "WORRY_ID";
    static inline const std::string GA_DETAIL = "History - Worry";
    static constexpr double DETAIL_SLIDE_SECONDS = 0.6;
    static constexpr double NO_HISTORY_BG_MARGIN = 106;
    static constexpr double NO_HISTORY_OK_MARGIN = 54;
    // How long a delete can be taken back.
    static constexpr std::int64_t UNDO_MS = 5000;
    static inline const std::string TITLE = "History";
    static inline const std::string OPEN_ACTION = "Open";
    static inline const std::string DELETE_ACTION = "Delete";
    static inline const std::string PRESS_ACTION = "press";

    enum class DragDirection { NONE, X, Y };

    HistoryView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data);
    ~HistoryView() override;

    void onViewDisplayed() override;
    void onKeyboardBack() override;
    void release() override;

    const WorryList::Worries& worries() const { return _worries; }
    const std::shared_ptr<ScrollingListView>& worriesListView() const { return _list; }
    const std::shared_ptr<GestureController>& gestureController() const { return _gestures; }
    const std::shared_ptr<HistoryDetailView>& detailView() const { return _detailView; }
    const std::shared_ptr<Button>& backButton() const { return _backButton; }
    const std::shared_ptr<Button>& undoButton() const { return _undoButton; }
    const rt::DisplayContainerPtr& asset() const { return _root; }
    DragDirection lockedDragDirection() const { return _lockedDragDirection; }
    std::shared_ptr<HistoryListItem> row(int index) const;
    bool noHistoryShowing() const;
    bool undoShowing() const;

    // The Back button's or the back key's action.
    void back();

private:
    void addConstraints();
    void showWorries(WorryList::Worries worries);
    std::vector<EventData> itemRecords() const;
    void onWorryListUpdated(rt::Event& event);
    void buildList();
    // Rows near the list's window are built and shown, the others hidden.
    void revealRows();
    void onDragStart();
    void onDragMove(const rt::Point& delta, const rt::Point& velocity);
    void onDragEnd(const rt::Point& delta, const rt::Point& velocity);
    void applyDrag(const rt::Point& delta);
    void onDragTap();
    // A row opened or deleted, by a tap or its record's action.
    void openRow(const std::shared_ptr<HistoryListItem>& row);
    void deleteRow(const std::shared_ptr<HistoryListItem>& row);
    void makeRecords();
    void recordRows();
    void clearRecords();
    void onKeyDown(rt::Event& event);
    // The keyboard's ring on a row scrolls the list so that the row and its neighbours show:
    // the rows beyond the window are hidden, and Tab reaches only what shows.
    void onFocusChanged(rt::DisplayObject* focused);
    void scrollToShow(int index);
    void deleteWorry(const WorryPtr& worry);
    void showUndo(bool show);
    void onUndo();
    void openDetail(const WorryPtr& worry);
    void closeDetail();
    void slideDetail(bool in);
    void trackList();
    void tapped(const std::string& category, const std::string& label,
                const std::optional<std::string>& worryId);
    void releaseDetail();

    rt::DisplayContainerPtr _root;
    rt::DisplayContainerPtr _bg, _noHistory, _undoStrip;
    rt::DisplayObjectPtr _header;
    std::shared_ptr<Button> _backButton, _undoButton;
    WorryList::Worries _worries;
    std::shared_ptr<ScrollingListView> _list;
    rt::Connection _scrolled;
    std::shared_ptr<GestureController> _gestures;
    DragDirection _lockedDragDirection = DragDirection::NONE;
    std::shared_ptr<HistoryListItem> _lockedDragItem;
    std::shared_ptr<HistoryListItem> _lastListItemDragged;
    std::shared_ptr<HistoryDetailView> _detailView;
    rt::TimelinePtr _detailSlide;
    bool _holdsLock = false;
    // The worry last deleted and where it stood, while Undo is offered.
    WorryPtr _deleted;
    std::size_t _deletedIndex = 0;
    rt::ScopedTimer _undoTimer;
    rt::Connection _listUpdated;
    rt::Connection _keys;
    rt::Connection _focusFollow;
    rt::Connection _placed;
    std::vector<rt::Connection> _presses;
    std::vector<rt::Connection> _drags;
};

}  // namespace frettle
