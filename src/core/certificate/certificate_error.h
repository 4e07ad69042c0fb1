#pragma once
#include <stdexcept>

namespace velmora {

// A certificate could not be built or delivered; the message tells the user why, in German.
class CertificateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace velmora
