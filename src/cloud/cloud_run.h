#pragma once

#include <functional>
#include <memory>

namespace tamsel::cloud {

class CloudDatabase;

/// One run of a cloud operation: its outcome flag, the requests still unanswered and the completion
/// to call once they have all answered. Touched only on the main thread; answer handlers on backend
/// threads hold it only to post their work over.
struct CloudRun
{
    /// True when the run starts; the failures of the run clear it and nothing sets it back.
    bool cloudOutcome = true;
    /// Requests (and nested runs) issued and not yet answered.
    int pending = 0;
    std::function<void(bool cloudOutcome)> completion;
    /// The database the run talks to, held until the run ends.
    std::shared_ptr<CloudDatabase> database;
};

} // namespace tamsel::cloud
