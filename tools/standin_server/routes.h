#pragma once
// The HTTP face of the stand-in server: the REST endpoints the application calls and the
// /_control endpoints through which tests and the demo set up codes, faults and read the log.
#include <httplib.h>

#include "state.h"

namespace standin {

// `state` must outlive `server`.
void install_routes(httplib::Server& server, State& state);

}  // namespace standin
