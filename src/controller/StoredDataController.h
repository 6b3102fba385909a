#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/store/LocalStore.h"
#include "runtime/time/Timers.h"
#include "src/core/AppComponent.h"

namespace frettle {

class StoreNoticeView;

// Tells the user what became of their stored data: once, after start-up read everything, that
// damaged data was kept aside (and where) or that the PIN could not be read; and for as long as
// the store cannot take changes, that saving is paused and why. While it is paused the waiting
// changes are tried again every RETRY_MS. Registered as STORED_DATA.
class StoredDataController : public AppComponent {
public:
    static constexpr std::int64_t RETRY_MS = 3000;

    StoredDataController(DispatcherPtr dispatcher, rt::DisplayContainerPtr layer);
    ~StoredDataController() override;
    void release() override;

    const StoreNoticeView& view() const { return *_view; }
    StoreNoticeView& view() { return *_view; }

    // The words, for what happened and for why saving waits.
    static std::string messageFor(const std::vector<rt::StoreNotice>& notices);
    static std::string bannerFor(const std::optional<rt::WriteProblem>& problem);

private:
    void showPaused();
    void retry();

    std::unique_ptr<StoreNoticeView> _view;
    std::vector<rt::Connection> _connections;
    rt::ScopedTimer _retry;
};

}  // namespace frettle
