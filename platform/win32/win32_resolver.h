// The DNS look-ups of the resolver port on Windows, through Winsock's
// GetAddrInfoW and GetNameInfoW.
//
// Each look-up makes the system's blocking call on a thread of its own and
// then posts what it found to a message-only window of the UI thread, where
// its callback runs in the message loop. A look-up let go is only forgotten:
// its thread ends by itself when the system's call returns, and what it
// posts then finds no one waiting. Handles the look-ups alone; nothing is
// retried here.
#pragma once

#include <memory>

#include "platform/resolver.h"

namespace velumo::win32 {

class Win32Resolver : public Resolver {
 public:
  /// Made on the UI thread, whose message loop receives the answers. Throws
  /// velumo::Error when its window cannot be made.
  Win32Resolver();
  /// Forgets every look-up under way: none of their callbacks is called.
  ~Win32Resolver() override;
  Win32Resolver(const Win32Resolver&) = delete;
  Win32Resolver& operator=(const Win32Resolver&) = delete;

  // ^Resolver
  std::unique_ptr<Lookup> addresses(TextView host, Found found) override;
  std::unique_ptr<Lookup> names(TextView address, Found found) override;

 private:
  struct Inbox;
  class Hold;
  std::shared_ptr<Inbox> inbox_;
};

}  // namespace velumo::win32
