#pragma once
// Errors raised by the image engine. Operations on pixels report failure by doing nothing;
// file input/output and size limits raise these.

#include <stdexcept>
#include <string>

namespace pictaro {

class IEError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file could not be decoded (corrupt, truncated, unsupported variant, or beyond the limits).
class IEReadError : public IEError {
 public:
  using IEError::IEError;
};

// A file could not be encoded or written.
class IEWriteError : public IEError {
 public:
  using IEError::IEError;
};

}  // namespace pictaro
