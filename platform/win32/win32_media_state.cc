#include "platform/win32/win32_media_state.h"

#include "platform/win32/com_ptr.h"

namespace velumo::win32 {
namespace {

// The element names whose elements play media.
constexpr const wchar_t* kMediaTags[] = {L"audio", L"video"};

// What the media element `item` does; nothing when it cannot be told.
std::optional<PageSound> element_sound(IDispatch* item) {
  ComPtr<IHTMLMediaElement> media;
  if (FAILED(item->QueryInterface(__uuidof(IHTMLMediaElement), media.put_void())) || !media)
    return std::nullopt;
  VARIANT_BOOL paused = VARIANT_TRUE, ended = VARIANT_TRUE;
  float time = 0;
  ComPtr<IHTMLMediaError> error;
  if (FAILED(media->get_paused(&paused)) || FAILED(media->get_ended(&ended)) ||
      FAILED(media->get_error(error.put())) || FAILED(media->get_currentTime(&time)))
    return std::nullopt;
  if (ended != VARIANT_FALSE || error) return PageSound::silent;
  if (paused == VARIANT_FALSE) return PageSound::plays;
  return time > 0 ? PageSound::paused : PageSound::silent;
}

// Folds one element's answer into the document's: plays wins, then paused,
// then silent; "cannot tell" stands unless something plays.
void fold(std::optional<PageSound>& answer, bool& unknown, std::optional<PageSound> element) {
  if (!element) {
    unknown = true;
  } else if (*element == PageSound::plays || (*element == PageSound::paused && answer != PageSound::plays)) {
    answer = element;
  }
}

// Folds the elements named `tag` in `all` into `answer`; false when the
// list cannot be read.
bool fold_tag(IHTMLElementCollection* all, const wchar_t* tag, std::optional<PageSound>& answer,
              bool& unknown) {
  Variant name;
  name->vt = VT_BSTR;
  name->bstrVal = SysAllocString(tag);
  if (!name->bstrVal) return false;
  ComPtr<IDispatch> found;
  if (FAILED(all->tags(*name.get(), found.put())) || !found) return false;
  ComPtr<IHTMLElementCollection> elements =
      found.as<IHTMLElementCollection>(IID_IHTMLElementCollection);
  long count = 0;
  if (!elements || FAILED(elements->get_length(&count))) return false;
  for (long i = 0; i < count; ++i) {
    Variant index, sub;
    index->vt = VT_I4;
    index->lVal = i;
    ComPtr<IDispatch> item;
    if (FAILED(elements->item(*index.get(), *sub.get(), item.put())) || !item) return false;
    fold(answer, unknown, element_sound(item.get()));
  }
  return true;
}

}  // namespace

std::optional<PageSound> media_sound(IHTMLDocument2* document) {
  if (!document) return std::nullopt;
  ComPtr<IHTMLElementCollection> all;
  if (FAILED(document->get_all(all.put())) || !all) return std::nullopt;
  std::optional<PageSound> answer;
  bool unknown = false;
  for (const wchar_t* tag : kMediaTags) {
    if (!fold_tag(all.get(), tag, answer, unknown)) unknown = true;
  }
  if (answer == PageSound::plays) return answer;
  if (unknown) return std::nullopt;
  return answer.value_or(PageSound::silent);
}

}  // namespace velumo::win32
