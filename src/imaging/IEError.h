#pragma once
// Errors raised by the image engine. Operations on pixels report failure by doing nothing;
// file input/output and size limits raise these.

#include <stdexcept>
#include <string>
#include <utility>

namespace pictaro {

class IEError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file could not be decoded (corrupt, truncated, unsupported variant, or beyond the limits).
// The message is what is shown (it names the file when the reader knew it); the reason says
// only why, so that a caller wrapping the error in its own words need not cut up the message.
class IEReadError : public IEError {
 public:
  // An error whose message is its reason.
  explicit IEReadError(const std::string& reason) : IEError(reason), m_reason(reason) {}
  IEReadError(const std::string& message, std::string reason) : IEError(message), m_reason(std::move(reason)) {}

  const std::string& reason() const { return m_reason; }

 private:
  std::string m_reason;
};

// A file could not be encoded or written.
class IEWriteError : public IEError {
 public:
  using IEError::IEError;
};

}  // namespace pictaro
