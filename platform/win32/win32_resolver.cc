/*
 * Runs each DNS look-up on a detached thread and brings its answer back to the UI thread.
 * Inbox::start numbers the look-up, files its callback under that number and starts the thread,
 * which puts its Answer in the shared Mailbox and posts the number to the inbox's window.
 * window_proc then calls found, which pairs answer and callback by number and runs the callback.
 * The Mailbox is touched by both sides under its lock; the waiting callbacks belong to the UI
 * thread and have no lock. A thread holds the Mailbox but not the Inbox, so it can finish after
 * the resolver is gone.
 */
#include "platform/win32/win32_resolver.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/rules/event_boundary.h"
#include "platform/rules/translate.h"
#include "platform/win32/message_window.h"
#include "platform/win32/wide_text.h"

namespace velumo::win32 {
namespace {

constexpr const wchar_t* kInboxClass = L"VelumoResolverInbox";
// Posted to the inbox when a look-up's thread has found its answer; wparam is its number.
constexpr UINT kFound = WM_APP + 2;

// Either the texts found or, in failure, why there are none. Both are empty when the calls
// succeeded but gave no text, which found() turns into a failure.
struct Answer {
  std::vector<Text> answers;
  Text failure;
};

// What the threads share with the UI thread: the window to post to (null
// once the resolver is gone) and the answers not yet taken.
struct Mailbox {
  std::mutex lock;
  HWND window = nullptr;
  std::map<std::uint64_t, Answer> answers;

  // Runs on the look-up's thread. The lock is held across the post, so ~Inbox cannot destroy the
  // window between the check and PostMessageW. The answer is stored first, so it is there when the
  // message is handled.
  void post(std::uint64_t number, Answer answer) {
    const std::lock_guard hold(lock);
    if (!window) return;
    answers.emplace(number, std::move(answer));
    PostMessageW(window, kFound, static_cast<WPARAM>(number), 0);
  }
};

// The system's words for a Winsock failure.
Text failure_words(int code) { return system_message(static_cast<unsigned long>(code)); }

Answer look_up_addresses(const std::wstring& host) {
  ADDRINFOW hints{};
  hints.ai_family = AF_UNSPEC;
  // One socket type, since the system may otherwise list an address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  ADDRINFOW* list = nullptr;
  const int code = GetAddrInfoW(host.c_str(), nullptr, &hints, &list);
  if (code != 0) return {{}, failure_words(code)};
  Answer answer;
  for (ADDRINFOW* at = list; at; at = at->ai_next) {
    wchar_t text[NI_MAXHOST] = {};
    if (GetNameInfoW(at->ai_addr, static_cast<socklen_t>(at->ai_addrlen), text, NI_MAXHOST, nullptr,
                     0, NI_NUMERICHOST) == 0) {
      Text address = to_utf8(text);
      bool seen = false;
      // A list of A, B, A gives A, B: the system's order is kept and the repeat dropped.
      for (const Text& known : answer.answers) seen = seen || known == address;
      if (!seen) answer.answers.push_back(std::move(address));
    }
  }
  FreeAddrInfoW(list);
  return answer;
}

Answer look_up_name(const std::wstring& address) {
  ADDRINFOW hints{};
  // Takes numeric addresses alone: a host name fails at once instead of starting a look-up of its
  // own.
  hints.ai_flags = AI_NUMERICHOST;
  ADDRINFOW* list = nullptr;
  int code = GetAddrInfoW(address.c_str(), nullptr, &hints, &list);
  if (code != 0) return {{}, "not an IP address"};
  wchar_t name[NI_MAXHOST] = {};
  // NI_NAMEREQD makes an address without a name a failure; otherwise the call would succeed with
  // the address itself as the name.
  code = GetNameInfoW(list->ai_addr, static_cast<socklen_t>(list->ai_addrlen), name, NI_MAXHOST,
                      nullptr, 0, NI_NAMEREQD);
  FreeAddrInfoW(list);
  if (code != 0) return {{}, failure_words(code)};
  return {{to_utf8(name)}, ""};
}

}  // namespace

// The UI thread's side: the message-only window the answers come to, and
// the look-ups waiting there.
struct Win32Resolver::Inbox : std::enable_shared_from_this<Inbox> {
  Inbox();
  ~Inbox();
  Inbox(const Inbox&) = delete;
  Inbox& operator=(const Inbox&) = delete;

  std::unique_ptr<Lookup> start(std::function<Answer()> work, Found found);
  void found(std::uint64_t number);
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HWND window = nullptr;
  std::shared_ptr<Mailbox> mailbox = std::make_shared<Mailbox>();
  std::map<std::uint64_t, Found> waiting;
  std::uint64_t next = 1;
};

// The caller's hold on a look-up: letting go of it forgets the look-up.
class Win32Resolver::Hold : public Lookup {
 public:
  Hold(std::weak_ptr<Inbox> inbox, std::uint64_t number)
      : inbox_(std::move(inbox)), number_(number) {}
  ~Hold() override;
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  std::weak_ptr<Inbox> inbox_;
  std::uint64_t number_;
};

Win32Resolver::Inbox::Inbox() {
  window = make_message_window(kInboxClass, window_proc, this, "DNS answers");
  mailbox->window = window;
}

// Clearing the window under the lock makes later posts drop their answers. GWLP_USERDATA is
// cleared before DestroyWindow, so messages sent during the destruction go to DefWindowProcW and
// not to a dying inbox.
Win32Resolver::Inbox::~Inbox() {
  {
    const std::lock_guard hold(mailbox->lock);
    mailbox->window = nullptr;
  }
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
}

std::unique_ptr<Lookup> Win32Resolver::Inbox::start(std::function<Answer()> work, Found on_found) {
  const std::uint64_t number = next++;
  waiting.emplace(number, std::move(on_found));
  try {
    std::thread([work = std::move(work), box = mailbox, number] {
      WSADATA data;
      const bool started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
      Answer answer = started ? work() : Answer{{}, "Winsock did not start"};
      // Winsock counts its start-ups, so each one that succeeded is matched by one clean-up, after
      // the work.
      if (started) WSACleanup();
      box->post(number, std::move(answer));
    }).detach();
  } catch (const std::system_error& error) {
    waiting.erase(number);
    throw Error(tr("starting a DNS look-up"), error.what());
  }
  return std::make_unique<Hold>(weak_from_this(), number);
}

void Win32Resolver::Inbox::found(std::uint64_t number) {
  Answer answer;
  {
    const std::lock_guard hold(mailbox->lock);
    auto at = mailbox->answers.find(number);
    if (at == mailbox->answers.end()) return;
    answer = std::move(at->second);
    // Taken out before the callback is sought, so the answer of a look-up let go does not stay in
    // the mailbox.
    mailbox->answers.erase(at);
  }
  auto at = waiting.find(number);
  if (at == waiting.end()) return;  // let go before its answer came
  // Moved out and erased before the call: the callback may drop its Hold, whose erase then finds
  // nothing, or start another look-up that changes the map.
  const Found on_found = std::move(at->second);
  waiting.erase(at);
  if (answer.answers.empty() && answer.failure.empty()) answer.failure = tr("no answer");
  on_found(std::move(answer.answers), std::move(answer.failure));
}

LRESULT CALLBACK Win32Resolver::Inbox::window_proc(HWND window, UINT message, WPARAM wparam,
                                                   LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    // Keeps the inbox pointer with the window. Messages that come before this one, or after ~Inbox
    // has cleared it, get the default handling.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* inbox = reinterpret_cast<Inbox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!inbox || message != kFound) return DefWindowProcW(window, message, wparam, lparam);
  // A callback may end the resolver: the inbox lives until this returns.
  const std::shared_ptr<Inbox> keep = inbox->shared_from_this();
  run_guarded([&] { inbox->found(static_cast<std::uint64_t>(wparam)); });
  return 0;
}

// Belongs on the UI thread, as waiting has no lock. The look-up's thread runs on, and found()
// later drops its answer.
Win32Resolver::Hold::~Hold() {
  if (const std::shared_ptr<Inbox> inbox = inbox_.lock()) {
    inbox->waiting.erase(number_);
  }
}

Win32Resolver::Win32Resolver() : inbox_(std::make_shared<Inbox>()) {}

Win32Resolver::~Win32Resolver() = default;

std::unique_ptr<Lookup> Win32Resolver::addresses(TextView host, Found found) {
  return inbox_->start([host = to_wide(host)] { return look_up_addresses(host); },
                       std::move(found));
}

std::unique_ptr<Lookup> Win32Resolver::names(TextView address, Found found) {
  return inbox_->start([address = to_wide(address)] { return look_up_name(address); },
                       std::move(found));
}

}  // namespace velumo::win32
