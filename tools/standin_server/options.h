#pragma once
// Command line of the stand-in server.
#include <stdexcept>
#include <string>

namespace standin {

struct Options {
    int port = 0;  // 0: any free port
    std::string user = "demo";
    std::string password = "velmora-demo";
    std::string token;  // empty: a random one is made at start
    std::string firstname = "Erika";
    std::string lastname = "Mustermann";
    std::string telephone = "0123 456789";
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Options parse_options(int argc, char** argv);
std::string usage_text();
std::string random_token();

}  // namespace standin
