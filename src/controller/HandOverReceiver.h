#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/platform/HandOverSocket.h"
#include "runtime/time/Timers.h"
#include "runtime/util/Connection.h"
#include "src/core/AppComponent.h"

namespace frettle {

// Carries out what `frettle add` and `frettle import` hand to the running app over the data
// folder's hand-over socket, through the app's own requests, so that screens and lists change
// at once. Requests wait until start-up has loaded the lists, and each is answered only once
// the settings store has made its change durable.
//
// pump() runs on the app's thread: whenever the socket wakes the host, and every few
// milliseconds while requests wait.
class HandOverReceiver : public AppComponent {
public:
    static constexpr std::int64_t WAIT_POLL_MS = 2;

    HandOverReceiver(DispatcherPtr dispatcher, std::unique_ptr<rt::HandOverSocket> socket);
    ~HandOverReceiver() override;
    // Closes the socket; requests still waiting are answered that the app has closed.
    void release() override;

    void pump();
    // Requests taken and not yet answered.
    std::size_t waiting() const { return _early.size() + _unsettled.size(); }

private:
    struct Unsettled {
        rt::HandOverRequestPtr request;
        std::string message;
    };
    void handle(rt::HandOverRequestPtr request);
    std::string add(const std::string& text);
    std::string importLists(const std::string& exportText);
    void answerSettled();
    void keepPolling();

    std::unique_ptr<rt::HandOverSocket> _socket;
    bool _listsLoaded = false;
    std::vector<rt::HandOverRequestPtr> _early;  // before start-up loaded the lists
    std::vector<Unsettled> _unsettled;           // done, waiting for the store's writer
    rt::Connection _startUp;
    rt::ScopedTimer _poll;
};

}  // namespace frettle
