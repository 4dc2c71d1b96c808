#pragma once

namespace calyra {

// SIGTERM, SIGINT and SIGHUP end the run through the event loop, so that the settings are written
// and mpv is shut down as on a normal close. Call once, after the application object exists.
void quitOnTerminationSignals();

} // namespace calyra
