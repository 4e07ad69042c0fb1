#include <cstdio>
#include <cstdlib>

#include "gui/app/application.h"

int main(int argc, char** argv) {
    const int status = velmora::gui::run_application(argc, argv);
    // The refresh thread may still wait for the server or sleep; ending here without running
    // static destructors keeps it from touching torn-down state.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
