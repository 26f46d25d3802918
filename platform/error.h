// The one error type that the platform operations raise.
//
// Rule for failures: nothing below the host traps them. An operation that
// fails throws `velumo::Error`; the error passes up through the scene update
// and the timer tick that ran it, unwinding their locals, to the host. The
// host catches it at its event boundary -- the place where the toolkit calls
// into our C++ code -- writes it as one line to stderr and keeps running.
// No error ever crosses a C callback.
#pragma once

#include <stdexcept>
#include <string>

namespace velumo {

class Error : public std::runtime_error {
 public:
  /// `action` says what failed and on what ("loading picture /a/b.jpg"),
  /// `reason` why, in the system's words ("No such file or directory").
  Error(std::string action, std::string reason);

  /// What failed, and on what.
  const std::string& action() const { return action_; }
  /// Why it failed.
  const std::string& reason() const { return reason_; }

 private:
  std::string action_;
  std::string reason_;
};

/// The error for a failed C library call: `reason` is strerror(errnum).
Error system_error(std::string action, int errnum);

}  // namespace velumo
