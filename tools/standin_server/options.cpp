/*
 * Turns the command line into Options, starting from the struct's defaults and overwriting them
 * from option and value pairs. Bad input and a request for help both leave through UsageError; an
 * empty message marks the latter, and main then exits with 0 instead of 2.
 */
#include "options.h"

#include <cstdio>
#include <random>
#include <string_view>
#include <utility>

namespace standin {

std::string usage_text() {
    return "usage: velmora_standin_server [--port N] [--user NAME] [--password PW] [--token TOKEN]\n"
           "                              [--firstname F] [--lastname L] [--telephone T]\n";
}

std::string random_token() {
    std::random_device device;
    std::string token;
    for (int i = 0; i < 8; ++i) {
        // Eight hex digits plus the terminator; eight rounds give a token of 64 digits.
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
        token += part;
    }
    return token;
}

namespace {
int parse_port(const std::string& text) {
    std::size_t used = 0;
    int port = -1;
    try {
        port = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // Comparing lengths rejects trailing characters: "80x" uses 2 of 3. Empty text passes that
    // test with 0 of 0 but fails on port -1.
    if (used != text.size() || port < 0 || port > 65535) throw UsageError("invalid port: " + text);
    return port;
}
}  // namespace

Options parse_options(int argc, char** argv) {
    Options options;
    const std::pair<std::string_view, std::string*> texts[] = {
        {"--user", &options.user},           {"--password", &options.password}, {"--token", &options.token},
        {"--firstname", &options.firstname}, {"--lastname", &options.lastname}, {"--telephone", &options.telephone},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (name == "--help" || name == "-h") throw UsageError("");
        std::string* target = nullptr;
        for (const auto& [option, field] : texts)
            if (name == option) target = field;
        if (!target && name != "--port") throw UsageError("unknown option: " + std::string(name));
        if (i + 1 >= argc) throw UsageError("missing value for " + std::string(name));
        // Taken as it stands, even if it looks like an option.
        const std::string value = argv[++i];
        if (target) *target = value;
        else options.port = parse_port(value);
    }
    // After the loop, so an explicitly empty --token also gets a random one.
    if (options.token.empty()) options.token = random_token();
    return options;
}

}  // namespace standin
