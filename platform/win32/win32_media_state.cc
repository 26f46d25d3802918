#include "platform/win32/win32_media_state.h"

#include "platform/win32/com_ptr.h"

namespace velumo::win32 {
namespace {

// The element names whose elements play media.
constexpr const wchar_t* kMediaTags[] = {L"audio", L"video"};

// Whether the media element `item` plays now; nothing when it cannot be told.
std::optional<bool> element_playing(IDispatch* item) {
  ComPtr<IHTMLMediaElement> media;
  if (FAILED(item->QueryInterface(__uuidof(IHTMLMediaElement), media.put_void())) || !media)
    return std::nullopt;
  VARIANT_BOOL paused = VARIANT_TRUE, ended = VARIANT_TRUE;
  ComPtr<IHTMLMediaError> error;
  if (FAILED(media->get_paused(&paused)) || FAILED(media->get_ended(&ended)) ||
      FAILED(media->get_error(error.put())))
    return std::nullopt;
  return paused == VARIANT_FALSE && ended == VARIANT_FALSE && !error;
}

// Whether any element named `tag` in `all` plays: false for none, nothing
// when one cannot be told and none is seen to play.
std::optional<bool> any_playing(IHTMLElementCollection* all, const wchar_t* tag) {
  Variant name;
  name->vt = VT_BSTR;
  name->bstrVal = SysAllocString(tag);
  if (!name->bstrVal) return std::nullopt;
  ComPtr<IDispatch> found;
  if (FAILED(all->tags(*name.get(), found.put())) || !found) return std::nullopt;
  ComPtr<IHTMLElementCollection> elements =
      found.as<IHTMLElementCollection>(IID_IHTMLElementCollection);
  long count = 0;
  if (!elements || FAILED(elements->get_length(&count))) return std::nullopt;
  std::optional<bool> answer = false;
  for (long i = 0; i < count; ++i) {
    Variant index, sub;
    index->vt = VT_I4;
    index->lVal = i;
    ComPtr<IDispatch> item;
    if (FAILED(elements->item(*index.get(), *sub.get(), item.put())) || !item) return std::nullopt;
    const std::optional<bool> playing = element_playing(item.get());
    if (playing == true) return true;
    if (!playing) answer.reset();
  }
  return answer;
}

}  // namespace

std::optional<bool> media_playing(IHTMLDocument2* document) {
  if (!document) return std::nullopt;
  ComPtr<IHTMLElementCollection> all;
  if (FAILED(document->get_all(all.put())) || !all) return std::nullopt;
  std::optional<bool> answer = false;
  for (const wchar_t* tag : kMediaTags) {
    const std::optional<bool> playing = any_playing(all.get(), tag);
    if (playing == true) return true;
    if (!playing) answer.reset();
  }
  return answer;
}

}  // namespace velumo::win32
