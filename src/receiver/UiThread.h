#pragma once
// Receiver requests run off the UI thread and hand their results back through a poster.
#include <functional>

namespace kestrova {

// Runs a callable later on the UI thread: a queued call in the shell, a drained queue in tests. It must
// only queue, never run the callable at once or wait for the UI thread.
using PostToUi = std::function<void(std::function<void()>)>;

}  // namespace kestrova
