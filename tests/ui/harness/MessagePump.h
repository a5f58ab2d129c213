#pragma once
// The message loop of the program, run by hand: the tests handle what is queued for their thread
// the way the framework's loop does (the managers' filters and keys first, then translation and
// Unicode dispatch), without blocking for the next message. Windows only.

#include <functional>

namespace testutil {

// Handles every message queued for this thread; true when a quit message was among them (it is
// taken, as the program's loop would end on it, and the rest still run).
bool PumpMessages();

// Pumps, waiting for input in between, until `done` holds (true) or about `milliseconds` have
// passed (false). Timers are real, so a condition that a timer brings about is met here. A quit
// message met on the way sets `*quit` when it is given.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 2000, bool* quit = nullptr);

} // namespace testutil
