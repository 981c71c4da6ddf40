// After a service ended (closed its channel, or its process is gone) while the application holds
// contexts: a thread of the library's own looks for the next service and brings the contexts
// over as soon as it is there, so that an application that makes no call gets its pen back.
// A service that hangs is not watched for: its channel went on a timeout, and the next call
// tries again.
#pragma once

// Starts the watch unless one runs already or no context waits for a service. Called with no
// lock of the link held.
void WatchForNewService();
