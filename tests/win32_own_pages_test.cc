// Velumo's own pages on Windows: the velumo: protocol answers what was served,
// through its own interface and through URLMon's binding, as the browser
// control binds a page. Runs under Wine, which binds without an HTML engine.
#include "platform/win32/own_pages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ole2.h>
#include <urlmon.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "tests/win32/url_bind.h"

namespace velumo::win32 {
namespace {

// Drives the velumo: protocol by hand, with RecordingSink as the binder's side, and then through
// URLMon by way of bind_as_the_control_does. A page handed to OwnPages::serve comes back as UTF-8
// bytes led by a byte order mark, which is why the expected bytes are kBom plus the page. Protocol
// objects come from the pages' own class object in the first case and from the registration held
// by OwnPages::shared() in the second. OLE is started once for the fixture's tests, as binding
// needs a single-threaded apartment.
constexpr const char* kBom = "\xef\xbb\xbf";
const std::string kSnow = "<!DOCTYPE html><html><body><p>\xe9\x9b\xaa</p></body></html>";  // 雪
const std::string kSunny = "<!DOCTYPE html><html><body><p>\xe6\x99\xb4</p></body></html>";  // 晴

// What a binder's sink was told, in order.
class RecordingSink final : public IInternetProtocolSink {
 public:
  struct Progress {
    ULONG status;
    std::wstring text;
  };
  std::vector<Progress> progress;
  std::vector<DWORD> data_flags;
  ULONG data_size = 0, data_max = 0;
  std::optional<HRESULT> result;

  // Clears out before comparing, so a refused caller holds null. It hands out itself without
  // AddRef, since the counts below are fixed.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IInternetProtocolSink) return E_NOINTERFACE;
    *out = static_cast<IInternetProtocolSink*>(this);
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }  // lives on the test's stack
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP Switch(PROTOCOLDATA*) override { return E_NOTIMPL; }
  STDMETHODIMP ReportProgress(ULONG status, LPCWSTR text) override {
    progress.push_back({status, text ? text : L""});
    return S_OK;
  }
  // Flags are kept for each call, sizes just from the last; the tests count the calls through
  // data_flags.
  STDMETHODIMP ReportData(DWORD flags, ULONG size, ULONG max) override {
    data_flags.push_back(flags);
    data_size = size;
    data_max = max;
    return S_OK;
  }
  STDMETHODIMP ReportResult(HRESULT hr, DWORD, LPCWSTR) override {
    result = hr;
    return S_OK;
  }
};

class OwnPagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { OleInitialize(nullptr); }
  static void TearDownTestSuite() { OleUninitialize(); }

  // A protocol object from the pages' class object, as the session makes one.
  static ComPtr<IInternetProtocol> protocol(OwnPages& pages) {
    ComPtr<IInternetProtocol> made;
    EXPECT_EQ(pages.protocols()->CreateInstance(nullptr, IID_IInternetProtocol, made.put_void()),
              S_OK);
    return made;
  }
};

TEST_F(OwnPagesTest, ProtocolAnswersTheServedPageAsHtmlPieceByPiece) {
  OwnPages pages;
  pages.serve("velumo://weather/", kSnow);
  ComPtr<IInternetProtocol> page = protocol(pages);
  ASSERT_TRUE(page);
  RecordingSink sink;
  // Start has to report everything before it returns: the checks below run without handling a
  // message.
  ASSERT_EQ(page->Start(L"velumo://weather/", &sink, nullptr, 0, 0), S_OK);
  pages.serve("velumo://weather/", kSunny);  // a bind under way keeps what it started with

  ASSERT_EQ(sink.progress.size(), 1u);
  EXPECT_EQ(sink.progress[0].status, static_cast<ULONG>(BINDSTATUS_MIMETYPEAVAILABLE));
  EXPECT_EQ(sink.progress[0].text, L"text/html");
  const std::string expected = kBom + kSnow;
  ASSERT_EQ(sink.data_flags.size(), 1u);
  EXPECT_EQ(sink.data_flags[0] & (BSCF_LASTDATANOTIFICATION | BSCF_DATAFULLYAVAILABLE),
            static_cast<DWORD>(BSCF_LASTDATANOTIFICATION | BSCF_DATAFULLYAVAILABLE));
  EXPECT_EQ(sink.data_size, expected.size());
  EXPECT_EQ(sink.data_max, expected.size());
  EXPECT_EQ(sink.result, S_OK);

  EXPECT_EQ(page->LockRequest(0), S_OK);
  std::string bytes;
  // Five bytes make the page take many reads. It is 3 + 51 = 54 bytes long, so ten reads fill the
  // buffer and 4 bytes remain; the snow character at offsets 33 to 35 is split between the seventh
  // read and the eighth.
  char buffer[5];
  ULONG read = 0;
  HRESULT status = S_OK;
  while (status == S_OK) {
    status = page->Read(buffer, sizeof buffer, &read);
    // Appended before the status is looked at, so bytes that come together with S_FALSE are kept.
    bytes.append(buffer, read);
  }
  EXPECT_EQ(status, S_FALSE);
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(page->Read(buffer, sizeof buffer, &read), S_FALSE) << "read past the end";
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(page->UnlockRequest(), S_OK);
  EXPECT_EQ(page->Terminate(0), S_OK);
}

TEST_F(OwnPagesTest, AnAddressWithNoPageIsNotFound) {
  OwnPages pages;
  pages.serve("velumo://weather/", kSnow);
  for (const wchar_t* url : {L"velumo://x/", L"velumo://weather/index.html", L"velumo://Weather/",
                             L"http://weather/"}) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(url)));
    ComPtr<IInternetProtocol> page = protocol(pages);
    RecordingSink sink;
    EXPECT_EQ(page->Start(url, &sink, nullptr, 0, 0), INET_E_RESOURCE_NOT_FOUND);
    EXPECT_EQ(sink.result, INET_E_RESOURCE_NOT_FOUND);
    EXPECT_TRUE(sink.data_flags.empty());
  }
}

TEST_F(OwnPagesTest, ProtocolTakesPartInNoOtherObject) {
  OwnPages pages;
  ComPtr<IUnknown> outer = protocol(pages).as<IUnknown>(IID_IUnknown);
  // Starts as a non-null value, so the null check below proves that CreateInstance cleared it.
  void* made = reinterpret_cast<void*>(1);
  EXPECT_EQ(pages.protocols()->CreateInstance(outer.get(), IID_IUnknown, &made),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(made, nullptr);
}

TEST_F(OwnPagesTest, OnlyAnAddressOfVelumosOwnCanBeServed) {
  OwnPages pages;
  // The first has another scheme, the second lacks the closing slash, the third has a capital
  // letter and the last is empty.
  for (const char* address : {"http://weather/", "velumo://weather", "velumo://Weather/", ""}) {
    EXPECT_THROW(pages.serve(address, kSnow), Error) << address;
  }
}

// URLMon binds velumo: addresses through the registered protocol while the
// pages live, the newest page each time, and through no one after.
TEST_F(OwnPagesTest, UrlmonBindsTheServedPagesWhileTheyLive) {
  using testing::bind_as_the_control_does;
  using testing::BoundPage;
  {
    // The pages live as long as this pointer: the closing brace drops it and, with it, the
    // registration that the last bind must find gone.
    std::shared_ptr<OwnPages> pages = OwnPages::shared();
    EXPECT_EQ(OwnPages::shared(), pages) << "the views share one";
    pages->serve("velumo://weather/", kSnow);
    BoundPage page = bind_as_the_control_does(L"velumo://weather/");
    ASSERT_EQ(page.result, S_OK);
    EXPECT_EQ(page.mime, L"text/html");
    EXPECT_EQ(page.bytes, kBom + kSnow);
    // The next bind has to show the new page, so URLMon may not answer from a copy of the first.
    pages->serve("velumo://weather/", kSunny);
    page = bind_as_the_control_does(L"velumo://weather/");
    ASSERT_EQ(page.result, S_OK);
    EXPECT_EQ(page.bytes, kBom + kSunny);
    page = bind_as_the_control_does(L"velumo://x/");
    ASSERT_TRUE(page.result);
    EXPECT_EQ(*page.result, INET_E_RESOURCE_NOT_FOUND);
    EXPECT_EQ(page.bytes, "");
  }
  const BoundPage after = bind_as_the_control_does(L"velumo://weather/");
  ASSERT_TRUE(after.result) << "the bind did not stop";
  // Which failure comes is left to the system, so no particular code is expected.
  EXPECT_TRUE(FAILED(*after.result)) << "still bound after the pages went";
  EXPECT_EQ(after.bytes, "");
}

TEST(OwnPageBytes, LeadWithOneByteOrderMark) {
  EXPECT_EQ(own_page_bytes("<p>x</p>"), std::string(kBom) + "<p>x</p>");
  // A mark already there is not doubled, and an empty page still gets one.
  EXPECT_EQ(own_page_bytes(std::string(kBom) + "<p>x</p>"), std::string(kBom) + "<p>x</p>");
  EXPECT_EQ(own_page_bytes(""), kBom);
}

}  // namespace
}  // namespace velumo::win32
