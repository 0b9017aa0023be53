#pragma once

#include <functional>

class IBrokerClient;

// Runs the caller's event loop until `done` holds or `seconds` pass, and says whether it holds.
// What `done` looks at changes only with what the client tells, so it is checked after each of
// the client's signals.
bool WaitOnClient(IBrokerClient& client, const std::function<bool()>& done, int seconds);
