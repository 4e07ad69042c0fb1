// Stand-in for the office's REST server, for the demo and the tests. Listens on 127.0.0.1 only.
#include <httplib.h>
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "options.h"
#include "routes.h"
#include "state.h"

namespace {
// Enough for every client that keeps its connection open (each holds one thread while idle).
constexpr std::size_t kThreads = 64;
}  // namespace

int main(int argc, char** argv) {
    standin::Options options;
    try {
        options = standin::parse_options(argc, argv);
    } catch (const standin::UsageError& error) {
        if (*error.what()) std::cerr << error.what() << "\n";
        std::cerr << standin::usage_text();
        return *error.what() ? 2 : 0;
    }

    // SIGTERM/SIGINT are taken by one waiting thread; every other thread inherits the block.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    standin::State state({options.user, options.password, options.token, options.firstname, options.lastname,
                          options.telephone});
    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    server.set_keep_alive_max_count(1000000);
    server.set_tcp_nodelay(true);
    standin::install_routes(server, state);

    int port = options.port;
    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port <= 0) {
        std::cerr << "cannot listen on 127.0.0.1:" << options.port << "\n";
        return 1;
    }
    std::printf("listening on 127.0.0.1:%d\n", port);
    std::fflush(stdout);

    // Nothing is kept beyond the process, so a stop signal ends it at once instead of waiting
    // for idle keep-alive connections to time out.
    std::thread([stop_signals] {
        int signal_number = 0;
        sigwait(&stop_signals, &signal_number);
        std::fflush(stdout);
        std::_Exit(0);
    }).detach();

    server.listen_after_bind();
    std::cerr << "server stopped unexpectedly\n";
    return 1;
}
