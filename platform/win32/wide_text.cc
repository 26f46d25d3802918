/*
 * Converts text between UTF-8 and UTF-16, finds the executable's path, and turns system error
 * codes into words. Both conversions measure first and then fill a string of exactly that size.
 * system_message() tries its own table first, then Windows, and last falls back to the bare
 * number, so its callers get a text for any code.
 */
#include "platform/win32/wide_text.h"

#include "platform/error.h"
#include "platform/rules/translate.h"

#include <windows.h>

#include <urlmon.h>

#include <cstdio>

namespace velumo::win32 {
namespace {

// `words` is the untranslated text; system_message() translates it at lookup, so the table can be
// constant. `code` holds HRESULTs and also plain positive numbers such as 12045.
struct NamedFailure {
  HRESULT code;
  const char* words;
};

// The system's download failures (urlmon): FormatMessage has no words for them.
constexpr NamedFailure kDownloadFailures[] = {
    {INET_E_INVALID_URL, tr_noop("the address is not valid")},
    {INET_E_NO_SESSION, tr_noop("no Internet session could be opened")},
    {INET_E_CANNOT_CONNECT, tr_noop("the server could not be reached")},
    {INET_E_RESOURCE_NOT_FOUND, tr_noop("the server or the page was not found")},
    {INET_E_OBJECT_NOT_FOUND, tr_noop("the page was not found")},
    {INET_E_DATA_NOT_AVAILABLE, tr_noop("the server sent no data")},
    {INET_E_DOWNLOAD_FAILURE, tr_noop("the download failed")},
    {INET_E_AUTHENTICATION_REQUIRED, tr_noop("the server asks for a login")},
    {INET_E_NO_VALID_MEDIA, tr_noop("the page's content type is not one that can be shown")},
    {INET_E_CONNECTION_TIMEOUT, tr_noop("the connection timed out")},
    {INET_E_INVALID_REQUEST, tr_noop("the request was not valid")},
    {INET_E_UNKNOWN_PROTOCOL, tr_noop("the address's protocol is not known")},
    {INET_E_SECURITY_PROBLEM, tr_noop("a security problem stopped the download")},
    {INET_E_CANNOT_LOAD_DATA, tr_noop("the data could not be loaded")},
    {INET_E_CANNOT_INSTANTIATE_OBJECT, tr_noop("the page's content could not be shown")},
    {INET_E_REDIRECT_FAILED, tr_noop("a redirect failed")},
    {INET_E_REDIRECT_TO_DIR, tr_noop("the server redirected to a directory")},
    {INET_E_CANNOT_LOCK_REQUEST, tr_noop("the request could not be locked")},
    {INET_E_TERMINATED_BIND, tr_noop("the download was stopped")},
    {INET_E_INVALID_CERTIFICATE, tr_noop("the server's certificate is not valid")},
    {INET_E_BLOCKED_REDIRECT_XSECURITYID, tr_noop("a redirect to another security zone was blocked")},
    {INET_E_CODE_DOWNLOAD_DECLINED, tr_noop("the download of a component was declined")},
    {INET_E_RESULT_DISPATCHED, tr_noop("the result was dispatched elsewhere")},
    {INET_E_DOWNLOAD_BLOCKED_BY_INPRIVATE, tr_noop("the download was blocked in private mode")},
    {INET_E_FORBIDFRAMING, tr_noop("the page may not be shown in a frame")},
    {INET_E_BLOCKED_PLUGGABLE_PROTOCOL, tr_noop("the address's protocol handler was blocked")},
    // The Internet functions' certificate failures (wininet.h), which the
    // control reports for an https: page whose certificate is refused.
    {12045, tr_noop("refused its certificate: it is signed by an authority the system does not trust")},
    {12038, tr_noop("refused its certificate: it is for another host")},
    {12037, tr_noop("refused its certificate: it has expired or is not valid yet")},
    {12170, tr_noop("refused its certificate: it has been revoked")},
    {12169, tr_noop("refused its certificate: it is not valid")},
    {12055, tr_noop("refused its certificate: it cannot be checked")},
};

}  // namespace

// Empty text returns early because the API treats a zero length as an error. The length is passed
// explicitly, so `text` needs no terminator and the count includes none: the two bytes of "é" give
// a size of 1. With flags 0, malformed UTF-8 becomes replacement characters instead of failing.
std::wstring to_wide(TextView text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// Mirrors to_wide(): a surrogate pair, two UTF-16 units, comes out as four bytes. An unpaired
// surrogate becomes the replacement character.
Text to_utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  Text utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

std::wstring program_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) throw Error(tr("finding the program's path"), system_message(GetLastError()));
    // A path that does not fit is cut and the returned length equals the buffer's size, so only a
    // smaller length proves it whole. Otherwise the buffer doubles, from 260 to 520 and so on, and
    // the call is repeated.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

Text system_message(unsigned long code) {
  for (const NamedFailure& failure : kDownloadFailures) {
    // HRESULT is signed and failures are negative, so both sides are compared as unsigned. The
    // number is appended for diagnosis: 12045 ends in "(0x00002f0d)".
    if (static_cast<unsigned long>(failure.code) == code) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08lx", code);
      return tr(failure.words) + " (" + hex + ")";
    }
  }
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system stores a pointer to its own buffer through the argument, hence
  // the cast of &buffer; LocalFree must release it. IGNORE_INSERTS leaves marks such as %1 in
  // place, as no arguments are supplied for them.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  Text message;
  if (length && buffer) {
    message = to_utf8(std::wstring_view(buffer, length));
    LocalFree(buffer);
  }
  // System messages usually end in a line break, which would split the one-line reports they are
  // put into.
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
    message.pop_back();
  }
  // Also catches a message that was nothing but spaces and line breaks.
  if (message.empty()) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "error 0x%08lx", code);
    message = hex;
  }
  return message;
}

}  // namespace velumo::win32
