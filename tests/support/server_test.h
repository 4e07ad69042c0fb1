#pragma once
// A GoogleTest suite that shares one stand-in server; faults and the request log are cleared
// before every test.
#include <gtest/gtest.h>

#include <memory>

#include "support/standin_server.h"

namespace velmora::testing {

class ServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<StandinServer>(); }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override {
        server().clear_faults();
        server().clear_requests();
    }
    static StandinServer& server() { return *server_; }

private:
    static inline std::unique_ptr<StandinServer> server_;
};

}  // namespace velmora::testing
