#include "platform/win32/win_http.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/rules/event_boundary.h"
#include "platform/rules/translate.h"
#include "platform/rules/url_policy.h"
#include "platform/win32/message_window.h"
#include "platform/win32/wide_text.h"

namespace velumo::win32 {
namespace {

constexpr const wchar_t* kInboxClass = L"VelumoHttpInbox";
// Posted to the inbox when a request's thread has ended; wparam is its number.
constexpr UINT kEnded = WM_APP + 1;
// How much of a body is read at a time.
constexpr DWORD kPiece = 64 * 1024;

// A WinHTTP handle, closed with its owner.
class Handle {
 public:
  explicit Handle(HINTERNET handle) : handle_(handle) {}
  ~Handle() {
    if (handle_) WinHttpCloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HINTERNET handle_;
};

// Why a certificate is refused, by the flags of the system's secure failure,
// in the words of the web views.
constexpr std::pair<DWORD, const char*> kCertificateReasons[] = {
    {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA,
     tr_noop("it is signed by an authority the system does not trust")},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID, tr_noop("it is for another host")},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID, tr_noop("it has expired or is not valid yet")},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED, tr_noop("it has been revoked")},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED,
     tr_noop("whether it has been revoked cannot be checked")},
    {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT, tr_noop("it is not valid")},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE, tr_noop("it is not for a server")},
};

// The certificate failures that WinHTTP also gives as errors of their own,
// and the flag each stands for.
constexpr std::pair<DWORD, DWORD> kCertificateErrors[] = {
    {ERROR_WINHTTP_SECURE_INVALID_CA, WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA},
    {ERROR_WINHTTP_SECURE_CERT_CN_INVALID, WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID},
    {ERROR_WINHTTP_SECURE_CERT_DATE_INVALID, WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID},
    {ERROR_WINHTTP_SECURE_CERT_REVOKED, WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED},
    {ERROR_WINHTTP_SECURE_CERT_REV_FAILED, WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED},
    {ERROR_WINHTTP_SECURE_INVALID_CERT, WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT},
    {ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE, WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE},
};

// WinHTTP's failures in words: FormatMessage has none for them.
constexpr std::pair<DWORD, const char*> kFailures[] = {
    {ERROR_WINHTTP_NAME_NOT_RESOLVED, tr_noop("the server's name could not be resolved")},
    {ERROR_WINHTTP_CANNOT_CONNECT, tr_noop("could not connect to the server")},
    {ERROR_WINHTTP_CONNECTION_ERROR, tr_noop("the connection with the server was reset")},
    {ERROR_WINHTTP_INVALID_SERVER_RESPONSE, tr_noop("the server's answer could not be understood")},
    {ERROR_WINHTTP_HEADER_SIZE_OVERFLOW, tr_noop("the answer's headers are too large")},
    {ERROR_WINHTTP_REDIRECT_FAILED, tr_noop("a redirect could not be followed")},
    {ERROR_WINHTTP_INVALID_URL, tr_noop("the address is not valid")},
    {ERROR_WINHTTP_UNRECOGNIZED_SCHEME, tr_noop("the address's scheme is not known")},
    {ERROR_WINHTTP_SECURE_FAILURE, tr_noop("the secure connection failed")},
    {ERROR_WINHTTP_SECURE_CHANNEL_ERROR, tr_noop("the secure connection failed")},
    {ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED, tr_noop("the server asks for a client certificate")},
    {ERROR_WINHTTP_LOGIN_FAILURE, tr_noop("the login was refused")},
    {ERROR_WINHTTP_RESEND_REQUEST, tr_noop("the request would have to be sent again")},
    {ERROR_WINHTTP_OPERATION_CANCELLED, tr_noop("the request was cancelled")},
    {ERROR_WINHTTP_SHUTDOWN, tr_noop("the Internet functions are shutting down")},
    {ERROR_WINHTTP_INTERNAL_ERROR, tr_noop("the Internet functions failed")},
};

// WinHTTP's failure `code` in words, with the number itself.
Text failure_words(DWORD code) {
  for (const auto& [failure, words] : kFailures) {
    if (failure == code) return tr(words) + " (" + std::to_string(code) + ")";
  }
  return system_message(code);
}

// The value of the answer's header `query` (WINHTTP_QUERY_...), "" when
// there is none.
Text header(HINTERNET request, DWORD query) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return "";
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                           WINHTTP_NO_HEADER_INDEX))
    return "";
  value.resize(size / sizeof(wchar_t));
  return to_utf8(value);
}

HttpAnswer failed(Text why) {
  HttpAnswer answer;
  answer.failure = std::move(why);
  return answer;
}

}  // namespace

Text certificate_problem(unsigned long flags) {
  std::string why;
  for (const auto& [flag, reason] : kCertificateReasons) {
    // TRANSLATORS: between two reasons a certificate is refused for.
    if (flags & flag) why += (why.empty() ? "" : tr(", ")) + tr(reason);
  }
  // TRANSLATORS: {0} is why, one reason or several; the line reads "fetching ADDRESS: refused ...".
  return fill(tr("refused its certificate: {0}"), {why.empty() ? tr("it cannot be checked") : why});
}

// The WinHTTP session and the window that the requests' threads post to.
// The threads share it, and may outlive the WinHttp that made it: once that
// has ended, there is no window, and nothing is posted.
struct WinHttp::Session {
  explicit Session(HINTERNET session) : handle(session) {}

  /// Tells the inbox, if there still is one, that request `number` has ended.
  void post(std::uint64_t number) {
    std::lock_guard lock(mutex);
    if (inbox) PostMessageW(inbox, kEnded, static_cast<WPARAM>(number), 0);
  }

  Handle handle;
  std::mutex mutex;
  HWND inbox = nullptr;
};

// One request on its thread. What it is to fetch is fixed before the thread
// starts; the UI thread only marks it let go; the thread leaves the answer
// and then posts.
struct WinHttp::Job {
  void run() noexcept;
  HttpAnswer fetch();
  HttpAnswer failure(DWORD code) const;
  static void CALLBACK on_status(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information,
                                 DWORD length);

  std::uint64_t number = 0;
  std::shared_ptr<Session> session;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring path;  // with the query, without the fragment
  bool secure = false;
  std::chrono::milliseconds timeout{};
  std::atomic<bool> let_go{false};
  DWORD certificate_flags = 0;  // from the status callback, on the job's thread

  std::mutex mutex;
  HttpAnswer answer;
};

void WinHttp::Job::run() noexcept {
  HttpAnswer result;
  try {
    result = fetch();
  } catch (const std::exception& error) {
    result = failed(error.what());
  } catch (...) {
    result = failed(tr("the request failed for an unknown reason"));
  }
  try {
    {
      std::lock_guard lock(mutex);
      answer = std::move(result);
    }
    session->post(number);
  } catch (...) {
    // No lock to be had: the UI thread's timer ends the request.
  }
}

HttpAnswer WinHttp::Job::failure(DWORD code) const {
  if (certificate_flags) return failed(certificate_problem(certificate_flags));
  for (const auto& [error, flag] : kCertificateErrors) {
    if (error == code) return failed(certificate_problem(flag));
  }
  if (code == ERROR_WINHTTP_TIMEOUT) return failed(timeout_failure(timeout));
  return failed(failure_words(code));
}

void CALLBACK WinHttp::Job::on_status(HINTERNET, DWORD_PTR context, DWORD status,
                                      LPVOID information, DWORD length) {
  if (status != WINHTTP_CALLBACK_STATUS_SECURE_FAILURE || !context || !information ||
      length < sizeof(DWORD))
    return;
  reinterpret_cast<Job*>(context)->certificate_flags = *static_cast<const DWORD*>(information);
}

HttpAnswer WinHttp::Job::fetch() {
  if (let_go) return {};
  Handle connection(WinHttpConnect(session->handle.get(), host.c_str(), port, 0));
  if (!connection) return failure(GetLastError());
  Handle request(WinHttpOpenRequest(connection.get(), L"GET", path.c_str(), nullptr,
                                    WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                    secure ? WINHTTP_FLAG_SECURE : 0));
  if (!request) return failure(GetLastError());
  // Each of the system's own steps may take as long as the whole request.
  const int step = static_cast<int>(std::clamp<std::int64_t>(timeout.count(), 1, INT_MAX));
  WinHttpSetTimeouts(request.get(), step, step, step, step);
  DWORD decoded = WINHTTP_DECOMPRESSION_FLAG_ALL;  // where the system can
  WinHttpSetOption(request.get(), WINHTTP_OPTION_DECOMPRESSION, &decoded, sizeof decoded);
  WinHttpSetStatusCallback(request.get(), on_status, WINHTTP_CALLBACK_FLAG_SECURE_FAILURE, 0);
  if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                          0, 0, reinterpret_cast<DWORD_PTR>(this)) ||
      !WinHttpReceiveResponse(request.get(), nullptr))
    return failure(GetLastError());

  HttpAnswer answer;
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
    return failure(GetLastError());
  answer.status = static_cast<int>(status);
  answer.content_type = header(request.get(), WINHTTP_QUERY_CONTENT_TYPE);
  std::vector<char> piece(kPiece);
  for (;;) {
    if (let_go) return {};
    DWORD count = 0;
    if (!WinHttpReadData(request.get(), piece.data(), kPiece, &count)) {
      const DWORD code = GetLastError();
      if (code == ERROR_WINHTTP_TIMEOUT) return failure(code);
      answer.failure = failure_words(code);  // cut off: what came, and why the rest did not
      return answer;
    }
    if (count == 0) return answer;
    if (answer.body.size() + count > kMaxBody) return failed(too_large_failure());
    answer.body.append(piece.data(), count);
  }
}

// The UI thread's side: the message-only window that the answers and the
// timers come to, and the requests waiting there.
struct WinHttp::Inbox : std::enable_shared_from_this<Inbox> {
  struct Waiting {
    Done done;
    std::shared_ptr<Job> job;
  };

  Inbox();
  ~Inbox();
  Inbox(const Inbox&) = delete;
  Inbox& operator=(const Inbox&) = delete;

  void ended(std::uint64_t number);
  void ran_out(std::uint64_t number);
  void let_go(std::uint64_t number);
  void let_go_all();
  /// Takes request `number` off the list; nothing when it is not there.
  std::optional<Waiting> take(std::uint64_t number);
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HWND window = nullptr;
  std::map<std::uint64_t, Waiting> waiting;
  std::uint64_t next = 1;  // also the number of its timer, never 0
};

WinHttp::Inbox::Inbox() {
  window = make_message_window(kInboxClass, window_proc, this, "HTTP answers");
}

WinHttp::Inbox::~Inbox() {
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
}

std::optional<WinHttp::Inbox::Waiting> WinHttp::Inbox::take(std::uint64_t number) {
  KillTimer(window, static_cast<UINT_PTR>(number));
  auto found = waiting.find(number);
  if (found == waiting.end()) return std::nullopt;
  Waiting taken = std::move(found->second);
  waiting.erase(found);
  return taken;
}

void WinHttp::Inbox::ended(std::uint64_t number) {
  std::optional<Waiting> taken = take(number);
  if (!taken) return;  // let go, or out of time, before its thread ended
  HttpAnswer answer;
  {
    std::lock_guard lock(taken->job->mutex);
    answer = std::move(taken->job->answer);
  }
  if (taken->done) taken->done(std::move(answer));
}

void WinHttp::Inbox::ran_out(std::uint64_t number) {
  std::optional<Waiting> taken = take(number);
  if (!taken) return;
  taken->job->let_go = true;
  if (taken->done) taken->done(failed(timeout_failure(taken->job->timeout)));
}

void WinHttp::Inbox::let_go(std::uint64_t number) {
  if (std::optional<Waiting> taken = take(number)) taken->job->let_go = true;
}

void WinHttp::Inbox::let_go_all() {
  while (!waiting.empty()) let_go(waiting.begin()->first);
}

LRESULT CALLBACK WinHttp::Inbox::window_proc(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* inbox = reinterpret_cast<Inbox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!inbox || (message != kEnded && message != WM_TIMER))
    return DefWindowProcW(window, message, wparam, lparam);
  // A callback may end the WinHttp: the inbox lives until this returns.
  const std::shared_ptr<Inbox> keep = inbox->shared_from_this();
  const auto number = static_cast<std::uint64_t>(wparam);
  run_guarded([&] { message == kEnded ? inbox->ended(number) : inbox->ran_out(number); });
  return 0;
}

// The caller's hold on a request: letting go of it cancels the request.
class WinHttp::Request : public HttpRequest {
 public:
  Request(std::weak_ptr<Inbox> inbox, std::uint64_t number)
      : inbox_(std::move(inbox)), number_(number) {}
  ~Request() override {
    if (std::shared_ptr<Inbox> inbox = inbox_.lock()) inbox->let_go(number_);
  }
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

 private:
  std::weak_ptr<Inbox> inbox_;
  std::uint64_t number_;
};

WinHttp::WinHttp(TextView user_agent) {
  const std::wstring agent = to_wide(user_agent);
  HINTERNET handle = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                 WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (!handle) {  // before Windows 8.1: the proxy set for WinHTTP
    handle = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                         WINHTTP_NO_PROXY_BYPASS, 0);
  }
  if (!handle) throw Error(tr("opening an Internet session"), failure_words(GetLastError()));
  session_ = std::make_shared<Session>(handle);
  inbox_ = std::make_shared<Inbox>();
  session_->inbox = inbox_->window;
}

WinHttp::~WinHttp() {
  {
    std::lock_guard lock(session_->mutex);
    session_->inbox = nullptr;
  }
  inbox_->let_go_all();
}

std::unique_ptr<HttpRequest> WinHttp::get(TextView url, Done done,
                                          std::chrono::milliseconds timeout) {
  const std::string address(url);
  const std::string action = fill(tr("fetching {0}"), {address});
  const std::optional<Text> scheme = url_scheme(url);
  if (scheme != "http" && scheme != "https")
    throw Error(action, tr("it is not an http: or https: address"));
  const std::wstring wide = to_wide(address);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = DWORD(-1);
  if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts))
    throw Error(action, failure_words(GetLastError()));
  if (parts.dwHostNameLength == 0) throw Error(action, tr("it names no host"));

  auto job = std::make_shared<Job>();
  job->number = inbox_->next++;
  job->session = session_;
  job->host.assign(parts.lpszHostName, parts.dwHostNameLength);
  job->port = parts.nPort;
  job->path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  if (job->path.empty()) job->path = L"/";
  std::wstring_view extra(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  job->path += extra.substr(0, extra.find(L'#'));  // the fragment stays here
  job->secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  job->timeout = timeout;

  const auto interval =
      std::clamp<std::int64_t>(timeout.count(), USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  if (!SetTimer(inbox_->window, static_cast<UINT_PTR>(job->number), static_cast<UINT>(interval),
                nullptr))
    throw Error(action, system_message(GetLastError()));
  inbox_->waiting.emplace(job->number, Inbox::Waiting{std::move(done), job});
  try {
    std::thread([job] { job->run(); }).detach();
  } catch (const std::exception& error) {
    inbox_->take(job->number);
    throw Error(action, error.what());
  }
  return std::make_unique<Request>(inbox_, job->number);
}

}  // namespace velumo::win32
